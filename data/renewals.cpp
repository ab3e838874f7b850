#include "renewals.h"

#include "sql.h"

#include <QSqlQuery>
#include <algorithm>

namespace Renewals {

namespace {

// The dates of 车辆 that fall due, with the words the office uses for them.
const struct {
    const char* field;
    const char* what;
} kVehicleDates[] = {{"下次年审", "年审"}, {"下次营审", "营审"}, {"下次投保", "投保"}, {"下次二维", "二级维护"}};

QString phoneOf(const QString& phone, const QString& mobile)
{
    if (mobile.isEmpty())
        return phone;
    return phone.isEmpty() ? mobile : phone + QLatin1Char(' ') + mobile;
}

struct Vehicle {
    QString ownNumber;
    QString owner;
    QString phone;
};

// Every taxi in service, with its dates that fall due; the rest of its row names it in the fee items.
QHash<QString, Vehicle> addVehicleDates(const QSqlDatabase& db, const QDate& limit, std::vector<Item>& items)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select 车号, 自编号, 车主姓名, 电话, 手机, 下次年审, 下次营审, 下次投保, 下次二维 "
                                                   "from 车辆 where not 报停"));
    QHash<QString, Vehicle> vehicles;
    while (query.next()) {
        const QString plate = query.value(0).toString();
        const Vehicle vehicle{query.value(1).toString(), query.value(2).toString(),
                              phoneOf(query.value(3).toString(), query.value(4).toString())};
        vehicles.insert(plate, vehicle);
        for (int i = 0; i < int(std::size(kVehicleDates)); ++i) {
            const QDate date = QDate::fromString(query.value(5 + i).toString().left(10), Qt::ISODate);
            if (date.isValid() && date <= limit)
                items.push_back({plate, vehicle.ownNumber, vehicle.owner, vehicle.phone,
                                 QString::fromUtf8(kVehicleDates[i].what), date});
        }
    }
    return vehicles;
}

void addFees(const QSqlDatabase& db, const QDate& limit, const QStringList& kinds,
             const QHash<QString, Vehicle>& vehicles, std::vector<Item>& items)
{
    QStringList distinct;
    for (const QString& kind : kinds)
        if (!kind.trimmed().isEmpty() && !distinct.contains(kind, Qt::CaseInsensitive))
            distinct << kind;
    if (distinct.isEmpty() || vehicles.isEmpty())
        return;
    // Kinds nobody ever paid drop out at once; for the others a correlated max per taxi is one
    // seek into the index each, where grouping would read every payment ever booked.
    // On the server a bare parameter would be plain text and compare with letter case.
    const QString kindValue = Sql::dialectOf(db) == Sql::Dialect::Server ? QStringLiteral("cast(? as citext)") : QStringLiteral("?");
    QStringList kindRows;
    QVariantList params;
    for (const QString& kind : distinct) {
        kindRows << QStringLiteral("select %1 as 费别 where exists (select 1 from 买费 where 费别 = ?)").arg(kindValue);
        params << kind << kind;
    }
    params << limit;
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select 车号, 费别, 到期日 from ("
                                               "select v.车号, k.费别, "
                                               "(select max(f.止计日) from 买费 f where f.费别 = k.费别 and f.车号 = v.车号) as 到期日 "
                                               "from (%1) k, 车辆 v where not v.报停) due where 到期日 <= ?")
                                    .arg(kindRows.join(QStringLiteral(" union all "))),
                                params);
    while (query.next()) {
        const QDate date = QDate::fromString(query.value(2).toString().left(10), Qt::ISODate);
        const auto vehicle = vehicles.constFind(query.value(0).toString());
        if (!date.isValid() || vehicle == vehicles.constEnd())
            continue;
        items.push_back({vehicle.key(), vehicle->ownNumber, vehicle->owner, vehicle->phone, query.value(1).toString(), date});
    }
}

} // namespace

std::vector<Item> due(const QSqlDatabase& db, const QDate& today, int warningDays, const QStringList& feeKinds)
{
    const QDate limit = today.addDays(warningDays);
    std::vector<Item> items;
    const QHash<QString, Vehicle> vehicles = addVehicleDates(db, limit, items);
    addFees(db, limit, feeKinds, vehicles, items);
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.plate != b.plate)
            return a.plate < b.plate;
        return a.what < b.what;
    });
    return items;
}

QString daysText(int daysLeft)
{
    if (daysLeft < 0)
        return QStringLiteral("已过期%1天").arg(-daysLeft);
    if (daysLeft == 0)
        return QStringLiteral("今天到期");
    return QStringLiteral("还有%1天").arg(daysLeft);
}

QHash<QString, Mark> marksByPlate(const std::vector<Item>& items, const QDate& today)
{
    QHash<QString, Mark> marks;
    for (const Item& item : items) {
        Mark& mark = marks[item.plate];
        const int days = item.daysLeft(today);
        mark.overdue = mark.overdue || days < 0;
        if (!mark.tooltip.isEmpty())
            mark.tooltip += QLatin1Char('\n');
        mark.tooltip += QStringLiteral("%1：%2（%3）").arg(item.what, item.date.toString(Qt::ISODate), daysText(days));
    }
    return marks;
}

QString summary(const QHash<QString, Mark>& marks, int warningDays)
{
    const auto overdue = std::count_if(marks.begin(), marks.end(), [](const Mark& m) { return m.overdue; });
    return QStringLiteral("到期提醒：%1 辆已过期，%2 辆%3天内到期")
        .arg(overdue)
        .arg(marks.size() - overdue)
        .arg(warningDays);
}

} // namespace Renewals
