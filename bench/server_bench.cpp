// SPDX-License-Identifier: GPL-2.0-or-later
// The register on the database server. Each query window's action as the user meets it against
// libpq (PQexecParams) running the same statements with the same values in the same process and
// reading every row into memory; and the register's opening (the data module with its datasets)
// with M fee rows against the same taxis with none. Sides alternate which goes first, each warmed
// by one untimed run. Goals: each window within 1.3 times libpq; the large open within 1.2 times
// the empty one.
//   TAXI_BENCH_SERVER=postgresql://… server_bench [--vehicles N] [--fees M] [--runs R]
// The URL names a database whose role may create databases (scripts/pg-cluster.sh start DIR
// prints one); the benchmark's databases are made there once and kept for later runs.
#include "benchdata.h"
#include "benchserver.h"
#include "data1.h"
#include "expiryquery.h"
#include "feestatistics.h"
#include "laidupvehicles.h"
#include "serverconnection.h"
#include "serverlayout.h"
#include "serverreference.h"
#include "sql.h"
#include "tailnumberquery.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>
#include <functional>

namespace {

// One row of the report: the window's action and the SQL that libpq runs for the same question,
// with one time per run on each side. windowRows reads a dataset the windows share, so its count
// belongs to this case only straight after its own window has run.
struct Case {
    const char* name;
    std::function<void()> window;
    std::vector<ServerReference::Statement> statements;
    std::function<int()> windowRows;
    std::vector<double> windowMs;
    std::vector<double> referenceMs;
};

// Run r of two sides: even runs start with the first, odd ones with the second.
void alternate(int r, const std::function<void()>& first, const std::function<void()>& second)
{
    // With an odd number of runs the first side leads once more than the second: for 7 runs it
    // leads in 0, 2, 4 and 6, the second in 1, 3 and 5.
    if (r % 2 == 0) {
        first();
        second();
    } else {
        second();
        first();
    }
}

// Times every case on one database. The windows share a single TData1, while the reference has its
// own connection; both are opened here, so no case's time includes connecting. The cases capture
// these locals by reference and must not outlive this function.
void benchWindows(const QString& url, int runs)
{
    TData1 data(url);
    Tfdq expiry(data);
    Tftoday statistics(data);
    TForm4 tailNumber(data);
    TForm6 laidUp(data);
    ServerReference reference(url);
    const QDate today = QDate::currentDate();
    // The whole of last month: on 15 March 2024 this gives 1 February, and monthEnd steps to 1
    // March and back a day to 29 February. In January addMonths goes back into December of the
    // year before.
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    const QString feeKind = QStringLiteral("规费");
    // Used as it stands for the period's total over all kinds, and with a further condition
    // appended for the total of one kind.
    const QString period = QStringLiteral("select Sum(金额) as s from 买费 where 缴费日期 between ? and ?");
    // Counts whatever the last window left in dqsql, not the result of a particular case.
    auto shared = [&data] { return data.dqsql->recordCount(); };
    auto fees = [&data] { return data.ADOQuery1->recordCount(); };

    std::vector<Case> cases;
    // The date filter stands outside the grouping, so a taxi is judged by its latest end date
    // alone: one with an old expired row and a newer one still running is not listed.
    cases.push_back({"expiry, one fee kind",
                     [&] {
                         expiry.ComboBox1->setEditText(feeKind);
                         expiry.DateTimePicker1->setDate(today);
                         expiry.Button1Click();
                     },
                     {{"select 车号, 到期日 from (select 车号, max(止计日) as 到期日 from 买费 where 费别 = ? group by 车号) "
                       "latest where 到期日 < ?",
                       {feeKind, today}}},
                     shared});
    // The reference lists dates before today less 90 days; a taxi maintained exactly 90 days ago
    // is left out.
    cases.push_back({"expiry, level-2 maintenance",
                     [&] {
                         expiry.ComboBox1->setEditText(QStringLiteral("二级维护"));
                         expiry.DateTimePicker1->setDate(today);
                         expiry.Button1Click();
                     },
                     {{"select 车号, 二维日期 from 车辆 where 二维日期 < ?", {today.addDays(-90)}}},
                     shared});
    // Three statements stand for one click: the rows, the period's total and the kind's total. The
    // kind holds no wildcard, so like matches only that exact text.
    cases.push_back({"last month, one kind",
                     [&] {
                         statistics.DateTimePicker1->setDate(monthStart);
                         statistics.DateTimePicker2->setDate(monthEnd);
                         statistics.ComboBox1->setEditText(feeKind);
                         statistics.BitBtn3Click();
                     },
                     {{"select * from 买费 where 缴费日期 between ? and ? and 费别 like ?", {monthStart, monthEnd, feeKind}},
                      {period, {monthStart, monthEnd}},
                      {period + QStringLiteral(" and 费别 like ?"), {monthStart, monthEnd, feeKind}}},
                     fees});
    // Without a single kind there is no third total, so the reference runs two statements.
    cases.push_back({"last month, all kinds",
                     [&] {
                         statistics.DateTimePicker1->setDate(monthStart);
                         statistics.DateTimePicker2->setDate(monthEnd);
                         statistics.ComboBox1->setEditText(QStringLiteral("(全部)"));
                         statistics.BitBtn3Click();
                     },
                     {{"select * from 买费 where 缴费日期 between ? and ?", {monthStart, monthEnd}}, {period, {monthStart, monthEnd}}},
                     fees});
    cases.push_back({"today's payments", [&] { statistics.BitBtn2Click(); },
                     {{"select * from 买费 where 缴费日期 = ?", {today}},
                      {"select Sum(金额) as s from 买费 where 缴费日期 = ?", {today}}},
                     fees});
    // The pattern %8 matches plates ending in 8. The doubled backslash is C++ escaping; the server
    // receives a single one as the escape character.
    cases.push_back({"plate tail number",
                     [&] {
                         tailNumber.ComboBox1->setEditText(QStringLiteral("8"));
                         tailNumber.Button1Click();
                     },
                     {{"select 车号,车主姓名,电话,手机 from 车辆 where 车号 like ? escape '\\'", {QStringLiteral("%8")}}},
                     shared});
    // The column itself is the condition, so there is nothing to bind and the value list stays
    // empty.
    cases.push_back({"laid-up taxis", [&] { laidUp.listLaidUpVehicles(); },
                     {{"select 车号,车主姓名,电话,手机 from 车辆 where 报停", {}}},
                     shared});

    // The untimed run of each side; the medians below do not include it.
    for (Case& c : cases) {
        c.window();
        reference.run(c.statements);
    }
    // Runs are the outer loop, so a case's samples are spread over the whole benchmark and a slow
    // spell of the machine does not fall on all runs of one case.
    for (int r = 0; r < runs; ++r)
        for (Case& c : cases)
            alternate(r, [&] { c.windowMs.push_back(millisecondsOf(c.window)); },
                      [&] { c.referenceMs.push_back(millisecondsOf([&] { reference.run(c.statements); })); });
    std::printf("%s, %d runs, median [min-max] in ms\n", qPrintable(url), runs);
    std::printf("%-28s %8s %22s %22s %7s\n", "", "rows", "window", "libpq", "ratio");
    for (Case& c : cases) {
        // Run once more, untimed, because later cases have since refilled the shared datasets;
        // without it windowRows would report another case's rows.
        c.window();
        // The ratio is that of the two medians, not the median of the runs' ratios: 13 ms against
        // 10 ms prints 1.30.
        std::printf("%-28s %8d %22s %22s %7.2f\n", c.name, c.windowRows(), qPrintable(spread(c.windowMs)),
                    qPrintable(spread(c.referenceMs)), median(c.windowMs) / median(c.referenceMs));
    }
    std::printf("goal: ratio <= 1.30\n\n");
}

void benchOpen(const QString& large, const QString& empty, int runs)
{
    // The TData1 lives only inside the timed call, so the figure covers closing the register as
    // well as opening it.
    const auto open = [](const QString& url) { return millisecondsOf([&] { TData1 data(url); }); };
    // Warms each database; the returned times are dropped.
    open(large);
    open(empty);
    std::vector<double> largeMs, emptyMs;
    for (int r = 0; r < runs; ++r)
        alternate(r, [&] { largeMs.push_back(open(large)); }, [&] { emptyMs.push_back(open(empty)); });
    std::printf("open the register, %d runs, median [min-max] in ms\n", runs);
    std::printf("%-28s %22s\n%-28s %22s\n", qPrintable(large), qPrintable(spread(largeMs)), qPrintable(empty),
                qPrintable(spread(emptyMs)));
    std::printf("ratio %.2f, goal: <= 1.20\n", median(largeMs) / median(emptyMs));
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, whose constructor picks the platform plugin; with
    // offscreen no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchOptions options = parseBenchOptions(app, 7);
    const QString server = qEnvironmentVariable("TAXI_BENCH_SERVER");
    if (server.isEmpty())
        qFatal("TAXI_BENCH_SERVER is not set: the URL of a server database whose role may create databases");
    const QString large = benchServerDatabase(server, options.vehicles, options.fees);
    // The same number of taxis as the large one, so the two opens differ only by the fee rows.
    const QString empty = benchServerDatabase(server, options.vehicles, 0);
    // The window cases use the large database only. Their connections are closed on return, before
    // the opens are timed.
    benchWindows(large, options.runs);
    benchOpen(large, empty, options.runs);
    return 0;
}
