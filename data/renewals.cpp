// SPDX-License-Identifier: GPL-2.0-or-later
#include "renewals.h"

#include "dateformat.h"
#include "receiptnumbers.h"
#include "sql.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace Renewals {

namespace {

// A number in Chinese numerals as clerks write durations ("十二", "三百六十五", "两"); -1 when the
// text is not one.
int chineseNumber(const QString& text)
{
    // The place of a character in these strings is its value: 三 is at 3, and so is 叁 in the formal
    // set.
    static const QString digits = QStringLiteral("〇一二三四五六七八九");
    static const QString formal = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    int total = 0;
    // The digit still waiting for its unit, or -1 for none. 三百六十五 runs: 3 waits, 百 makes 300, 6
    // waits, 十 makes 360, 5 waits and is added at the end, 365.
    int pending = -1;
    for (const QChar c : text) {
        int digit = digits.indexOf(c);
        if (digit < 0)
            digit = formal.indexOf(c);
        if (c == QChar(u'两'))
            digit = 2;
        // Must come before the digit test: 零 is also in `formal`, and as a waiting 0 it would make
        // the 五 of 一百零五 a second digit in a row, which is refused.
        if (c == QChar(u'零'))
            continue;  // "一百零五": only a place holder
        if (digit >= 0) {
            // Two digits without a unit between them, as in 三六, are not read as a number.
            if (pending >= 0)
                return -1;
            pending = digit;
        } else if (c == QChar(u'十') || c == QChar(u'拾')) {
            // A unit without a digit before it counts once, so 十二 is 10 + 2 = 12.
            total += (pending < 0 ? 1 : pending) * 10;
            pending = -1;
        } else if (c == QChar(u'百') || c == QChar(u'佰')) {
            total += (pending < 0 ? 1 : pending) * 100;
            pending = -1;
        } else {
            return -1;
        }
    }
    return pending < 0 ? total : total + pending;
}

// Digits of any width as ASCII, blanks and the words that add nothing ("期", "整") dropped.
QString plainDuration(const QString& text)
{
    // Brings the forms clerks use down to what the pattern in insurancePeriod() knows: full-width
    // １２ 个月 becomes 12个月, and 一年期 becomes 一年.
    QString plain;
    for (const QChar c : text) {
        if (c.isSpace() || c == QChar(u'期') || c == QChar(u'整'))
            continue;
        if (c.isDigit() && c.digitValue() >= 0)
            plain += QChar(u'0' + c.digitValue());
        else if (c == QChar(u'．'))
            plain += QLatin1Char('.');
        else
            plain += c;
    }
    return plain;
}

// The longest insurance period believed, ten years; in days the limit is 120 * 31 = 3720.
constexpr int kMaxMonths = 120;
// The answer for each text that gives no usable period, so a taxi with an unreadable entry still
// gets a due date.
constexpr Period kOneYear{12, 0};

// One of the dates of 车辆 that fall due: the stored next date, the date of the last one, and how
// the next is derived from the last.
enum class Derive { Year, Insurance, Maintenance };
// Adding a row here is enough to bring a further date into both the query and the reminders:
// addVehicleDates() builds its column list from this table and vehicleDue() walks it. `next` and
// `last` must be columns of 车辆.
const struct {
    const char* next;
    const char* last;
    Derive derive;
    const char* what;
} kVehicleDates[] = {{"下次年审", "年审日期", Derive::Year, "年审"},
                     {"下次营审", "营审日期", Derive::Year, "营审"},
                     {"下次投保", "投保日", Derive::Insurance, "投保"},
                     {"下次二维", "二维日期", Derive::Maintenance, "二级维护"}};

// The level-2 maintenance is due this long after the last one, as the expiry query counts it.
constexpr int kMaintenanceDays = 90;

// The blank is put in only between two numbers, so one alone has none beside it.
QString phoneOf(const QString& phone, const QString& mobile)
{
    if (mobile.isEmpty())
        return phone;
    return phone.isEmpty() ? mobile : phone + QLatin1Char(' ') + mobile;
}

// What the fee items repeat about a taxi, kept by plate so that addFees() need not read it again.
struct Vehicle {
    QString ownNumber;
    QString owner;
    QString phone;
};

// Every taxi in service, with its dates that fall due; the rest of its row names it in the fee items.
QHash<QString, Vehicle> addVehicleDates(const QSqlDatabase& db, const QDate& limit, std::vector<Item>& items)
{
    // The dates follow the six fixed columns in pairs, next before last: 下次年审 is column 6, 年审日期
    // column 7, 下次营审 column 8.
    QStringList dateColumns;
    for (const auto& date : kVehicleDates)
        dateColumns << QString::fromUtf8(date.next) << QString::fromUtf8(date.last);
    QSqlQuery query = Sql::exec(db, QStringLiteral("select 车号, 自编号, 车主姓名, 电话, 手机, 投保时长, %1 from 车辆 where not 报停")
                                        .arg(dateColumns.join(QStringLiteral(", "))));
    constexpr int firstDate = 6;
    // Turns a field name asked for by vehicleDue() into its place in the row. A change to the
    // fixed columns of the select must be followed in `firstDate` and in the 5 here.
    const auto column = [&dateColumns](const QString& field) {
        return field == QStringLiteral("投保时长") ? 5 : firstDate + int(dateColumns.indexOf(field));
    };
    QHash<QString, Vehicle> vehicles;
    while (query.next()) {
        const QString plate = query.value(0).toString();
        const Vehicle vehicle{query.value(1).toString(), query.value(2).toString(),
                              phoneOf(query.value(3).toString(), query.value(4).toString())};
        vehicles.insert(plate, vehicle);
        // There is no lower limit, so dates long past are listed as well. An invalid date means
        // nothing is known to be due.
        for (const VehicleDue& due : vehicleDue([&](const QString& field) { return query.value(column(field)); }))
            if (due.date.isValid() && due.date <= limit)
                items.push_back({plate, vehicle.ownNumber, vehicle.owner, vehicle.phone, due.what, due.date});
    }
    return vehicles;
}

void addFees(const QSqlDatabase& db, const QDate& limit, const QStringList& kinds,
             const QHash<QString, Vehicle>& vehicles, std::vector<Item>& items)
{
    // Kinds differing only in letter case are one kind, as in the query; listed twice, they would
    // give each reminder twice. The first spelling is kept.
    QStringList distinct;
    for (const QString& kind : kinds)
        if (!kind.trimmed().isEmpty() && !distinct.contains(kind, Qt::CaseInsensitive))
            distinct << kind;
    // Without a kind the list of subselects would be empty and the statement broken.
    if (distinct.isEmpty() || vehicles.isEmpty())
        return;
    // Kinds nobody ever paid drop out at once; for the others the latest end per taxi is one seek
    // into the index each, read from its end (past a voided payment, which paid for nothing),
    // where grouping would read every payment ever booked.
    // On the server a bare parameter would be plain text and compare with letter case.
    const QString kindValue = Sql::dialectOf(db) == Sql::Dialect::Server ? QStringLiteral("cast(? as citext)") : QStringLiteral("?");
    // Each kind binds two values, one for the select and one for its "exists", and the limit comes
    // last as in the statement: two kinds make five parameters.
    QStringList kindRows;
    QVariantList params;
    for (const QString& kind : distinct) {
        kindRows << QStringLiteral("select %1 as 费别 where exists (select 1 from 买费 where 费别 = ?)").arg(kindValue);
        params << kind << kind;
    }
    params << limit;
    // A taxi that never paid a kind has a null 到期日, which fails the comparison with the limit and
    // drops out. Only the latest end counts, so an old period that was followed by a newer payment
    // raises no reminder.
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select 车号, 费别, 到期日 from ("
                                               "select t.车号, k.费别, "
                                               "(select f.止计日 from 买费 f where f.费别 = k.费别 and f.车号 = t.车号 and f.止计日 is not null "
                                               "and %2 order by f.止计日 desc limit 1) as 到期日 "
                                               "from (%1) k, 车辆 t where not t.报停) due where 到期日 <= ?")
                                    .arg(kindRows.join(QStringLiteral(" union all ")), ReceiptNumbers::notVoided(QStringLiteral("f"))),
                                params);
    while (query.next()) {
        const QDate date = StoredDate::of(query.value(2));
        const auto vehicle = vehicles.constFind(query.value(0).toString());
        // The taxis were read by an earlier query, so a plate may turn up here that was not there
        // before; it is passed over.
        if (!date.isValid() || vehicle == vehicles.constEnd())
            continue;
        items.push_back({vehicle.key(), vehicle->ownNumber, vehicle->owner, vehicle->phone, query.value(1).toString(), date});
    }
}

} // namespace

// A number, then an optional unit. 一年半 is read as 一 with 年半, 12 + 6 = 18 months, the same as 1.5年.
// Text the pattern does not match gives one year.
Period insurancePeriod(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]+(?:\\.[0-9]+)?|[〇零一二两三四五六七八九十百壹贰叁肆伍陆柒捌玖拾佰]+)(年半|周年|年|个月|個月|月|天|日)?$"));
    const QString plain = plainDuration(text);
    // Taken on its own because 半 is not among the numerals of the pattern.
    if (plain == QStringLiteral("半年"))
        return {6, 0};
    const QRegularExpressionMatch match = pattern.match(plain);
    if (!match.hasMatch())
        return kOneYear;
    const QString number = match.captured(1);
    const double amount = number.front().isDigit() ? number.toDouble() : chineseNumber(number);
    // Written as a negation, it refuses zero and the -1 from chineseNumber() alike. The upper
    // bound keeps the later rounding within int.
    if (!(amount > 0) || amount > kMaxMonths * 31)
        return kOneYear;
    QString unit = match.captured(2);
    // So 1 is a year, 12 is twelve months and 365 is days; the limits 5 and 36 still belong to the
    // smaller side.
    if (unit.isEmpty())  // a bare number: the unit its size suggests
        unit = amount <= 5 ? QStringLiteral("年") : amount <= 36 ? QStringLiteral("月") : QStringLiteral("天");
    Period period;
    if (unit == QStringLiteral("年") || unit == QStringLiteral("周年"))
        period.months = int(std::lround(amount * 12));
    else if (unit == QStringLiteral("年半"))
        period.months = int(std::lround(amount * 12)) + 6;
    else if (unit == QStringLiteral("天") || unit == QStringLiteral("日"))
        period.days = int(std::lround(amount));
    else
        period.months = int(std::lround(amount));
    // The first bound was the same for all units, so the result is checked again: 11年 passes it
    // but makes 132 months, and 0.4天 rounds to no days. Both fall back to one year.
    if (period.months > kMaxMonths || period.days > kMaxMonths * 31 || (period.months <= 0 && period.days <= 0))
        return kOneYear;
    return period;
}

// The later date wins: with 2027-03-01 stored and 2027-05-01 derived, the taxi is due on
// 2027-05-01, so a stored date left behind after a new inspection does not raise a false alarm.
// With one date valid that one is taken; with none the result is invalid.
QDate dueDate(const QDate& stored, const QDate& derived)
{
    if (stored.isValid() && (!derived.isValid() || stored > derived))
        return stored;
    return derived;
}

// Reads the row only through `field`, so the same rules work for a query row or another source of
// values. There is one entry for each row of kVehicleDates, also when nothing is due, so callers
// must test the date for validity.
std::vector<VehicleDue> vehicleDue(const std::function<QVariant(const QString& field)>& field)
{
    std::vector<VehicleDue> dues;
    for (const auto& date : kVehicleDates) {
        const QDate last = StoredDate::of(field(QString::fromUtf8(date.last)));
        QDate derived;
        // Without a last date nothing can be derived, and the stored next date decides alone.
        if (last.isValid()) {
            // A year from 29 February ends on 28 February, as addYears() takes the last valid day.
            // Maintenance of 2027-01-01 is due 90 days on, 2027-04-01.
            switch (date.derive) {
            case Derive::Year: derived = last.addYears(1); break;
            case Derive::Insurance: derived = insurancePeriod(field(QStringLiteral("投保时长")).toString()).after(last); break;
            case Derive::Maintenance: derived = last.addDays(kMaintenanceDays); break;
            }
        }
        dues.push_back({QString::fromUtf8(date.last), QString::fromUtf8(date.what),
                        dueDate(StoredDate::of(field(QString::fromUtf8(date.next))), derived)});
    }
    return dues;
}

// The vehicle dates go first because their pass also builds the table of taxis that addFees()
// looks plates up in. Dates and fees have separate warning spans.
std::vector<Item> due(const QSqlDatabase& db, const QDate& today, const Warning& warning, const QStringList& feeKinds)
{
    std::vector<Item> items;
    const QHash<QString, Vehicle> vehicles = addVehicleDates(db, today.addDays(warning.dateDays), items);
    addFees(db, today.addDays(warning.feeDays), feeKinds, vehicles, items);
    // Plate and kind settle equal dates, so the order does not depend on how the engine returned
    // the rows.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        if (a.date != b.date)
            return a.date < b.date;
        if (a.plate != b.plate)
            return a.plate < b.plate;
        return a.what < b.what;
    });
    return items;
}

// The sign goes into the words: -3 gives 已过期3天, 0 has a sentence of its own, and 3 gives 还有3天.
QString daysText(int daysLeft)
{
    if (daysLeft < 0)
        return QStringLiteral("已过期%1天").arg(-daysLeft);
    if (daysLeft == 0)
        return QStringLiteral("今天到期");
    return QStringLiteral("还有%1天").arg(daysLeft);
}

// One mark for each plate that has an item. A single overdue item marks the taxi, and later ones
// do not clear it; the tooltip has a line per item in the order of `items`, which is by date when
// they come from due().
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

// Items that are not overdue all count as falling due: of 5 items with 2 overdue it reports 2 and
// 3. `warningDays` only fills the text and filters nothing, so it should be the span `items` was
// gathered with.
QString summary(const std::vector<Item>& items, const QDate& today, int warningDays)
{
    const auto overdue = std::count_if(items.begin(), items.end(), [&today](const Item& item) { return item.daysLeft(today) < 0; });
    return QStringLiteral("到期提醒：%1 项已过期，%2 项%3天内到期")
        .arg(overdue)
        .arg(qsizetype(items.size()) - overdue)
        .arg(warningDays);
}

} // namespace Renewals
