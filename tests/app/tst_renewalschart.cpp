// SPDX-License-Identifier: GPL-2.0-or-later
// The reminders' chart: items due per week for the next twelve weeks, a segment per kind, what is
// overdue first; a click on a segment lists what it counts, 显示全部 goes back to the list; a kind
// keeps its colour when the list is narrowed to it.
#include "chartview.h"
#include "chinesefonts.h"
#include "data1.h"
#include "programfolder.h"
#include "renewalswindow.h"
#include "testfolder.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

QString iso(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

QStringList plates(const std::vector<Renewals::Item>& items)
{
    QStringList result;
    for (const Renewals::Item& item : items)
        result << item.plate;
    result.sort();
    return result;
}

} // namespace

class TestRenewalsChart : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TData1> m_data;
    std::unique_ptr<TRenewals> m_window;

    // The series of the chart named `what`, -1 when it has none.
    int seriesOf(const QString& what) const
    {
        const QVector<ChartSeries>& bars = m_window->DueChart->content().bars;
        for (int i = 0; i < bars.size(); ++i)
            if (bars[i].name == what)
                return i;
        return -1;
    }

private slots:
    void initTestCase()
    {
        ChineseFonts::install();
        m_folder = std::make_unique<TestFolder>();
        TestFolder& f = *m_folder;
        f.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费")});
        ProgramFolder::setPath(f.path());
        f.addVehicle(QStringLiteral("鲁A00001"), "1", {{"下次年审", iso(-2)}});
        f.addVehicle(QStringLiteral("鲁A00002"), "2", {{"下次年审", iso(0)}, {"下次营审", iso(6)}});
        f.addVehicle(QStringLiteral("鲁A00003"), "3", {{"下次年审", iso(3)}, {"下次投保", iso(7)}});
        f.addVehicle(QStringLiteral("鲁A00004"), "4", {{"下次二维", iso(50)}});
        f.addVehicle(QStringLiteral("鲁A00005"), "5", {{"下次年审", iso(83)}, {"下次营审", iso(84)}});
        f.addVehicle(QStringLiteral("鲁A00006"), "6", {{"下次年审", iso(-1)}, {"报停", true}});
        f.exec(QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别) values (?, ?, ?, 100, ?)"),
               {QStringLiteral("鲁A00004"), iso(-10), iso(20), QStringLiteral("规费")});
        m_data = std::make_unique<TData1>(f.dataLocation());
        m_window = std::make_unique<TRenewals>(*m_data);
        m_window->resize(860, 640);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        m_data.reset();
        m_folder.reset();
    }

    void init() { m_window->showAll(); }

    // Bar 0 is overdue, bar n the n-th week from today (today is in the first); past twelve
    // weeks and laid-up taxis count nowhere. The list itself keeps to the warning periods.
    void weeklyCounts_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QVector<int>>("bars"); // bar, count of each bar that counts any
        QTest::newRow("年审") << QStringLiteral("年审") << QVector<int>{0, 1, 1, 2, 12, 1};
        QTest::newRow("营审") << QStringLiteral("营审") << QVector<int>{1, 1};
        QTest::newRow("投保") << QStringLiteral("投保") << QVector<int>{2, 1};
        QTest::newRow("二级维护") << QStringLiteral("二级维护") << QVector<int>{8, 1};
        QTest::newRow("规费") << QStringLiteral("规费") << QVector<int>{3, 1};
    }

    void weeklyCounts()
    {
        QFETCH(QString, what);
        QFETCH(QVector<int>, bars);
        const ChartContent& content = m_window->DueChart->content();
        QCOMPARE(content.unit, QStringLiteral("项"));
        QCOMPARE(content.categories.size(), qsizetype(13));
        QCOMPARE(content.categories.first(), QStringLiteral("已过期"));
        const int series = seriesOf(what);
        QVERIFY(series >= 0);
        QVector<int> nonzero;
        for (int bar = 0; bar < content.categories.size(); ++bar)
            if (const int count = int(content.bars[series].values[bar]))
                nonzero << bar << count;
        QCOMPARE(nonzero, bars);
        QCOMPARE(plates(m_window->shownItems()),
                 (QStringList{"鲁A00001", "鲁A00002", "鲁A00002", "鲁A00003", "鲁A00003"}));
    }

    // A click on a segment lists its taxis and items, beyond the warning period too, as many as
    // the segment counts; 显示全部 brings the whole list back.
    void clickOnABarFiltersTheList_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("overdue 年审") << QStringLiteral("年审") << 0 << QStringList{"鲁A00001"};
        QTest::newRow("this week's 年审") << QStringLiteral("年审") << 1 << QStringList{"鲁A00002", "鲁A00003"};
        QTest::newRow("规费 in three weeks") << QStringLiteral("规费") << 3 << QStringList{"鲁A00004"};
        QTest::newRow("the twelfth week") << QStringLiteral("年审") << 12 << QStringList{"鲁A00005"};
    }

    void clickOnABarFiltersTheList()
    {
        QFETCH(QString, what);
        QFETCH(int, bar);
        QFETCH(QStringList, listed);
        ChartView* view = m_window->DueChart;
        const int series = seriesOf(what);
        QVERIFY(series >= 0);
        // The middle of the segment, where the user clicks.
        const QRectF segment = view->barRect(series, bar);
        QVERIFY(!segment.isEmpty());
        QTest::mouseClick(view, Qt::LeftButton, {}, segment.center().toPoint());
        QCOMPARE(plates(m_window->shownItems()), listed);
        QCOMPARE(int(m_window->shownItems().size()), int(view->content().bars[series].values[bar]));
        for (const Renewals::Item& item : m_window->shownItems())
            QCOMPARE(item.what, what);
        QVERIFY(m_window->BitBtn4->isEnabled());
        QTest::mouseClick(m_window->BitBtn4, Qt::LeftButton);
        QVERIFY(!m_window->BitBtn4->isEnabled());
        QCOMPARE(m_window->shownItems().size(), size_t(5));
    }

    // A week's bar counts the items due in it, as the list counts them: a taxi due for 年审 and
    // 营审 in the same week is two.
    void aBarCountsItems()
    {
        const ChartContent& content = m_window->DueChart->content();
        double firstWeek = 0;
        for (const ChartSeries& series : content.bars)
            firstWeek += series.values[1];
        QCOMPARE(firstWeek, 3.0); // 鲁A00002 年审 and 营审, 鲁A00003 年审
    }

    // The chart follows the chosen kind, each kind in the colour it has among all of them.
    void chartFollowsTheKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("投保") << QStringLiteral("投保") << QStringList{"鲁A00003"};
        QTest::newRow("规费") << QStringLiteral("规费") << QStringList{};
        QTest::newRow("营审") << QStringLiteral("营审") << QStringList{"鲁A00002"};
    }

    void chartFollowsTheKind()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, listed);
        const int colour = m_window->DueChart->content().barColour(seriesOf(kind));
        m_window->ComboBox1->setCurrentText(kind);
        const ChartContent& content = m_window->DueChart->content();
        QCOMPARE(content.bars.size(), qsizetype(1));
        QCOMPARE(content.bars.first().name, kind);
        QCOMPARE(content.barColour(0), colour);
        QCOMPARE(plates(m_window->shownItems()), listed);
        // Another kind first, then this one again: the same colour still.
        m_window->ComboBox1->setCurrentIndex(0);
        QCOMPARE(m_window->DueChart->content().barColour(seriesOf(kind)), colour);
    }
};

QTEST_MAIN(TestRenewalsChart)
#include "tst_renewalschart.moc"
