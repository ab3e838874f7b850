// SPDX-License-Identifier: GPL-2.0-or-later
// The program worked with the keyboard alone, as a clerk without a mouse works it: from the main
// window a fee is booked and its receipt printed by accelerator letters, Tab, arrows and Enter.
#include "shellfixture.h"

#include "feepaymentwindow.h"
#include "mainwindow.h"
#include "pdftext.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kPlate = QStringLiteral("粤A10001");

// One step of what the clerk does: a key (with modifiers) or digits typed.
struct Step {
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString typed;
};

Step key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {k, modifiers, {}};
}

Step type(const QString& text)
{
    return {Qt::Key_unknown, Qt::NoModifier, text};
}

// Where the system sends a key: an open menu, else the focused control of the modal window on
// top, else the focused control.
QWidget* keyboardTarget()
{
    if (QWidget* menu = QApplication::activePopupWidget())
        return menu;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal->focusWidget() ? modal->focusWidget() : modal;
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

// Sends the steps to whatever has the keyboard: an open menu, else the focused control. A step
// that opens a modal window blocks until the window closes; the steps go on inside it (the
// answerer hands the window to run()) and stop there when it closes.
class KeyScript {
public:
    explicit KeyScript(QList<Step> steps) : m_steps(std::move(steps)) {}

    void run(QWidget* owner = nullptr)
    {
        if (owner) {
            owner->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(owner));
        }
        while (m_next < m_steps.size() && (!owner || owner->isVisible())) {
            const Step step = m_steps[m_next++];
            // The system gives the keyboard back to a window when the one above it closes.
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !modal->isActiveWindow()) {
                modal->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(modal));
            }
            QWidget* target = keyboardTarget();
            QVERIFY(target);
            if (step.typed.isEmpty())
                QTest::keyClick(target, step.key, step.modifiers);
            else
                QTest::keyClicks(target, step.typed);
            // A button's accelerator presses it visibly first and clicks a moment later.
            if (step.modifiers & Qt::AltModifier)
                QTest::qWait(250);
        }
    }
    bool done() const { return m_next == m_steps.size(); }

private:
    QList<Step> m_steps;
    qsizetype m_next = 0;
};

} // namespace

class KeyboardTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void payAndPrint_data();
    void payAndPrint();
    void dateBoxLeftByOneTab_data();
    void dateBoxLeftByOneTab();
    void menuLettersDiffer();

private:
    std::unique_ptr<Shell> m_shell;
    std::unique_ptr<QTemporaryDir> m_printed;
};

void KeyboardTest::init()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("nothing planned")));
    m_printed = std::make_unique<QTemporaryDir>();
    qputenv("TAXI_PRINT_TO_PDF", m_printed->path().toLocal8Bit());
    m_shell = std::make_unique<Shell>();
    m_shell->writeSettings({{"province", QStringLiteral("粤A")}, {"company", QStringLiteral("顺达出租汽车公司")}});
    m_shell->folder.writeListFile(QStringLiteral("mymc.txt"), {QStringLiteral("规费"), QStringLiteral("管理费")});
    m_shell->folder.addVehicle(kPlate, QStringLiteral("1"));
    m_shell->start();
    QWidget* main = m_shell->mainform();
    QVERIFY(QTest::qWaitForWindowExposed(main));
    main->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(main));
}

void KeyboardTest::cleanup()
{
    m_shell.reset();
    m_printed.reset();
}

void KeyboardTest::payAndPrint_data()
{
    QTest::addColumn<QList<Step>>("steps");
    QTest::addColumn<QStringList>("boxes");  // the message boxes on the way, in order
    const QString ask = QStringLiteral("必须先保存！现在保存吗？");
    const QString saved = QStringLiteral("该笔缴费已保存!");
    // 车辆管理(V) → 车辆缴费(F); plate digits; Tab to 费别, ↓ picks the first kind; Alt+A to 金额;
    // Alt+P prints, Enter (是) agrees to save first, Enter closes the confirmation. Esc then closes
    // the window.
    QTest::newRow("打印时保存") << QList<Step>{key(Qt::Key_V, Qt::AltModifier), key(Qt::Key_F), type("10001"),
                                          key(Qt::Key_Tab), key(Qt::Key_Down), key(Qt::Key_A, Qt::AltModifier),
                                          type("350"), key(Qt::Key_P, Qt::AltModifier), key(Qt::Key_Return),
                                          key(Qt::Key_Return), key(Qt::Key_Escape)}
                            << QStringList{ask, saved};
    // The short way, 14 keys: F2 opens 车辆缴费; plate digits; Tab, ↓; Alt+A; the amount; Ctrl+P books
    // and prints without asking; Enter closes the confirmation. Esc then closes the window.
    QTest::newRow("F2 与 Ctrl+P") << QList<Step>{key(Qt::Key_F2), type("10001"), key(Qt::Key_Tab), key(Qt::Key_Down),
                                              key(Qt::Key_A, Qt::AltModifier), type("350"),
                                              key(Qt::Key_P, Qt::ControlModifier), key(Qt::Key_Return),
                                              key(Qt::Key_Escape)}
                                << QStringList{saved};
    // Through both dates with one Tab each; Enter books (保存 is the default button), Enter closes
    // the confirmation, Alt+P prints and Esc (否) declines to save a second time.
    QTest::newRow("先保存后打印") << QList<Step>{key(Qt::Key_V, Qt::AltModifier), key(Qt::Key_F), type("10001"),
                                            key(Qt::Key_Tab), key(Qt::Key_Down), key(Qt::Key_Tab), key(Qt::Key_Tab),
                                            key(Qt::Key_Tab), type("350"), key(Qt::Key_Return), key(Qt::Key_Return),
                                            key(Qt::Key_P, Qt::AltModifier), key(Qt::Key_Escape), key(Qt::Key_Escape)}
                              << QStringList{saved, ask};
}

void KeyboardTest::payAndPrint()
{
    QFETCH(QList<Step>, steps);
    QFETCH(QStringList, boxes);
    KeyScript script(steps);
    // The fee window and each message box continue the script inside their own loop.
    for (int i = 0; i < 1 + boxes.size(); ++i)
        m_shell->answerer.handle([&script](QWidget* window) { script.run(window); });
    script.run();
    QVERIFY(script.done());
    QCOMPARE(m_shell->answerer.texts(), boxes);
    QCOMPARE(m_shell->answerer.pending(), 0);

    const QDate today = QDate::currentDate();
    QCOMPARE(m_shell->folder.scalar(QStringLiteral("select 费别 || '/' || cast(金额 as integer) || '/' || 起计日 || '/' || 止计日 from 买费 "
                                                   "where 车号 = ? and 缴费日期 = ?"),
                                    {kPlate, today})
                 .toString(),
             QStringLiteral("规费/350/%1/%2").arg(today.toString(Qt::ISODate), today.addDays(30).toString(Qt::ISODate)));
    const QStringList printed = QDir(m_printed->path()).entryList({QStringLiteral("*.pdf")});
    QCOMPARE(printed.size(), 1);
    const QString receipt = pdfText(QDir(m_printed->path()).filePath(printed.first()));
    for (const QString& expected : {kPlate, QStringLiteral("叁佰伍拾"), QStringLiteral("规费")})
        QVERIFY2(receipt.contains(expected), qPrintable(expected + QStringLiteral(" missing from:\n") + receipt));
}

void KeyboardTest::dateBoxLeftByOneTab_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("Tab") << QStringLiteral("startDate") << Qt::Key_Tab << QStringLiteral("endDate");
    QTest::newRow("Tab 离开止计日期") << QStringLiteral("endDate") << Qt::Key_Tab << QStringLiteral("amountEdit");
    QTest::newRow("Shift+Tab") << QStringLiteral("endDate") << Qt::Key_Backtab << QStringLiteral("startDate");
}

void KeyboardTest::dateBoxLeftByOneTab()
{
    QFETCH(QString, from);
    QFETCH(Qt::Key, key);
    QFETCH(QString, to);
    TForm7* form = m_shell->windows->Form7;
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto* date = form->findChild<QDateEdit*>(from);
    QVERIFY(date);
    date->setFocus(Qt::TabFocusReason);
    // The arrow keys still reach the other parts of the date.
    for (int i = 0; i < 40 && date->currentSectionIndex() == 0; ++i)
        QTest::keyClick(date, Qt::Key_Right);
    QVERIFY(date->currentSectionIndex() > 0);
    QTest::keyClick(date, key);
    QCOMPARE(form->focusWidget()->objectName(), to);
    form->hide();
}

// Alt and a letter reach every menu, and each letter in a menu leads to one item only.
void KeyboardTest::menuLettersDiffer()
{
    const auto letterOf = [](const QAction* action) {
        const QKeySequence key = QKeySequence::mnemonic(action->text());
        return key.isEmpty() ? QString() : key.toString();
    };
    QStringList menus;
    for (QAction* top : m_shell->mainform()->findChild<QMenuBar*>()->actions()) {
        QVERIFY2(!letterOf(top).isEmpty(), qPrintable(top->text()));
        menus << letterOf(top);
        QStringList items;
        for (QAction* item : top->menu()->actions())
            if (!letterOf(item).isEmpty())
                items << letterOf(item);
        QCOMPARE(QSet<QString>(items.begin(), items.end()).size(), items.size());
    }
    QCOMPARE(QSet<QString>(menus.begin(), menus.end()).size(), menus.size());
}

int main(int argc, char** argv)
{
    KeyboardTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_keyboard.moc"
