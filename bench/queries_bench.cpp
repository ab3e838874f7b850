// SPDX-License-Identifier: GPL-2.0-or-later
// Times each query window's action as the user meets it (statements, dataset, grid, labels, charts, and for
// the expiry query the laid-up check against the vehicle register) against the sqlite3 C API in
// the same process running the same statements with the same values and reading every row into
// memory. Both sides use their own connection to the same file with the same page cache, both are
// warmed by one untimed run, and the sides alternate which goes first. Goal: each window within
// 1.1 times the C API.
//   queries_bench [--vehicles N] [--fees M] [--runs R] [--folder DIR]
// The tail-number window escapes the typed text for LIKE, so the reference runs the same pattern;
// the statistics window's statements are run as it runs them, the sums in 分 and the charts' sums
// of the same period a year before included.
#include "benchdata.h"
#include "benchreference.h"
#include "data1.h"
#include "expiryquery.h"
#include "feestatistics.h"
#include "laidupvehicles.h"
#include "tailnumberquery.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

QString iso(const QDate& date)
{
    return date.toString(Qt::ISODate);
}

struct Case {
    const char* name;
    std::function<void()> window;
    std::vector<ReferenceQuery::Statement> statements;
    std::function<int()> windowRows;
    std::vector<double> windowMs;
    std::vector<double> referenceMs;
    qint64 referenceRows = 0;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchOptions options = parseBenchOptions(app, 7);
    const QString file = benchDataFile(options.folder, options.vehicles, options.fees);

    TData1 data(file);
    Tfdq expiry(data);
    Tftoday statistics(data);
    TForm4 tailNumber(data);
    TForm6 laidUp(data);
    ReferenceQuery reference(file);
    const QDate today = QDate::currentDate();
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    const QString feeKind = QStringLiteral("规费");
    // The statistics window sums in 分 and draws its charts with the same period of the year before.
    const QString period = QStringLiteral("select Sum(round(金额 * 100)) as s from 买费 where 缴费日期 between ? and ?");
    const QString yearBefore = QStringLiteral("select 缴费日期, 费别, Sum(金额) from 买费 where 缴费日期 between ? and ?");
    const QString byDayAndKind = QStringLiteral(" group by 缴费日期, 费别");
    const QString kindLike = QStringLiteral(" and 费别 like ?");
    const int shared = 0, fees = 1;
    auto rowsOf = [&](int which) {
        return [&data, which] { return (which == shared ? data.dqsql : data.ADOQuery1)->recordCount(); };
    };

    std::vector<Case> cases;
    cases.push_back({"expiry, one fee kind",
                     [&] {
                         expiry.ComboBox1->setEditText(feeKind);
                         expiry.DateTimePicker1->setDate(today);
                         expiry.Button1Click();
                     },
                     {{"select 车号, 到期日 from (select 车号, max(止计日) as 到期日 from 买费 where 费别 = ? group by 车号) "
                       "where 到期日 < ?",
                       {feeKind, iso(today)}}},
                     rowsOf(shared)});
    cases.push_back({"expiry, level-2 maintenance",
                     [&] {
                         expiry.ComboBox1->setEditText(QStringLiteral("二级维护"));
                         expiry.DateTimePicker1->setDate(today);
                         expiry.Button1Click();
                     },
                     {{"select 车号, 二维日期 from 车辆 where 二维日期 < ?", {iso(today.addDays(-90))}}},
                     rowsOf(shared)});
    cases.push_back({"last month, one kind",
                     [&] {
                         statistics.DateTimePicker1->setDate(monthStart);
                         statistics.DateTimePicker2->setDate(monthEnd);
                         statistics.ComboBox1->setEditText(feeKind);
                         statistics.BitBtn3Click();
                     },
                     {{"select * from 买费 where 缴费日期 between ? and ? and 费别 like ?", {iso(monthStart), iso(monthEnd), feeKind}},
                      {yearBefore + kindLike + byDayAndKind, {iso(monthStart.addYears(-1)), iso(monthEnd.addYears(-1)), feeKind}},
                      {period, {iso(monthStart), iso(monthEnd)}},
                      {period + kindLike, {iso(monthStart), iso(monthEnd), feeKind}}},
                     rowsOf(fees)});
    cases.push_back({"last month, all kinds",
                     [&] {
                         statistics.DateTimePicker1->setDate(monthStart);
                         statistics.DateTimePicker2->setDate(monthEnd);
                         statistics.ComboBox1->setEditText(QStringLiteral("(全部)"));
                         statistics.BitBtn3Click();
                     },
                     {{"select * from 买费 where 缴费日期 between ? and ?", {iso(monthStart), iso(monthEnd)}},
                      {yearBefore + byDayAndKind, {iso(monthStart.addYears(-1)), iso(monthEnd.addYears(-1))}},
                      {period, {iso(monthStart), iso(monthEnd)}}},
                     rowsOf(fees)});
    cases.push_back({"today's payments", [&] { statistics.BitBtn2Click(); },
                     {{"select * from 买费 where 缴费日期 = ?", {iso(today)}},
                      {yearBefore + byDayAndKind, {iso(today.addYears(-1)), iso(today.addYears(-1))}},
                      {"select Sum(round(金额 * 100)) as s from 买费 where 缴费日期 = ?", {iso(today)}}},
                     rowsOf(fees)});
    cases.push_back({"plate tail number",
                     [&] {
                         tailNumber.ComboBox1->setEditText(QStringLiteral("8"));
                         tailNumber.Button1Click();
                     },
                     {{"select 车号,车主姓名,电话,手机 from 车辆 where 车号 like ? escape '\\'", {QStringLiteral("%8")}}},
                     rowsOf(shared)});
    cases.push_back({"laid-up taxis", [&] { laidUp.listLaidUpVehicles(); },
                     {{"select 车号,车主姓名,电话,手机 from 车辆 where 报停", {}}},
                     rowsOf(shared)});

    // Some cases alone, for a profiler: QUERIES_BENCH_CASE="expiry, level" or "today;plate" (name beginnings).
    if (const QByteArray only = qgetenv("QUERIES_BENCH_CASE"); !only.isEmpty()) {
        const QList<QByteArray> wanted = only.split(';');
        std::erase_if(cases, [&](const Case& c) {
            return std::none_of(wanted.begin(), wanted.end(), [&](const QByteArray& w) { return QByteArray(c.name).startsWith(w); });
        });
    }
    // Each window's time holds the events its action posted (the charts' and grids' layouts),
    // which Qt does after the action returns and the clerk waits for before the window is drawn.
    for (Case& c : cases)
        c.window = [action = c.window] {
            action();
            QCoreApplication::sendPostedEvents();
        };
    // Warm both sides: pages in both caches, statements and lookups made once.
    for (Case& c : cases) {
        c.window();
        c.referenceRows = reference.run(c.statements);
    }
    for (int r = 0; r < options.runs; ++r) {
        for (Case& c : cases) {
            const auto windowSide = [&] { c.windowMs.push_back(millisecondsOf(c.window)); };
            const auto referenceSide = [&] { c.referenceMs.push_back(millisecondsOf([&] { reference.run(c.statements); })); };
            if (r % 2 == 0) {
                windowSide();
                referenceSide();
            } else {
                referenceSide();
                windowSide();
            }
        }
    }
    std::printf("%s, %d runs, median [min-max] in ms\n", qPrintable(file), options.runs);
    std::printf("%-28s %8s %22s %22s %7s\n", "", "rows", "window", "C API", "ratio");
    for (Case& c : cases) {
        c.window(); // the row count of this case
        std::printf("%-28s %8d %22s %22s %7.2f\n", c.name, c.windowRows(), qPrintable(spread(c.windowMs)),
                    qPrintable(spread(c.referenceMs)), median(c.windowMs) / median(c.referenceMs));
    }
    std::printf("goal: ratio <= 1.10\n");
    return 0;
}
