// SPDX-License-Identifier: GPL-2.0-or-later
#include "accessiblenames.h"
#include "shellfixture.h"
#include "windowtour.h"

#include "aboutbox.h"
#include "charttable.h"
#include "chartview.h"
#include "mainwindow.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include "programwindows.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QMenu>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

// The charts of `window` itself, not of the dialogs it owns.
QList<ChartView*> chartsOf(QWidget* window)
{
    QList<ChartView*> charts = window->findChildren<ChartView*>();
    // findChildren() also descends into dialogs parented to the window, but a chart inside one of
    // those reports the dialog as its window().
    charts.removeIf([window](ChartView* chart) { return chart->window() != window; });
    return charts;
}

} // namespace

// Every control carries a name for screen readers and for driving the program from outside.
class AccessibilityTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs these slots in the order declared and calls a _data slot before the test it
    // feeds.
    void initTestCase();
    void cleanupTestCase();
    void controlsHaveNames();
    void windowReadsWell_data();
    void windowReadsWell();
    void badNamesAreSeen_data();
    void badNamesAreSeen();
    void chartMenusAndTablesReadWell_data();
    void chartMenusAndTablesReadWell();

private:
    // The program started once, furnished, with its windows listed.
    void startProgram();

    // Created on first need and then shared by the tests that visit windows. Their data rows carry
    // indexes into m_windows, so the list must keep its order while they run.
    std::unique_ptr<Shell> m_shell;
    QList<WindowStop> m_windows;
};

void AccessibilityTest::initTestCase()
{
    // Qt otherwise waits for an assistive tool to switch accessibility on, and a test run may have
    // none.
    QAccessible::setActive(true);
}

void AccessibilityTest::cleanupTestCase()
{
    // The windows must go before the application does. The test object in main() outlives the
    // application made in runShellTests(), so leaving this to its destructor would destroy widgets
    // too late.
    m_shell.reset();
}

void AccessibilityTest::startProgram()
{
    // Two data slots call this, and either may come first when single tests are chosen on the
    // command line.
    if (m_shell)
        return;
    m_shell = std::make_unique<Shell>();
    furnish(*m_shell);
    m_shell->start();
    m_windows = programWindows(*m_shell);
}

void AccessibilityTest::windowReadsWell_data()
{
    startProgram();
    QTest::addColumn<int>("stop");
    for (int i = 0; i < m_windows.size(); ++i)
        QTest::newRow(qPrintable(m_windows[i].name)) << i;
}

void AccessibilityTest::windowReadsWell()
{
    QFETCH(int, stop);
    QStringList found;
    // The findings are judged after visit() has returned, since a failing QVERIFY2 inside the
    // lambda would leave only the lambda.
    visit(m_windows[stop], [&] { found = badlyNamed(m_windows[stop].window); });
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

// The walk itself: a combo box beside a label that does not name it, and two buttons that read
// alike, are reported.
void AccessibilityTest::badNamesAreSeen_data()
{
    QTest::addColumn<bool>("labelNamesBox");
    QTest::addColumn<QString>("secondButton");
    QTest::addColumn<QString>("secondButtonName");  // empty: its text
    QTest::addColumn<QString>("seen");
    // Each row plants one flaw and names a word its report must contain. Here the label is not
    // tied to the box, so the box has no name.
    QTest::newRow("未命名的下拉框") << false << QStringLiteral("取消") << QString() << QStringLiteral("无名");
    QTest::newRow("同名按钮") << true << QStringLiteral("OK") << QString() << QStringLiteral("同名");
    // Without the ampersand and the dots this reads as "OK", like the first button, although the
    // raw texts differ.
    QTest::newRow("读来相同的按钮") << true << QStringLiteral("O&K...") << QString() << QStringLiteral("同名");
    // The button's text is about closing, but its accessible name is that of the label beside the
    // combo box.
    QTest::newRow("由标签命名的按钮") << true << QStringLiteral("关  闭(&C)") << QStringLiteral("费别")
                                << QStringLiteral("读作标签“费别”");
}

void AccessibilityTest::badNamesAreSeen()
{
    QFETCH(bool, labelNamesBox);
    QFETCH(QString, secondButton);
    QFETCH(QString, secondButtonName);
    QFETCH(QString, seen);
    QDialog window;
    auto* layout = new QVBoxLayout(&window);
    auto* label = new QLabel(QStringLiteral("费别"), &window);
    auto* box = new QComboBox(&window);
    box->addItem(QStringLiteral("管理费"));
    // With buddy and name both set, the second button is the only flaw left in the row.
    if (labelNamesBox) {
        label->setBuddy(box);
        box->setAccessibleName(QStringLiteral("费别"));
    }
    layout->addWidget(label);
    layout->addWidget(box);
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &window));
    auto* second = new QPushButton(secondButton, &window);
    second->setAccessibleName(secondButtonName);
    layout->addWidget(second);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QStringList found = badlyNamed(&window);
    // Exactly one finding is expected, so a false report about a well-named control fails the test
    // as well.
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first().contains(seen), qPrintable(found.first()));
}

// Every chart of the windows, walked as a reader walks it: the chart names what it shows and has
// its menu among its children, named, with named items, which Shift+F10 opens; its table of
// figures (Ctrl+T) reads as well as a window does and holds a row per category and the totals.
void AccessibilityTest::chartMenusAndTablesReadWell_data()
{
    startProgram();
    QTest::addColumn<int>("stop");
    for (int i = 0; i < m_windows.size(); ++i)
        if (!chartsOf(m_windows[i].window).isEmpty())
            QTest::newRow(qPrintable(m_windows[i].name)) << i;
}

void AccessibilityTest::chartMenusAndTablesReadWell()
{
    QFETCH(int, stop);
    QStringList found;
    int charts = 0;
    QWidget* window = m_windows[stop].window;
    // The keys go to the chart in the window the clerk works in, which has the keyboard again
    // once a menu or dialog over it has closed.
    auto takeKeyboard = [window](ChartView* chart) {
        // When one of these waits fails, the macro records it and returns from this lambda only;
        // the walk over the charts goes on.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        chart->setFocus();
        QTRY_VERIFY(chart->hasFocus());
    };
    visit(m_windows[stop], [&] {
        for (ChartView* chart : chartsOf(window)) {
            // A hidden chart cannot take the keyboard. The count taken below proves that at least
            // one chart was walked.
            if (!chart->isVisible())
                continue;
            ++charts;
            const QString name = chart->accessibleName();
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(chart);
            if (!face->text(QAccessible::Description).contains(chart->content().title))
                found << QStringLiteral("%1：说明未讲图表所示").arg(name);
            QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(chart->menu());
            if (face->indexOfChild(menu) < 0 || menu->text(QAccessible::Name).isEmpty())
                found << QStringLiteral("%1：菜单不在图表之下或无名").arg(name);
            for (int i = 0; i < menu->childCount(); ++i)
                if (menu->child(i)->text(QAccessible::Name).isEmpty())
                    found << QStringLiteral("%1：菜单项无名").arg(name);

            takeKeyboard(chart);
            bool menuOpened = false;
            // Queued before the key press, because a menu running its own event loop holds
            // keyClick() until it closes. The timer then fires inside that loop, notes whether the
            // right menu is open, and closes whatever popup it finds so that the test can go on.
            QTimer::singleShot(0, [&] {
                menuOpened = QApplication::activePopupWidget() == chart->menu();
                if (QWidget* popup = QApplication::activePopupWidget())
                    popup->close();
            });
            QTest::keyClick(chart, Qt::Key_F10, Qt::ShiftModifier);
            if (!menuOpened)
                found << QStringLiteral("%1：Shift+F10 未打开菜单").arg(name);

            takeKeyboard(chart);
            // Copied before the dialog opens, to give the handler figures to compare the table
            // with.
            const ChartContent content = chart->content();
            // Planned before the key press, as the answerer must be ready when the dialog appears.
            // The parameter is the dialog that opened and hides the outer window of the same name.
            m_shell->answerer.handle([&](QWidget* window) {
                auto* dialog = qobject_cast<ChartTableDialog*>(window);
                if (!dialog) {
                    found << QStringLiteral("%1：Ctrl+T 打开的不是数据表").arg(name);
                    // Even a wrong dialog is closed, or it would stay open over the chart and
                    // block the rest of the walk.
                    window->close();
                    return;
                }
                found << badlyNamed(dialog);
                QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(dialog->table())->tableInterface();
                // Three categories make four rows, the extra one for the totals; an empty chart
                // has none.
                const int rows = content.isEmpty() ? 0 : int(content.categories.size()) + 1;
                // The first cell is read only once the row count matches and is above zero, so it
                // exists.
                if (!table || table->rowCount() != rows)
                    found << QStringLiteral("%1：数据表行数不对").arg(name);
                else if (rows > 0 && table->cellAt(0, 0)->text(QAccessible::Name) != content.categories.first())
                    found << QStringLiteral("%1：数据表读不出").arg(name);
                dialog->close();
            });
            QTest::keyClick(chart, Qt::Key_T, Qt::ControlModifier);
            // A handler still waiting means that no dialog came up to use it. The check is needed
            // because the handler's own findings would then be missing without notice.
            if (m_shell->answerer.pending() != 0)
                found << QStringLiteral("%1：Ctrl+T 未打开数据表").arg(name);
        }
    });
    QVERIFY(charts > 0);
    QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
}

void AccessibilityTest::controlsHaveNames()
{
    // A separate program that ends with this test. Shell sets the program folder for the whole
    // process, and this slot runs before the shared shell is created.
    Shell shell;
    shell.start();
    QList<QWidget*> widgets = shell.mainform()->findChildren<QWidget*>();
    widgets += shell.windows->AboutBox->findChildren<QWidget*>();
    QStringList unnamed;
    // Each widget was found beneath a window, so parentWidget() is not null here.
    for (QWidget* w : widgets) {
        // A spin box or combo box carries the name for the editor inside it.
        const bool inner = w->parentWidget()->inherits("QComboBox") || w->parentWidget()->inherits("QAbstractSpinBox")
                           || w->inherits("QComboBoxListView");
        // Only fields, lists and tables are checked here; buttons and labels pass by.
        const bool control = !inner && (qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
                             || qobject_cast<QTextEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w)
                             || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w));
        // A header is an item view too and would pass the test above, so it is left out by class
        // name.
        if (!control || w->inherits("QHeaderView"))
            continue;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(w);
        QVERIFY(face);
        if (face->text(QAccessible::Name).isEmpty())
            unnamed << QStringLiteral("%1 %2 in %3").arg(w->metaObject()->className(), w->objectName(),
                                                         w->window()->objectName());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral("; "))));
}

int main(int argc, char** argv)
{
    // Constructed before the application exists, so widgets have to wait for the test slots.
    AccessibilityTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_accessibility.moc"
