// Charts as the clerk sees them: bars and points where their values put them, the same chart
// whatever was shown before, clicks on bars, and a saved picture that looks like the screen.
#include "chartdrawing.h"
#include "chartpicture.h"
#include "chartstyle.h"
#include "chartview.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

namespace {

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

// Income and expenses side by side or stacked, with a loss in one month.
ChartContent moneyByMonth(ChartContent::Bars layout)
{
    ChartContent content;
    content.title = QStringLiteral("2026年每月收入与支出");
    content.unit = QStringLiteral("元");
    content.categories = {QStringLiteral("1月"), QStringLiteral("2月"), QStringLiteral("3月")};
    content.bars << ChartSeries{QStringLiteral("收入"), {3000, 0, 1200}} << ChartSeries{QStringLiteral("支出"), {1000, 2500, -800}};
    content.barLayout = layout;
    return content;
}

QImage drawn(const ChartContent& content, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ChartDrawing(content, QRectF(QPointF(0, 0), QSizeF(size))).draw(painter);
    return image;
}

// The mean difference of two pictures of one size, per colour channel, 0 to 255.
double meanDifference(const QImage& a, const QImage& b)
{
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

} // namespace

Q_DECLARE_METATYPE(ChartContent)
Q_DECLARE_METATYPE(QVector<ChartContent>)

class TestChartView : public QObject {
    Q_OBJECT
private slots:
    // Each bar rises from nought by its value on one scale, inside the plot; bars of a category
    // stand side by side or, stacked, each on the one below; the first series shows its colour.
    void barsStandWhereTheirValuesPutThem_data()
    {
        QTest::addColumn<ChartContent>("content");
        QTest::newRow("kinds, one series") << barsOfKinds({"规费", "管理费", "营运费"}, false);
        QTest::newRow("kinds, with the year before") << barsOfKinds({"规费", "管理费", "(无)"}, true);
        QTest::newRow("months side by side, a loss") << moneyByMonth(ChartContent::Bars::SideBySide);
        QTest::newRow("months stacked, a loss") << moneyByMonth(ChartContent::Bars::Stacked);
    }

    void barsStandWhereTheirValuesPutThem()
    {
        QFETCH(ChartContent, content);
        const QSize size(480, 320);
        const ChartDrawing chart(content, QRectF(QPointF(0, 0), QSizeF(size)));
        const QRectF plot = chart.plotArea().adjusted(-0.5, -0.5, 0.5, 0.5);
        double dotsPerUnit = 0;
        for (int c = 0; c < content.categories.size(); ++c) {
            QRectF below; // the last segment of a stacked bar, by sign
            QRectF above;
            for (int s = 0; s < content.bars.size(); ++s) {
                const double value = content.bars[s].values[c];
                const QRectF bar = chart.bar(s, c);
                QCOMPARE(bar.isEmpty(), value == 0);
                if (value == 0)
                    continue;
                QVERIFY(plot.contains(bar));
                if (dotsPerUnit == 0)
                    dotsPerUnit = bar.height() / std::abs(value);
                QVERIFY(std::abs(bar.height() - std::abs(value) * dotsPerUnit) < 0.01);
                QCOMPARE(chart.barAt(bar.center()), (std::optional<std::pair<int, int>>{{s, c}}));
                if (content.barLayout == ChartContent::Bars::Stacked) {
                    QRectF& previous = value > 0 ? above : below;
                    if (!previous.isNull())
                        QVERIFY(std::abs((value > 0 ? bar.bottom() - previous.top() : bar.top() - previous.bottom())) < 0.01);
                    previous = bar;
                } else {
                    for (int other = 0; other < s; ++other)
                        QVERIFY(!chart.bar(other, c).intersects(bar.adjusted(0.01, 0, -0.01, 0)));
                }
            }
        }
        const QImage image = drawn(content, size);
        const QPoint inside = chart.bar(0, 0).center().toPoint();
        QCOMPARE(image.pixelColor(inside), ChartStyle::colour(0));
    }

    // A line passes through its values over the middle of each category, drawn in its colour.
    void linesPassThroughTheirValues()
    {
        const ChartContent content = linesOverDays(12, 100);
        const QSize size(480, 320);
        const ChartDrawing chart(content, QRectF(QPointF(0, 0), QSizeF(size)));
        const double slot = chart.plotArea().width() / 12;
        for (int c = 0; c < 12; ++c) {
            const QPointF now = chart.linePoint(0, c);
            QCOMPARE(now.x(), chart.plotArea().left() + (c + 0.5) * slot);
            // Higher values stand higher, on the same scale as the other line.
            const QPointF before = chart.linePoint(1, c);
            QCOMPARE(now.y() < before.y(), content.lines[0].values[c] > content.lines[1].values[c]);
        }
        const double rise = chart.linePoint(0, 0).y() - chart.linePoint(0, 1).y(); // 100 to 200
        QVERIFY(std::abs(chart.linePoint(0, 0).y() - chart.linePoint(0, 3).y() - 3 * rise) < 0.01);
        const QImage image = drawn(content, size);
        QCOMPARE(image.pixelColor(chart.linePoint(0, 5).toPoint()), ChartStyle::colour(0));
        QCOMPARE(image.pixelColor(chart.linePoint(1, 2).toPoint()), ChartStyle::colour(1));
    }

    // A chart shown one content after another (a window's queries) looks as it would shown alone.
    void showsEachContentAsIfShownAlone_data()
    {
        QTest::addColumn<QVector<ChartContent>>("contents");
        QTest::newRow("month, today, month") << QVector<ChartContent>{linesOverDays(30, 100), linesOverDays(1, 3),
                                                                        linesOverDays(31, 7)};
        QTest::newRow("kinds come and go")
            << QVector<ChartContent>{barsOfKinds({"规费", "管理费", "(无)"}, true), barsOfKinds({"规费"}, true),
                                     barsOfKinds({"规费", "管理费"}, false)};
        QTest::newRow("nothing between") << QVector<ChartContent>{linesOverDays(30, 100), ChartContent{},
                                                                    barsOfKinds({"规费"}, true)};
    }

    void showsEachContentAsIfShownAlone()
    {
        QFETCH(QVector<ChartContent>, contents);
        ChartView view(QStringLiteral("图"));
        view.resize(400, 300);
        for (const ChartContent& content : contents) {
            view.setContent(content);
            ChartView alone(QStringLiteral("图"));
            alone.resize(400, 300);
            alone.setContent(content);
            QCOMPARE(view.grab().toImage(), alone.grab().toImage());
        }
    }

    // A click on a bar reports its series and category, after the content or the size changed
    // too; a click beside the bars reports nothing.
    void barClicksReportTheBar()
    {
        ChartView view(QStringLiteral("图"));
        view.resize(400, 300);
        QList<std::pair<int, int>> clicked;
        connect(&view, &ChartView::barClicked, this, [&](int series, int category) { clicked << std::pair{series, category}; });
        view.setContent(barsOfKinds({"规费", "管理费"}, true));
        view.setContent(barsOfKinds({"规费", "管理费", "保险"}, true));
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.barRect(1, 2).center().toPoint());
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(2, 2));
        // The bars move with the view's size.
        const QRectF before = view.barRect(0, 0);
        view.resize(600, 300);
        QVERIFY(view.barRect(0, 0).left() > before.left());
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.barRect(0, 0).center().toPoint());
        QCOMPARE(clicked, (QList<std::pair<int, int>>{{1, 2}, {0, 0}}));
    }

    // A saved picture is the chart on screen: at the screen's resolution the same dots, at twice
    // it the same chart finer (text and lines scale with it).
    void aPictureLooksLikeTheScreen()
    {
        const ChartContent content = moneyByMonth(ChartContent::Bars::SideBySide);
        ChartView view(QStringLiteral("图"));
        view.resize(480, 320);
        view.setContent(content);
        const QImage screen = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QSizeF millimetres = QSizeF(view.size()) * 25.4 / 96;
        QCOMPARE(ChartPicture::image(content, millimetres, 96), screen);
        const QImage fine = ChartPicture::image(content, millimetres, 192);
        QCOMPARE(fine.size(), screen.size() * 2);
        const QImage reduced = fine.scaled(screen.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        QVERIFY2(meanDifference(reduced, screen) < 6, qPrintable(QString::number(meanDifference(reduced, screen))));
    }
};

QTEST_MAIN(TestChartView)
#include "tst_chartview.moc"
