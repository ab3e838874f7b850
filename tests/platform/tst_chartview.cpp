// A chart view shown one content after another (a window's queries) shows each as a chart built
// for it alone would: title, axes with their labels, ranges and look, series with their values.
#include "chartbuilder.h"
#include "chartview.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QLegend>
#include <QLineSeries>
#include <QAbstractBarSeries>
#include <QTest>
#include <QValueAxis>
#include <memory>

namespace {

QString colour(const QColor& c)
{
    return c.name(QColor::HexArgb);
}

QStringList axisDescription(QAbstractAxis* axis)
{
    QStringList out{QStringLiteral("axis %1 %2").arg(int(axis->type())).arg(int(axis->alignment())),
                    axis->labelsFont().toString(), colour(axis->labelsBrush().color()), axis->titleFont().toString(),
                    colour(axis->titleBrush().color()), axis->titleText(), colour(axis->linePenColor()),
                    colour(axis->gridLineColor())};
    if (auto* named = qobject_cast<QBarCategoryAxis*>(axis)) {
        out << named->categories() << named->min() << named->max();
    } else if (auto* labelled = qobject_cast<QCategoryAxis*>(axis)) {
        for (const QString& label : labelled->categoriesLabels())
            out << label + QLatin1Char('@') + QString::number(labelled->endValue(label));
        out << QString::number(labelled->min()) << QString::number(labelled->max())
            << QString::number(int(labelled->labelsPosition()));
    } else if (auto* values = qobject_cast<QValueAxis*>(axis)) {
        out << QString::number(values->min()) << QString::number(values->max()) << QString::number(values->tickCount())
            << values->labelFormat();
    }
    return out;
}

// What a chart shows, in words.
QStringList described(QChart* chart)
{
    QStringList out{chart->title(), chart->titleFont().toString(), QString::number(chart->legend()->isVisible()),
                    chart->legend()->font().toString(), QString::number(int(chart->legend()->alignment()))};
    for (Qt::Orientation orientation : {Qt::Horizontal, Qt::Vertical})
        for (QAbstractAxis* axis : chart->axes(orientation))
            out << axisDescription(axis);
    for (QAbstractSeries* series : chart->series()) {
        out << QStringLiteral("series %1 %2").arg(int(series->type())).arg(series->name());
        for (QAbstractAxis* axis : series->attachedAxes())
            out << QStringLiteral("on %1").arg(int(axis->type()));
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* set : bars->barSets()) {
                out << set->label() << colour(set->brush().color()) << QString::number(int(set->brush().style()));
                for (int i = 0; i < set->count(); ++i)
                    out << QString::number(set->at(i));
            }
        } else if (auto* line = qobject_cast<QLineSeries*>(series)) {
            out << colour(line->pen().color()) << QString::number(int(line->pen().style()))
                << QString::number(line->pointsVisible());
            for (const QPointF& p : line->points())
                out << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
        }
    }
    return out;
}

ChartContent linesOverDays(int days, double scale)
{
    ChartContent content;
    content.title = days > 1 ? QStringLiteral("每日收费合计") : QStringLiteral("今日");
    content.unit = QStringLiteral("元");
    ChartSeries now{QStringLiteral("本期"), {}};
    ChartSeries before{QStringLiteral("上年同期"), {}};
    for (int i = 0; i < days; ++i) {
        content.categories << QStringLiteral("12-%1").arg(i + 1);
        now.values << scale * (i % 7 + 1);
        before.values << scale * (i % 5);
    }
    content.lines << now << before;
    return content;
}

ChartContent barsOfKinds(const QStringList& kinds, bool withYearBefore)
{
    ChartContent content;
    content.title = QStringLiteral("各收费项目合计");
    content.unit = QStringLiteral("元");
    content.categories = kinds;
    ChartSeries now{QStringLiteral("本期"), {}};
    ChartSeries before{QStringLiteral("上年同期"), {}};
    for (int i = 0; i < kinds.size(); ++i) {
        now.values << 1000.0 * (kinds.size() - i);
        before.values << 700.0 * (i + 1);
    }
    content.bars << now;
    if (withYearBefore)
        content.bars << before;
    return content;
}

} // namespace

Q_DECLARE_METATYPE(QVector<ChartContent>)

class TestChartView : public QObject {
    Q_OBJECT
private slots:
    void followsEachContentAsIfBuiltForIt_data()
    {
        QTest::addColumn<QVector<ChartContent>>("contents");
        // A month's days name some of them, one day or a week each; the statistics window goes
        // from a month to today and back.
        QTest::newRow("month, today, month") << QVector<ChartContent>{linesOverDays(30, 100), linesOverDays(1, 3),
                                                                        linesOverDays(31, 7), linesOverDays(30, 100)};
        QTest::newRow("the same again") << QVector<ChartContent>{linesOverDays(1, 3), linesOverDays(1, 3), linesOverDays(1, 4),
                                                                   barsOfKinds({"规费"}, true), barsOfKinds({"规费"}, true)};
        QTest::newRow("week, month, week") << QVector<ChartContent>{linesOverDays(7, 1), linesOverDays(8, 1000),
                                                                      linesOverDays(5, 2)};
        QTest::newRow("kinds come and go")
            << QVector<ChartContent>{barsOfKinds({"规费", "管理费", "(无)"}, true), barsOfKinds({"规费"}, true),
                                     barsOfKinds({"规费", "管理费"}, false), barsOfKinds({"管理费", "规费", "保险"}, true)};
        QTest::newRow("nothing between") << QVector<ChartContent>{linesOverDays(30, 100), ChartContent{},
                                                                    linesOverDays(1, 3), barsOfKinds({"规费"}, true)};
    }

    void followsEachContentAsIfBuiltForIt()
    {
        QFETCH(QVector<ChartContent>, contents);
        ChartView view(QStringLiteral("图"));
        view.resize(400, 300);
        for (const ChartContent& content : contents) {
            view.setContent(content);
            const std::unique_ptr<QChart> alone(ChartBuilder::build(content));
            QCOMPARE(described(view.chart()), described(alone.get()));
        }
    }

    // A click on a bar reports its series and category, after the content changed too.
    void barClicksReportTheBar()
    {
        ChartView view(QStringLiteral("图"));
        QList<std::pair<int, int>> clicked;
        connect(&view, &ChartView::barClicked, this, [&](int series, int category) { clicked << std::pair{series, category}; });
        view.setContent(barsOfKinds({"规费", "管理费"}, true));
        view.setContent(barsOfKinds({"规费", "管理费", "保险"}, true));
        const auto sets = qobject_cast<QAbstractBarSeries*>(view.chart()->series().first())->barSets();
        emit sets[1]->clicked(2);
        QCOMPARE(clicked, (QList<std::pair<int, int>>{{1, 2}}));
    }
};

QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
