// SPDX-License-Identifier: GPL-2.0-or-later
// Times the fee statistics' action with its charts made and drawn against the statistics query
// alone: the same listing statement read into the same dataset and the same two sums, without
// the window. Both run in one process on one connection, warmed by one untimed run each, and the
// sides alternate which goes first. Each side is timed by the clock and by the CPU time of the
// one thread that does the work, which other programs on a shared machine disturb far less.
// Goal: the window with its charts within 1.2 times the query.
//   charts_bench [--vehicles N] [--fees M] [--runs R] [--folder DIR]
#include "benchdata.h"
#include "chartview.h"
#include "data1.h"
#include "dataset.h"
#include "feechart.h"
#include "feestatistics.h"
#include "sql.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

struct Case {
    const char* name;
    QDate from;
    QDate to;
    QString kind; // (全部) for every kind
    std::vector<double> chartMs;
    std::vector<double> queryMs;
    std::vector<double> chartCpuMs;
    std::vector<double> queryCpuMs;
    int rows = 0;
};

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Times `action` by the clock into `wall` and by this thread's CPU time into `cpu`.
void timeBoth(const std::function<void()>& action, std::vector<double>& wall, std::vector<double>& cpu)
{
    const double cpuBefore = threadCpuMs();
    wall.push_back(millisecondsOf(action));
    cpu.push_back(threadCpuMs() - cpuBefore);
}

// What the window's listing asks of the engine, and nothing else.
void queryAlone(TData1& data, const Case& c)
{
    QString condition = QStringLiteral("缴费日期 between ? and ?");
    QVariantList params{c.from, c.to};
    const QVariantList period = params;
    const bool allKinds = c.kind == QStringLiteral("(全部)");
    if (!allKinds) {
        condition += QStringLiteral(" and 费别 like ?");
        params << c.kind;
    }
    Dataset& query = *data.ADOQuery1;
    query.close();
    query.setCommandText(QStringLiteral("select * from 买费 where ") + condition);
    query.setParameters(params);
    query.open();
    const QString sum = QStringLiteral("select Sum(round(金额 * 100)) as s from 买费 where ");
    Sql::scalar(data.ADOConnection1, sum + QStringLiteral("缴费日期 between ? and ?"), period);
    if (!allKinds)
        Sql::scalar(data.ADOConnection1, sum + condition, params);
}

// Paints a chart as the screen would, into a picture of the view's size.
void paint(ChartView* view, QImage& canvas)
{
    QPainter painter(&canvas);
    view->render(&painter);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchOptions options = parseBenchOptions(app, 7);
    const QString file = benchDataFile(options.folder, options.vehicles, options.fees);

    TData1 data(file);
    Tftoday statistics(data);
    statistics.resize(1080, 600);
    statistics.show();
    QImage canvas(statistics.KindChart->size().expandedTo(statistics.TimeChart->size()), QImage::Format_RGB32);

    const QDate today = QDate::currentDate();
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    const QDate monthEnd = monthStart.addMonths(1).addDays(-1);
    std::vector<Case> cases{
        {"last month, all kinds", monthStart, monthEnd, QStringLiteral("(全部)")},
        {"last month, one kind", monthStart, monthEnd, QStringLiteral("规费")},
        {"last year, all kinds", today.addYears(-1), today, QStringLiteral("(全部)")},
    };
    auto withCharts = [&](const Case& c) {
        statistics.DateTimePicker1->setDate(c.from);
        statistics.DateTimePicker2->setDate(c.to);
        statistics.ComboBox1->setEditText(c.kind);
        statistics.BitBtn3Click();
        paint(statistics.KindChart, canvas);
        paint(statistics.TimeChart, canvas);
    };
    for (Case& c : cases) {
        withCharts(c);
        c.rows = data.ADOQuery1->recordCount();
        queryAlone(data, c);
    }
    for (int r = 0; r < options.runs; ++r) {
        for (Case& c : cases) {
            const auto chartSide = [&] { timeBoth([&] { withCharts(c); }, c.chartMs, c.chartCpuMs); };
            const auto querySide = [&] { timeBoth([&] { queryAlone(data, c); }, c.queryMs, c.queryCpuMs); };
            if (r % 2 == 0) {
                chartSide();
                querySide();
            } else {
                querySide();
                chartSide();
            }
        }
    }
    std::printf("%s, %d runs, median [min-max] in ms\n", qPrintable(file), options.runs);
    std::printf("%-24s %8s %24s %24s %7s %24s %24s %7s\n", "", "rows", "with charts", "query alone", "ratio",
                "CPU with charts", "CPU query alone", "ratio");
    for (const Case& c : cases)
        std::printf("%-24s %8d %24s %24s %7.2f %24s %24s %7.2f\n", c.name, c.rows, qPrintable(spread(c.chartMs)),
                    qPrintable(spread(c.queryMs)), median(c.chartMs) / median(c.queryMs),
                    qPrintable(spread(c.chartCpuMs)), qPrintable(spread(c.queryCpuMs)),
                    median(c.chartCpuMs) / median(c.queryCpuMs));
    std::printf("goal: ratio <= 1.20\n");
    // Where the charts' time goes, each part alone on the rows the last run listed.
    std::printf("\n%-24s %14s %14s %14s %14s\n", "parts (median ms)", "totals", "year before", "build", "paint");
    for (const Case& c : cases) {
        withCharts(c);
        std::vector<double> totals, before, build, painting;
        QVariantList params{c.from, c.to};
        QString condition = QStringLiteral("缴费日期 between ? and ?");
        if (c.kind != QStringLiteral("(全部)")) {
            condition += QStringLiteral(" and 费别 like ?");
            params << c.kind;
        }
        for (int r = 0; r < options.runs; ++r) {
            FeeChart::Totals now, earlier;
            totals.push_back(millisecondsOf([&] { now = FeeChart::fromRows(*data.ADOQuery1); }));
            before.push_back(millisecondsOf([&] { earlier = FeeChart::yearBefore(data.ADOConnection1, condition, params); }));
            build.push_back(millisecondsOf([&] {
                statistics.KindChart->setContent(FeeChart::kindChart(now, earlier));
                statistics.TimeChart->setContent(FeeChart::timeChart(now, earlier, c.from, c.to));
            }));
            painting.push_back(millisecondsOf([&] {
                paint(statistics.KindChart, canvas);
                paint(statistics.TimeChart, canvas);
            }));
        }
        std::printf("%-24s %14.1f %14.1f %14.1f %14.1f\n", c.name, median(totals), median(before), median(build),
                    median(painting));
    }
    return 0;
}
