// SPDX-License-Identifier: GPL-2.0-or-later
// Charts as the clerk sees them: bars and points where their values put them on an axis that
// fits them, the same chart whatever was shown before, clicks on bars, exact figures in tooltips
// and in a table a screen reader reads and a clerk copies, the menu by the keyboard, and a saved
// picture that looks like the screen.
#include "chartdrawing.h"
#include "chartpicture.h"
#include "chartstyle.h"
#include "charttable.h"
#include "chartview.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <functional>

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

// The company's year as its window shows it: money to the 分, a balance line over the bars.
ChartContent balanceByMonth()
{
    ChartContent content = moneyByMonth(ChartContent::Bars::SideBySide);
    content.categoryName = QStringLiteral("月份");
    content.decimals = 2;
    content.bars[0].values = {12000.5, 0, 1200};
    content.lines << ChartSeries{QStringLiteral("结余"), {11000.5, -2500, 2000.01}};
    return content;
}

// Runs `look` on the window that `open` brings up (a menu or a modal dialog, which run until
// they are closed), then closes it with Escape. False when none came up.
bool whileOpen(const std::function<void()>& open, const std::function<void(QWidget*)>& look)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget();
        if (!shown || seen)
            return;
        seen = true;
        look(shown);
        QTest::keyClick(shown, Qt::Key_Escape);
    });
    poll.start();
    QTimer::singleShot(3000, [&] {
        if (QWidget* left = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : QApplication::activeModalWidget())
            left->close();
    });
    open();
    return seen;
}

// The texts of every cell an accessibility walk reaches under `face`.
QStringList readCells(QAccessibleInterface* face)
{
    QStringList cells;
    for (int i = 0; i < face->childCount(); ++i) {
        QAccessibleInterface* child = face->child(i);
        if (!child)
            continue;
        if (child->role() == QAccessible::Cell)
            cells << child->text(QAccessible::Name);
        cells << readCells(child);
    }
    return cells;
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

    // The value axis reaches from its lowest mark to its highest around the figures, in steps of
    // 1, 2 or 5: a small loss among large sums keeps to a sliver below nought.
    void axisFitsTheFigures_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<double>("lowest");
        QTest::addColumn<double>("highest");
        QTest::newRow("one refund of 50 among 500,000") << QVector<double>{500000, -50, 120000} << -50.0 << 600000.0;
        QTest::newRow("a refund of 73") << QVector<double>{500000, -73} << -100.0 << 600000.0;
        QTest::newRow("a large loss, whole steps") << QVector<double>{500000, -300000} << -400000.0 << 600000.0;
        QTest::newRow("a loss in one month") << QVector<double>{3000, 2500, -800} << -1000.0 << 3000.0;
        QTest::newRow("only a refund") << QVector<double>{-50} << -50.0 << 0.0;
        QTest::newRow("small sums") << QVector<double>{120, 35} << 0.0 << 150.0;
    }

    void axisFitsTheFigures()
    {
        QFETCH(QVector<double>, values);
        QFETCH(double, lowest);
        QFETCH(double, highest);
        ChartContent content;
        content.unit = QStringLiteral("元");
        for (int i = 0; i < values.size(); ++i)
            content.categories << QString::number(i);
        content.bars << ChartSeries{QStringLiteral("本期"), values};
        const ChartDrawing chart(content, QRectF(0, 0, 480, 320));
        const QVector<double>& marks = chart.axisMarks();
        QCOMPARE(marks.first(), lowest);
        QCOMPARE(marks.last(), highest);
        QVERIFY(marks.contains(0.0));
        QVERIFY2(marks.size() >= 3 && marks.size() <= 9, qPrintable(QString::number(marks.size())));
        // Every bar inside the plot, the plot's foot at the lowest mark.
        for (int c = 0; c < values.size(); ++c)
            QVERIFY(chart.plotArea().adjusted(-0.5, -0.5, 0.5, 0.5).contains(chart.bar(0, c)));
    }

    // Figures as the axis, the table and the tooltips write them: thousands grouped, money to the 分.
    void figuresAreGrouped_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("an axis mark") << 12000.0 << 0 << QStringLiteral("12,000");
        QTest::newRow("a million") << 1500000.0 << 0 << QStringLiteral("1,500,000");
        QTest::newRow("a refund to the 分") << -1234.5 << 2 << QStringLiteral("-1,234.50");
        QTest::newRow("a 分 of a sum in yuan") << 12000.01 << 2 << QStringLiteral("12,000.01");
        QTest::newRow("next to nothing below nought") << -0.004 << 2 << QStringLiteral("0.00");
    }

    void figuresAreGrouped()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(groupedNumber(value, decimals), text);
    }

    // Between monthly points a line runs straight: a quarter of the way along each stretch it is
    // drawn where a straight line puts it, also where the line turns sharply.
    void linesRunStraightBetweenPoints()
    {
        ChartContent content;
        content.categories = {"1月", "2月", "3月", "4月", "5月", "6月"};
        content.lines << ChartSeries{QStringLiteral("结余"), {0, 1000, 0, 1000, 1000, 0}};
        const QSize size(480, 320);
        const ChartDrawing chart(content, QRectF(QPointF(0, 0), QSizeF(size)));
        const QImage image = drawn(content, size);
        const QColor colour = ChartStyle::colour(0);
        for (int c = 0; c + 1 < content.categories.size(); ++c) {
            const QPointF from = chart.linePoint(0, c);
            const QPointF to = chart.linePoint(0, c + 1);
            for (double share : {0.25, 0.75}) {
                // The line's own colour within a dot of where a straight line runs.
                const QPoint on = (from + (to - from) * share).toPoint();
                bool drawn = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        drawn = drawn || image.pixelColor(on + QPoint(dx, dy)) == colour;
                QVERIFY2(drawn, qPrintable(QStringLiteral("%1 of stretch %2").arg(share).arg(c)));
            }
        }
    }

    // A series drawn in the colour its maker gave it, wherever it stands in the chart.
    void aSeriesKeepsTheColourGivenIt()
    {
        ChartContent content = barsOfKinds({"规费", "管理费"}, true);
        content.bars[0].colour = 3;
        content.bars[1].colour = 5;
        const QSize size(480, 320);
        const ChartDrawing chart(content, QRectF(QPointF(0, 0), QSizeF(size)));
        const QImage image = drawn(content, size);
        // A hatched fill shows its colour between the hatching.
        auto shows = [&image](const QRectF& bar, const QColor& colour) {
            const QRect inside = bar.toRect().adjusted(2, 2, -2, -2);
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x)
                    if (image.pixelColor(x, y) == colour)
                        return true;
            return false;
        };
        QVERIFY(shows(chart.bar(0, 0), ChartStyle::colour(3)));
        QVERIFY(shows(chart.bar(1, 1), ChartStyle::colour(5)));
        QVERIFY(!shows(chart.bar(0, 0), ChartStyle::colour(0)));
    }

    // The tooltip over a bar or a line's point says its series, its category and its value with
    // the unit, money to the 分; away from them there is none.
    void tooltipsGiveTheExactFigure()
    {
        ChartView view(QStringLiteral("每月收入与支出图"));
        view.resize(480, 320);
        view.setContent(balanceByMonth());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPointF firstBar = view.barRect(0, 0).center();
        QCOMPARE(view.figureAt(firstBar), QStringLiteral("收入 · 1月：12,000.50 元"));
        QCOMPARE(view.figureAt(view.barRect(1, 2).center()), QStringLiteral("支出 · 3月：-800.00 元"));
        const ChartDrawing chart(view.content(), QRectF(view.rect()));
        QCOMPARE(view.figureAt(chart.linePoint(0, 1) + QPointF(3, 2)), QStringLiteral("结余 · 2月：-2,500.00 元"));
        QCOMPARE(view.figureAt(QPointF(2, 2)), QString());

        QHelpEvent help(QEvent::ToolTip, firstBar.toPoint(), view.mapToGlobal(firstBar.toPoint()));
        QApplication::sendEvent(&view, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("收入 · 1月：12,000.50 元"));
        QToolTip::hideText();
    }

    // Shift+F10 and the menu key open the chart's menu over the chart; a screen reader finds the
    // menu and its items in the accessibility tree, and the chart offers to open it.
    void theMenuOpensByTheKeyboard_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("菜单键") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }

    void theMenuOpensByTheKeyboard()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QAccessible::setActive(true);
        ChartView view(QStringLiteral("每月收入与支出图"));
        view.resize(480, 320);
        view.setContent(balanceByMonth());
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        QStringList items;
        QString menuName;
        const bool opened = whileOpen([&] { QTest::keyClick(&view, Qt::Key(key), Qt::KeyboardModifiers(modifiers)); },
                                      [&](QWidget* shown) {
                                          QCOMPARE(shown, view.menu());
                                          QVERIFY(view.rect().contains(view.mapFromGlobal(shown->pos())));
                                          QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(shown);
                                          menuName = menu->text(QAccessible::Name);
                                          QCOMPARE(menu->role(), QAccessible::PopupMenu);
                                          // A reader reaches it from the chart.
                                          QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&view);
                                          QVERIFY(chart->indexOfChild(menu) >= 0);
                                          QCOMPARE(chart->child(chart->indexOfChild(menu)), menu);
                                          for (int i = 0; i < menu->childCount(); ++i)
                                              items << menu->child(i)->text(QAccessible::Name);
                                      });
        QVERIFY(opened);
        QCOMPARE(menuName, QStringLiteral("每月收入与支出图菜单"));
        QCOMPARE(items.size(), 3);
        QVERIFY2(items[0].startsWith(QStringLiteral("显示数据表")) && items[1].startsWith(QStringLiteral("另存图表"))
                     && items[2].startsWith(QStringLiteral("打印图表")),
                 qPrintable(items.join(u'|')));

        // What a reader tells of the chart, and its action that opens the same menu.
        QAccessibleInterface* chart = QAccessible::queryAccessibleInterface(&view);
        QCOMPARE(chart->role(), QAccessible::Chart);
        const QString description = chart->text(QAccessible::Description);
        for (const QString& told : {QStringLiteral("2026年每月收入与支出"), QStringLiteral("收入、支出、结余"),
                                    QStringLiteral("1月 至 3月"), QStringLiteral("元"), QStringLiteral("Ctrl+T")})
            QVERIFY2(description.contains(told), qPrintable(description));
        QAccessibleActionInterface* actions = chart->actionInterface();
        QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        QVERIFY(whileOpen(
            [&] {
                actions->doAction(QAccessibleActionInterface::showMenuAction());
                QTest::qWait(200);
            },
            [&](QWidget* shown) { QCOMPARE(shown, view.menu()); }));
    }

    // Ctrl+T on the chart shows its figures as a table, read cell by cell through the
    // accessibility tree, money to the 分 with the totals last; Ctrl+C copies the chosen rows
    // (all when none is chosen) as tab-separated text a spreadsheet takes as numbers.
    void theFiguresAreATable()
    {
        QAccessible::setActive(true);
        ChartView view(QStringLiteral("每月收入与支出图"));
        view.resize(480, 320);
        view.setContent(balanceByMonth());
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.setFocus();
        QStringList cells;
        QString all;
        QString chosen;
        const bool shown = whileOpen([&] { QTest::keyClick(&view, Qt::Key_T, Qt::ControlModifier); }, [&](QWidget* window) {
            auto* dialog = qobject_cast<ChartTableDialog*>(window);
            QVERIFY(dialog);
            QCOMPARE(window->focusWidget(), dialog->table());
            cells = readCells(QAccessible::queryAccessibleInterface(window));
            QTest::keyClick(dialog->table(), Qt::Key_C, Qt::ControlModifier);
            all = QApplication::clipboard()->text();
            dialog->table()->selectRow(1);
            QTest::keyClick(dialog->table(), Qt::Key_Down, Qt::ShiftModifier);
            QTest::keyClick(dialog->table(), Qt::Key_C, Qt::ControlModifier);
            chosen = QApplication::clipboard()->text();
        });
        QVERIFY(shown);
        QCOMPARE(cells, (QStringList{"1月", "12,000.50", "1,000.00", "11,000.50", "2月", "0.00", "2,500.00", "-2,500.00",
                                     "3月", "1,200.00", "-800.00", "2,000.01", "合计", "13,200.50", "2,700.00", "10,500.51"}));
        const QString heading = QStringLiteral("月份\t收入（元）\t支出（元）\t结余（元）\n");
        QCOMPARE(all, heading + QStringLiteral("1月\t12000.50\t1000.00\t11000.50\n2月\t0.00\t2500.00\t-2500.00\n"
                                               "3月\t1200.00\t-800.00\t2000.01\n合计\t13200.50\t2700.00\t10500.51\n"));
        QCOMPARE(chosen, heading + QStringLiteral("2月\t0.00\t2500.00\t-2500.00\n3月\t1200.00\t-800.00\t2000.01\n"));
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
