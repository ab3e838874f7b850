// SPDX-License-Identifier: GPL-2.0-or-later
// The charts in the program as started, worked without a mouse: from the main menu to 当天交费车辆,
// Tab to a chart, Shift+F10 and the menu's letter to its table of figures, read cell by cell as a
// screen reader reads it and copied with Ctrl+C; and 到期提醒, whose status-bar summary, list and
// chart count the same items.
#include "shellfixture.h"

#include "chartview.h"
#include "charttable.h"
#include "feestatistics.h"
#include "mainwindow.h"
#include "officetools.h"
#include "renewalmarks.h"
#include "renewalswindow.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

const QString kFirst = QStringLiteral("粤A10001");
const QString kSecond = QStringLiteral("粤A20002");

QString iso(int daysFromToday)
{
    return QDate::currentDate().addDays(daysFromToday).toString(Qt::ISODate);
}

// Tab from the focused control of `window` until `target` has the focus, as a clerk does.
bool tabTo(QWidget* window, QWidget* target)
{
    for (int i = 0; i < 40 && window->focusWidget() != target; ++i)
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, Qt::Key_Tab);
    return window->focusWidget() == target;
}

// The table's cells as the accessibility tree gives them, a row each, cells joined by "|".
QStringList readTable(QTableWidget* table)
{
    QStringList rows;
    QAccessibleTableInterface* face = QAccessible::queryAccessibleInterface(table)->tableInterface();
    for (int row = 0; face && row < face->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < face->columnCount(); ++column)
            cells << face->cellAt(row, column)->text(QAccessible::Name);
        rows << cells.join(u'|');
    }
    return rows;
}

// What the keyboard does in a menu that opens on the next key: `letter` once it is up.
void pressInNextMenu(Qt::Key letter)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, letter] {
        if (QWidget* menu = QApplication::activePopupWidget()) {
            poll->deleteLater();
            poll->stop();
            QTest::keyClick(menu, letter);
        }
    });
    poll->start(10);
    QTimer::singleShot(5000, poll, [poll] { poll->deleteLater(); });
}

} // namespace

class ChartsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void feeFiguresByKeyboard();
    void renewalsCountTheSameItems();

private:
    std::unique_ptr<Shell> m_shell;
};

void ChartsTest::init()
{
    QAccessible::setActive(true);
    m_shell = std::make_unique<Shell>();
    TestFolder& folder = m_shell->folder;
    m_shell->writeStoreSettings({{"province", QStringLiteral("粤A")}});
    folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    folder.addVehicle(kFirst, QStringLiteral("1"), {{"下次年审", iso(-3)}, {"下次投保", iso(5)}});
    folder.addVehicle(kSecond, QStringLiteral("2"), {{"下次年审", iso(10)}});
}

void ChartsTest::cleanup()
{
    m_shell.reset();
}

// 当天交费车辆 opened by its menu letters; Tab reaches the chart of the fee kinds, Shift+F10 opens
// its menu and T its table: the day's figures to the 分 with thousands grouped, the refund as
// stored, the totals the day's sum; Ctrl+C copies them for a spreadsheet.
void ChartsTest::feeFiguresByKeyboard()
{
    const QString fee = QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期) values (?, ?, ?, ?, ?, ?)");
    const QDate today = QDate::currentDate();
    m_shell->folder.exec(fee, {kFirst, today, today.addMonths(1), 12000.5, QStringLiteral("规费"), today});
    m_shell->folder.exec(fee, {kSecond, today, today.addMonths(1), 350.0, QStringLiteral("管理费"), today});
    m_shell->folder.exec(fee, {kSecond, today, today.addMonths(1), -50.0, QStringLiteral("管理费"), today});
    m_shell->start();

    QStringList read;
    QString copied;
    QString description;
    m_shell->answerer.handle([&](QWidget* w) {
        auto* window = qobject_cast<Tftoday*>(w);
        QVERIFY2(window, "expected 当天交费车辆");
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(tabTo(window, window->KindChart));
        description = QAccessible::queryAccessibleInterface(window->KindChart)->text(QAccessible::Description);
        pressInNextMenu(Qt::Key_T);
        QTest::keyClick(window->KindChart, Qt::Key_F10, Qt::ShiftModifier); // through the menu and the table
        QTest::keyClick(window, Qt::Key_Escape);
    });
    m_shell->answerer.handle([&](QWidget* w) {
        auto* table = qobject_cast<ChartTableDialog*>(w);
        QVERIFY2(table, "expected the chart's table");
        QVERIFY(QTest::qWaitForWindowActive(table));
        read = readTable(table->table());
        QTest::keyClick(table->focusWidget(), Qt::Key_C, Qt::ControlModifier);
        copied = QApplication::clipboard()->text();
        QTest::keyClick(table->focusWidget(), Qt::Key_Escape);
    });
    QWidget* main = m_shell->mainform();
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_T);
    QTRY_COMPARE(m_shell->answerer.pending(), 0);
    QTRY_COMPARE(QApplication::activeModalWidget(), nullptr);

    QVERIFY2(description.contains(QStringLiteral("各收费项目合计")) && description.contains(QStringLiteral("规费 至 管理费")),
             qPrintable(description));
    QCOMPARE(read, (QStringList{"规费|12,000.50", "管理费|300.00", "合计|12,300.50"}));
    QCOMPARE(copied, QStringLiteral("费别\t本期（元）\n规费\t12000.50\n管理费\t300.00\n合计\t12300.50\n"));
}

// The status bar, the list of 到期提醒 and its chart count items alike: a taxi due for 年审 and
// for 投保 is two, overdue or not as the list marks them.
void ChartsTest::renewalsCountTheSameItems()
{
    m_shell->start();
    OfficeTools* office = m_shell->windows->office;
    QTRY_VERIFY_WITH_TIMEOUT(office->renewalsPanel->isVisible(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!office->watch->busy(), 10000);
    QCOMPARE(office->renewalsPanel->text(), QStringLiteral("到期提醒：1 项已过期，2 项30天内到期"));

    QString counted;
    int listed = -1;
    ChartContent chart;
    QStringList totals;
    m_shell->answerer.handle([&](QWidget* w) {
        auto* window = qobject_cast<TRenewals*>(w);
        QVERIFY2(window, "expected 到期提醒");
        QVERIFY(QTest::qWaitForWindowActive(window));
        counted = window->Label1->text();
        listed = window->DBGrid1->model()->rowCount();
        chart = window->DueChart->content();
        QVERIFY(tabTo(window, window->DueChart));
        QTest::keyClick(window->DueChart, Qt::Key_T, Qt::ControlModifier);
        QTest::keyClick(window, Qt::Key_Escape);
    });
    m_shell->answerer.handle([&](QWidget* w) {
        auto* table = qobject_cast<ChartTableDialog*>(w);
        QVERIFY2(table, "expected the chart's table");
        totals = readTable(table->table()).mid(13);
        table->close();
    });
    QTest::mouseClick(office->renewalsPanel, Qt::LeftButton);
    QTRY_COMPARE(m_shell->answerer.pending(), 0);

    QVERIFY2(counted.startsWith(QStringLiteral("共 3 项，其中 1 项已过期")), qPrintable(counted));
    QCOMPARE(listed, 3);
    QCOMPARE(chart.unit, QStringLiteral("项"));
    double charted = 0;
    for (const ChartSeries& series : chart.bars)
        charted += ChartContent::total(series);
    QCOMPARE(charted, 3.0);
    QCOMPARE(totals, QStringList{QStringLiteral("合计|2|1")}); // 年审, 投保
}

int main(int argc, char** argv)
{
    ChartsTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_charts.moc"
