// SPDX-License-Identifier: GPL-2.0-or-later
// 日结 in the program as started: opened from the main menu with the keyboard, the cash typed and
// its difference shown, 关账 clicked by an administrator (asked first) and the status bar then
// saying today is closed while the register refuses today's payments, 反关账 undoing it; a clerk
// and a viewer find both buttons disabled. Runs on data.vhx and, as tst_dayclose_server, on the
// server.
#include "shellfixture.h"

#include "clerkaccounts.h"
#include "closeddays.h"
#include "dailyclosewindow.h"
#include "data1.h"
#include "errors.h"
#include "mainwindow.h"
#include "passworddigest.h"
#include "serverconnection.h"
#include "sql.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

const QString kProgramPassword = QStringLiteral("出租车8");
const QString kPlate = QStringLiteral("粤A10001");
const QString kConnection = QStringLiteral("dayclose-test");

struct Login {
    QString login; // empty: a register without accounts
    QString password;
};

// Starts the program with two of today's payments, logged in as `who`; accounts on for a login.
void start(Shell& shell, const Login& who)
{
    shell.writeStoreSettings({{"password", PasswordDigest::make(kProgramPassword)}, {"province", QStringLiteral("粤A")}});
    for (const char* list : {"model.txt", "mymc.txt", "ticket.txt"})
        shell.folder.writeListFile(QString::fromLatin1(list), {});
    shell.folder.addVehicle(kPlate, QStringLiteral("1"));
    for (const double amount : {100.0, 20.5})
        shell.folder.exec(QStringLiteral("insert into 买费 (车号, 金额, 费别, 缴费日期) values (?, ?, '规费', ?)"),
                          {kPlate, amount, QDate::currentDate()});
    if (!who.login.isEmpty()) {
        // As the office's own login, never a clerk's.
        const QSqlDatabase store = shell.folder.onServer()
                                       ? Sql::openServerAs(shell.folder.dataLocation(), kConnection, QString(), QString())
                                       : Sql::openExisting(shell.folder.dataFile(), kConnection);
        ClerkAccounts::turnOn(store, kProgramPassword);
        ClerkAccounts::add(store, {"zhang", QStringLiteral("张三"), ClerkRole::Clerk, false}, "zhang-pw");
        ClerkAccounts::add(store, {"wang", QStringLiteral("王五"), ClerkRole::Viewer, false}, "wang-pw");
        shell.planClerkLogin(who.login, who.password);
    } else
        shell.planLogin(who.password);
    shell.startUnanswered();
}

// Opens 车辆管理 → 日结… with Alt+V and the item's own letter; `inside` works the window, which
// Escape closes afterwards.
void openDailyClose(Shell& shell, std::function<void(TDailyClose*)> inside)
{
    shell.answerer.handle([inside = std::move(inside)](QWidget* window) {
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        inside(qobject_cast<TDailyClose*>(window));
        QTest::keyClick(window, Qt::Key_Escape);
    });
    QWidget* main = shell.mainform();
    main->activateWindow();
    QTRY_VERIFY(main->isActiveWindow());
    const QString item = menuItem(main, QStringLiteral("车辆管理"), QStringLiteral("日结…"))->text();
    const qsizetype amp = item.indexOf(u'&');
    QVERIFY2(amp >= 0, qPrintable(item));
    QTest::keyClick(main, Qt::Key_V, Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(item.at(amp + 1).toUpper().unicode()));
    QCOMPARE(shell.answerer.pending(), 0);
}

QLabel* dayClosedPanel(Shell& shell)
{
    return shell.mainform()->statusBar()->findChild<QLabel*>(QStringLiteral("DayClosedPanel"));
}

} // namespace

class DayCloseTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        m_shell.reset();
        if (QSqlDatabase::contains(kConnection)) {
            QSqlDatabase::database(kConnection).close();
            QSqlDatabase::removeDatabase(kConnection);
        }
    }

    void buttonsOfEachRole_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("mayClose");
        QTest::newRow("no accounts") << QString() << kProgramPassword << true;
        QTest::newRow("管理员") << "admin" << kProgramPassword << true;
        QTest::newRow("收费员") << "zhang" << "zhang-pw" << false;
        QTest::newRow("查询员") << "wang" << "wang-pw" << false;
    }
    void buttonsOfEachRole()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(bool, mayClose);
        m_shell = std::make_unique<Shell>();
        start(*m_shell, {login, password});
        QVERIFY(m_shell->mainform()->isVisible());
        openDailyClose(*m_shell, [&](TDailyClose* window) {
            QVERIFY(window);
            QCOMPARE(window->dayState->text(), u"未关账"_qs);
            QCOMPARE(window->closeDayButton->isEnabled(), mayClose);
            QVERIFY(!window->reopenDayButton->isEnabled());
            if (!mayClose) {
                QCOMPARE(window->closeDayButton->toolTip(), u"需要管理员权限"_qs);
                QCOMPARE(window->reopenDayButton->toolTip(), u"需要管理员权限"_qs);
                // The shortcut letter of a disabled button does nothing either.
                QTest::keyClick(window, Qt::Key_G, Qt::AltModifier);
                QTest::qWait(300);
            }
        });
        QVERIFY(!ClosedDays::isClosed(m_shell->windows->Data1->ADOConnection1, QDate::currentDate()));
        QVERIFY(!dayClosedPanel(*m_shell)->isVisible());
        QCOMPARE(m_shell->answerer.texts(), QStringList());
    }

    // The administrator types the cash, sees it even, clicks 关账 and says 是; the status bar says
    // today is closed and a payment of today is refused by the register; 反关账 undoes both.
    void administratorClosesAndReopensToday_data()
    {
        QTest::addColumn<QString>("login");
        QTest::newRow("no accounts") << QString();
        QTest::newRow("管理员") << "admin";
    }
    void administratorClosesAndReopensToday()
    {
        QFETCH(QString, login);
        m_shell = std::make_unique<Shell>();
        start(*m_shell, {login, kProgramPassword});
        QVERIFY(m_shell->mainform()->isVisible());
        QVERIFY(!dayClosedPanel(*m_shell)->isVisible());

        openDailyClose(*m_shell, [&](TDailyClose* window) {
            QTest::keyClick(window, Qt::Key_C, Qt::AltModifier);
            QCOMPARE(QApplication::focusWidget(), window->cashEdit);
            typeText(window->cashEdit, QStringLiteral("120.5"));
            QCOMPARE(window->difference->text(), u"差额：0.00"_qs);
            m_shell->answerer.answer(QMessageBox::Yes);
            QTest::mouseClick(window->closeDayButton, Qt::LeftButton);
            QCOMPARE(window->dayState->text(), u"已关账"_qs);
            QVERIFY(!window->closeDayButton->isEnabled());
            QVERIFY(window->reopenDayButton->isEnabled());
            QCOMPARE(window->cashEdit->text(), u"120.5"_qs);
        });
        QCOMPARE(m_shell->answerer.texts().value(0).section(u'\n', 0, 0),
                 u"关账 %1：当天共 2 笔缴费，合计 120.50 元。"_qs.arg(QDate::currentDate().toString(Qt::ISODate)));
        QTRY_VERIFY(dayClosedPanel(*m_shell)->isVisible());
        QCOMPARE(dayClosedPanel(*m_shell)->text(), u"今日已关账"_qs);
        const QSqlDatabase& db = m_shell->windows->Data1->ADOConnection1;
        const QString payToday = QStringLiteral("insert into 买费 (车号, 金额, 费别, 缴费日期) values (?, 1, '规费', ?)");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Sql::exec(db, payToday, {kPlate, QDate::currentDate()}));

        openDailyClose(*m_shell, [&](TDailyClose* window) {
            m_shell->answerer.answer(QMessageBox::Yes);
            QTest::mouseClick(window->reopenDayButton, Qt::LeftButton);
            QCOMPARE(window->dayState->text(), u"未关账"_qs);
        });
        QTRY_VERIFY(!dayClosedPanel(*m_shell)->isVisible());
        Sql::exec(db, payToday, {kPlate, QDate::currentDate()});
        QCOMPARE(m_shell->answerer.texts().size(), 2);
    }

private:
    std::unique_ptr<Shell> m_shell;
};

int main(int argc, char** argv)
{
    DayCloseTest tests;
    return runShellTests(tests, argc, argv);
}
#include "tst_dayclose.moc"
