// SPDX-License-Identifier: GPL-2.0-or-later
#include "demodata.h"

#include "enginestatement.h"
#include "errors.h"
#include "schema.h"
#include "trail.h"
#include "serverconnection.h"
#include "servercopy.h"
#include "sql.h"

#include <QUuid>

#include <QDate>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <random>

namespace DemoData {

namespace {

// pick() draws an index from the size of these lists, so an entry added, removed or moved here
// changes the rows the fixed seed gives.
const QStringList kSurnames{"张", "王", "李", "赵", "刘", "陈", "杨", "黄", "周", "吴", "徐", "孙", "马", "朱", "胡", "郭"};
const QStringList kGivenNames{"伟", "芳", "娜", "敏", "静", "强", "磊", "军", "洋", "勇", "艳", "杰", "涛", "明", "超", "霞"};
const QStringList kBrands{"桑塔纳", "捷达", "伊兰特", "凯美瑞", "富康", "爱丽舍", "速腾"};
const QStringList kColours{"红", "黄", "白", "蓝", "绿", "银灰"};
// fillFees walks these by index and sets the amount by the text; a kind it does not name costs
// 120.
const QStringList kFeeKinds{"规费", "管理费", "营运费", "保险费"};
const QStringList kStreets{"泉城路", "经十路", "解放路", "和平路", "文化东路", "历山路"};

// Prepared once, run for every row: the generator writes a million rows into a file in seconds.
// On a server the rows gather as text and go in by one COPY at finish(): the tables of a vehicle
// are written side by side, and one connection runs one COPY at a time.
class Inserter {
public:
    // Whether m_engine is set decides the mode for the object's whole life: set for a data file,
    // empty on a server. Three columns give values (?,?,?).
    Inserter(const QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_db(db), m_table(table), m_columns(columns)
    {
        if (!Sql::isServer(db))
            m_engine.emplace(db, QStringLiteral("insert into %1 (%2) values (%3)")
                                     .arg(table, columns.join(QLatin1Char(',')),
                                          QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))));
    }
    // Values go in by position, so they must stand in the order of the columns given to the
    // constructor.
    void add(const QVariantList& values)
    {
        if (!m_engine) {
            ServerCopy::appendRow(m_rows, values);
            return;
        }
        for (int i = 0; i < values.size(); ++i)
            m_engine->bind(i, values[i]);
        m_engine->step();
        m_engine->reset();
    }
    // On a data file add() has already written each row. On a server nothing is sent until this
    // call, so an Inserter dropped without it loses its rows.
    void finish()
    {
        if (m_engine)
            return;
        ServerCopy copy(m_db, m_table, m_columns);
        copy.addRows(m_rows);
        copy.finish();
        // Emptied so that a second call would not send the same rows again.
        m_rows.clear();
    }

private:
    // A copied QSqlDatabase is a handle to the same connection, so the rows fall within the
    // transaction fill() opened.
    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    std::optional<EngineStatement> m_engine;
    QByteArray m_rows;
};

// One generator serves all the tables and each draw moves it on, so a draw added or left out
// changes the values that follow.
class Names {
public:
    explicit Names(unsigned seed) : m_random(seed) {}
    QString person()
    {
        QString name = pick(kSurnames) + pick(kGivenNames);
        // Two names in three get a second given-name character.
        if (number(0, 2) > 0)
            name += pick(kGivenNames);
        return name;
    }
    // number() includes both ends, hence the size less one. The list must not be empty, or the
    // range would run from 0 to -1.
    const QString& pick(const QStringList& list) { return list.at(number(0, int(list.size()) - 1)); }
    int number(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    QString digits(int count)
    {
        QString out;
        // Built as text digit by digit, so leading zeros stay.
        for (int i = 0; i < count; ++i)
            out += QChar(u'0' + number(0, 9));
        return out;
    }
    QDate dateBetween(const QDate& from, int days) { return from.addDays(number(0, days)); }

private:
    std::mt19937 m_random;
};

void fillVehicles(const QSqlDatabase& db, Names& names, int count)
{
    Inserter vehicles(db, QStringLiteral("车辆"),
                      {"车号", "自编号", "营运证号", "附加费号", "品牌", "发动机号", "底盘号", "入户日期", "颜色",
                       "车主姓名", "车主性别", "电话", "手机", "营审日期", "年审日期", "投保日", "投保时长", "二维日期",
                       "报停", "身份证号", "住址", "计价器号", "下次营审", "下次年审", "下次投保", "下次二维"});
    Inserter drivers(db, QStringLiteral("驾驶员"),
                     {"车号", "驾驶员", "性别", "驾证初领日期", "住址", "身份证号", "准驾车型", "档案号", "从业",
                      "从业资格证号", "从业资格证类型"});
    Inserter tickets(db, QStringLiteral("车票"), {"车号", "购买日期", "面额", "始号", "末号"});
    const QDate today = QDate::currentDate();
    for (int i = 0; i < count; ++i) {
        const QString p = plate(i);
        const QString owner = names.person();
        const QString sex = names.number(0, 3) ? QStringLiteral("男") : QStringLiteral("女");
        const QString address = QStringLiteral("济南市") + names.pick(kStreets) + QString::number(names.number(1, 300)) + QStringLiteral("号");
        // Drawn in the order of the columns, so a size gives the same rows as before the next
        // dates were added; each next date follows from its last one.
        const QString ownNumber = QString::number(i + 1).rightJustified(4, QLatin1Char('0'));
        const QString licence = QStringLiteral("济交运") + names.digits(6);
        const QString surcharge = QStringLiteral("附") + names.digits(6);
        const QString brand = names.pick(kBrands);
        const QString engine = names.digits(8);
        const QString chassis = QStringLiteral("LSV") + names.digits(10);
        // Eight years are about 2920 days, so even 2500 days on the date is more than a year past.
        const QDate registered = names.dateBetween(today.addYears(-8), 2500);
        const QString colour = names.pick(kColours);
        const QString phone = QStringLiteral("0531-") + names.digits(8);
        const QString mobile = QStringLiteral("13") + names.digits(9);
        // At most 360 days after this day last year, so the check is already past, and the year
        // added below puts the next one between about today and 360 days ahead.
        const QDate licenceCheck = names.dateBetween(today.addYears(-1), 360);
        const QDate yearlyCheck = names.dateBetween(today.addYears(-1), 360);
        const QDate insured = names.dateBetween(today.addYears(-1), 360);
        // The last service lies 0 to 200 days back and the next follows 180 days after it, so
        // about one taxi in ten is overdue, by up to 20 days.
        const QDate maintained = names.dateBetween(today.addDays(-200), 200);
        const bool laidUp = names.number(0, 11) == 0;
        const QString idNumber = QStringLiteral("370102") + names.digits(12);
        const QString meter = QStringLiteral("JJQ") + names.digits(6);
        vehicles.add({p, ownNumber, licence, surcharge, brand, engine, chassis, registered, colour, owner, sex, phone,
                      mobile, licenceCheck, yearlyCheck, insured, QStringLiteral("1年"), maintained, laidUp, idNumber,
                      address, meter, licenceCheck.addYears(1), yearlyCheck.addYears(1), insured.addYears(1),
                      maintained.addDays(180)});
        // The first driver is the owner, with the owner's sex; a second one is a new person at the
        // same address.
        const int driverCount = names.number(1, 2);
        for (int d = 0; d < driverCount; ++d)
            drivers.add({p, d == 0 ? owner : names.person(), d == 0 ? sex : QStringLiteral("男"),
                         names.dateBetween(today.addYears(-20), 5000), address, QStringLiteral("370103") + names.digits(12),
                         QStringLiteral("C1"), QStringLiteral("DA") + names.digits(6), QStringLiteral("是"),
                         QStringLiteral("CY") + names.digits(8), QStringLiteral("出租汽车")});
        // Each vehicle gets its own block of 100 numbers: vehicle 0 has 001000 to 001099, vehicle
        // 1 has 001100 to 001199. From vehicle 9990 on they grow to seven digits.
        const int first = 1000 + i * 100;
        tickets.add({p, names.dateBetween(today.addDays(-300), 300), QVariant(double(names.number(0, 1) ? 10 : 5)),
                     QString::number(first).rightJustified(6, QLatin1Char('0')),
                     QString::number(first + 99).rightJustified(6, QLatin1Char('0'))});
    }
    vehicles.finish();
    drivers.finish();
    tickets.finish();
}

// Payments run kind after kind, back from the current month: a month apart, or spread evenly over
// the given months. A fifth of the taxis paid their first fee row today, and none paid later.
void fillFees(const QSqlDatabase& db, Names& names, const Size& size)
{
    // The number of vehicles is a divisor below, so none must end here.
    if (size.vehicles <= 0)
        return;
    Inserter fees(db, QStringLiteral("买费"), {"车号", "起计日", "止计日", "金额", "费别", "缴费日期"});
    const QDate today = QDate::currentDate();
    const QDate thisMonth(today.year(), today.month(), 1);
    const qint64 kinds = kFeeKinds.size();
    // Payments of one kind by one taxi, and the days between two of them when spread.
    const qint64 perKind = (qint64(size.fees) + size.vehicles * kinds - 1) / (size.vehicles * kinds);
    const qint64 spanDays = thisMonth.daysTo(thisMonth.addMonths(size.spreadMonths));
    for (int f = 0; f < size.fees; ++f) {
        // All taxis pay one kind before the next kind begins. With 100 taxis, fee 523 is taxi 23
        // in round 5: kind 1 (管理费), one cycle back.
        const int vehicle = f % size.vehicles;
        const int round = f / size.vehicles;
        const QString& kind = kFeeKinds.at(round % kinds);
        const int back = round / kinds;
        QDate start, end;
        if (size.spreadMonths > 0) {
            // Each taxi pays each kind at its own day of the cycle, so that every month has its
            // share of the payments; one taxi in eight stopped paying a cycle ago.
            const qint64 every = std::max<qint64>(1, spanDays / perKind);
            // The result lies between 0 and every - 1. With a cycle of 121, taxi 3 and kind 1 give
            // 34 * 7919 % 121 = 21, so the newest period starts 21 days before this month. The
            // 64-bit product keeps large fleets from overflowing.
            const qint64 phase = (qint64(vehicle) * 7 + round % kinds * 13) * 7919 % every;
            const qint64 lapsed = vehicle % 8 == 0 ? every : 0;
            start = thisMonth.addDays(-back * every - phase - lapsed);
            // Ends the day before the same taxi's next period of this kind starts, so spread
            // periods neither overlap nor leave a gap.
            end = start.addDays(every - 1);
        } else {
            // The draw moves the start up to two months further back, so a row one cycle back
            // starts one to three months before this month.
            start = thisMonth.addMonths(-back - names.number(0, 2));
            end = start.addMonths(1).addDays(-1);
        }
        // Up to five days into the period, but early in this month's that would be days to come.
        const QDate paid = round == 0 && vehicle % 5 == 0 ? today : std::min(start.addDays(names.number(-10, 5)), today);
        const double amount = kind == QStringLiteral("规费") ? 350 : (kind == QStringLiteral("管理费") ? 200 : 120);
        fees.add({plate(vehicle), start, end, amount, kind, paid});
    }
    fees.finish();
}

// The staff come first because the other books take their names from the list by position:
// staff[1], the 会计, handles income and staff[2], the 出纳, expenses. Reordering the posts changes
// who that is.
void fillCompany(const QSqlDatabase& db, Names& names)
{
    const QDate today = QDate::currentDate();
    QStringList staff;
    Inserter people(db, QStringLiteral("职工"), {"工号", "姓名", "性别", "出生日期", "职务", "电话", "住址", "入职日期"});
    const QStringList posts{"经理", "会计", "出纳", "调度", "安全员", "办事员", "办事员", "维修工"};
    for (int i = 0; i < posts.size(); ++i) {
        staff << names.person();
        people.add({QString::number(101 + i), staff.last(), i % 3 ? QStringLiteral("男") : QStringLiteral("女"),
                    names.dateBetween(QDate(1965, 1, 1), 9000), posts[i], QStringLiteral("139") + names.digits(8),
                    QStringLiteral("济南市") + names.pick(kStreets), names.dateBetween(today.addYears(-10), 3000)});
    }
    people.finish();
    Inserter income(db, QStringLiteral("收入"), {"日期", "收入金额", "项目", "经手人", "备注"});
    Inserter expense(db, QStringLiteral("支出"), {"日期", "支出金额", "项目", "经手人", "备注"});
    // Entries go back 15 days at a time, the oldest income 345 days, with each expense three days
    // before its income.
    for (int i = 0; i < 24; ++i) {
        income.add({today.addDays(-i * 15), double(names.number(20, 200) * 100), QStringLiteral("管理费收入"), staff[1], QVariant()});
        expense.add({today.addDays(-i * 15 - 3), double(names.number(5, 80) * 100),
                     i % 2 ? QStringLiteral("办公用品") : QStringLiteral("车辆维修"), staff[2], QVariant()});
    }
    income.finish();
    expense.finish();
    Inserter attendance(db, QStringLiteral("出勤"), {"日期", "姓名", "时数", "出勤记录", "备注"});
    const QStringList kinds{"加班", "迟到", "早退", "缺勤"};
    // Eight people and four kinds cycle together, so a person has the same kind of entry each
    // time: the first one is down for 加班 in rows 0, 8 and 16.
    for (int i = 0; i < 20; ++i)
        attendance.add({today.addDays(-i * 4), staff[i % staff.size()], double(names.number(1, 4)), kinds[i % kinds.size()], QVariant()});
    attendance.finish();
    Inserter property(db, QStringLiteral("财产"), {"名称", "规格", "数量", "价值", "购置日期", "保管人", "备注"});
    const QStringList items{"电脑", "打印机", "办公桌", "文件柜", "复印机", "空调"};
    for (int i = 0; i < items.size(); ++i)
        property.add({items[i], QStringLiteral("标准"), double(names.number(1, 5)), double(names.number(10, 80) * 100),
                      names.dateBetween(today.addYears(-5), 1500), staff[i % staff.size()], QVariant()});
    property.finish();
}

} // namespace

QString platePrefix()
{
    return QStringLiteral("鲁A");
}

// The number keeps five digits, 10000 to 99999: index 1 gives 17919, and index 12 wraps to 15028.
// Index 90000 repeats the plate of index 0. The 64-bit product is needed because an int would
// overflow from about index 271000.
QString plate(int index)
{
    // 7919 and 90000 share no factor, so the first 90000 plates are all different.
    return platePrefix() + QString::number(10000 + (qint64(index) * 7919) % 90000);
}

void createFile(const QString& path, const Size& size)
{
    Schema::createFile(path);
    // A fresh name, because adding a connection under a name in use would replace that connection.
    const QString connection = QStringLiteral("demo-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The handle lives in this inner block so that it is gone before removeDatabase(), which
        // Qt requires to be called with no handle still open.
        QSqlDatabase db = Sql::openExisting(path, connection);
        fill(db, size);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

void fill(const QSqlDatabase& db, const Size& size)
{
    // The fixed seed repeats the same draws for a given size, while the dates move with the
    // current day.
    Names names(20061215);
    // One transaction holds the whole fill; on a data file, a commit for each row would also be
    // far slower.
    Transaction transaction(db);
    // Made-up rows are nobody's changes: nothing for the register's records.
    Trail::Pause pause(db);
    // The three fills share the generator, so their order matters. The company books come last, so
    // leaving them out does not alter the vehicles and fees.
    fillVehicles(db, names, size.vehicles);
    fillFees(db, names, size);
    if (size.company)
        fillCompany(db, names);
    // Resumed before the commit, so that anything this writes to the database is committed
    // together with the rows.
    pause.resume();
    transaction.commit();
}

} // namespace DemoData
