// Times the expiry query and the fee statistics of a period as the windows run them (statement,
// dataset, grid, laid-up check) on 10,000 taxis and 1,000,000 fee rows, against the sqlite3
// command line running the same statements on the same file, alternately in one run.
// Goal: each window action within 1.3 times the command line.
//   queries_bench [--vehicles N] [--fees M] [--runs R] [--folder DIR]
#include "benchdata.h"
#include "data1.h"
#include "expiryquery.h"
#include "feestatistics.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

double millisecondsOf(const std::function<void()>& action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.nsecsElapsed() / 1e6;
}

// The command line reads every row and writes it out, as a user of it would see them.
double commandLineMs(const QString& file, const QString& statements)
{
    return millisecondsOf([&] {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {QStringLiteral("-readonly"), file});
        sqlite.write((QStringLiteral(".output /dev/null\n") + statements).toUtf8());
        sqlite.closeWriteChannel();
        sqlite.waitForFinished(-1);
        if (sqlite.exitCode() != 0)
            qFatal("sqlite3 failed: %s", sqlite.readAllStandardError().constData());
    });
}

QString quoted(const QDate& date)
{
    return QLatin1Char('\'') + date.toString(Qt::ISODate) + QLatin1Char('\'');
}

struct Case {
    const char* name;
    std::function<void()> window;
    QString statements;
    std::vector<double> windowMs;
    std::vector<double> sqliteMs;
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
    const QDate today = QDate::currentDate();
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    const QString feeKind = QStringLiteral("规费");

    std::vector<Case> cases;
    cases.push_back({"expiry, fee kind", [&] {
                         expiry.ComboBox1->setEditText(feeKind);
                         expiry.DateTimePicker1->setDate(today);
                         expiry.Button1Click();
                     },
                     QStringLiteral("select 车号, 到期日 from (select 车号, max(止计日) as 到期日 from 买费 where 费别 = '%1' "
                                    "group by 车号) where 到期日 < %2;\n")
                         .arg(feeKind, quoted(today))});
    cases.push_back({"expiry, maintenance", [&] {
                         expiry.ComboBox1->setEditText(QStringLiteral("二级维护"));
                         expiry.DateTimePicker1->setDate(today);
                         expiry.Button1Click();
                     },
                     QStringLiteral("select 车号, 二维日期 from 车辆 where 二维日期 < %1;\n")
                         .arg(quoted(today.addDays(-90)))});
    const QString period = QStringLiteral("缴费日期 between %1 and %2").arg(quoted(monthStart), quoted(monthEnd));
    cases.push_back({"period statistics, one kind", [&] {
                         statistics.DateTimePicker1->setDate(monthStart);
                         statistics.DateTimePicker2->setDate(monthEnd);
                         statistics.ComboBox1->setEditText(feeKind);
                         statistics.BitBtn3Click();
                     },
                     QStringLiteral("select * from 买费 where %1 and 费别 like '%2';\n"
                                    "select Sum(金额) as s from 买费 where %1;\n"
                                    "select Sum(金额) as s from 买费 where %1 and 费别 like '%2';\n")
                         .arg(period, feeKind)});
    cases.push_back({"period statistics, all kinds", [&] {
                         statistics.DateTimePicker1->setDate(monthStart);
                         statistics.DateTimePicker2->setDate(monthEnd);
                         statistics.ComboBox1->setEditText(QStringLiteral("(全部)"));
                         statistics.BitBtn3Click();
                     },
                     QStringLiteral("select * from 买费 where %1;\nselect Sum(金额) as s from 买费 where %1;\n").arg(period)});

    for (int r = 0; r < options.runs; ++r) {
        for (Case& c : cases) {
            c.windowMs.push_back(millisecondsOf(c.window));
            c.sqliteMs.push_back(commandLineMs(file, c.statements));
        }
    }
    std::printf("%s\n%-30s %12s %12s %8s\n", qPrintable(file), "", "window (ms)", "sqlite3 (ms)", "ratio");
    for (const Case& c : cases)
        std::printf("%-30s %12.1f %12.1f %8.2f\n", c.name, median(c.windowMs), median(c.sqliteMs),
                    median(c.windowMs) / median(c.sqliteMs));
    std::printf("rows: expiry %d, period %d (goal: ratio <= 1.3)\n", data.dqsql->recordCount(), data.ADOQuery1->recordCount());
    return 0;
}
