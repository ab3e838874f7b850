// SPDX-License-Identifier: GPL-2.0-or-later
// Clerks by name, as the program starts and is worked: accounts turned on from the program's
// password, the login with 操作员 and 密码 (a miss waits longer each time, a disabled clerk is told
// so), the own password changed after the current one, an administrator's reset, what each role
// may use in the real windows, and 注销 / 切换操作员 changing the clerk in the same run. Runs on
// data.vhx and, as tst_clerks_server, on the server.
#include "shellfixture.h"

#include "changepassworddialog.h"
#include "clerkaccounts.h"
#include "clerksdialog.h"
#include "companybooks.h"
#include "data1.h"
#include "datagrid.h"
#include "datasetmodel.h"
#include "datafilecheck.h"
#include "errors.h"
#include "logindialog.h"
#include "mainwindow.h"
#include "navigator.h"
#include "passworddigest.h"
#include "serverconnection.h"
#include "sql.h"
#include "vehiclewindow.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <mutex>
#include <thread>

namespace {

// This one password serves three uses: its digest goes into the settings the program starts with,
// it is typed to turn accounts on, and from then on it is the password of the account admin.
const QString kProgramPassword = QStringLiteral("出租车8");

// Everything the program reads at its start is written here before the program runs, so a test
// builds its Fixture first, then adds accounts or rows, then starts the program.
struct Fixture {
    Fixture()
    {
        shell.writeStoreSettings({{"password", PasswordDigest::make(kProgramPassword)}, {"province", QStringLiteral("粤A")}});
        for (const char* list : {"model.txt", "mymc.txt", "ticket.txt"})
            shell.folder.writeListFile(QString::fromLatin1(list), {});
        // copyFromBeforeAccountsRestores counts on this being the one vehicle in the register.
        shell.folder.addVehicle(QStringLiteral("粤A10001"), QStringLiteral("1"));
        shell.folder.exec("insert into 买费 (车号, 起计日, 止计日, 金额, 费别) values ('粤A10001', '2024-01-01', '2024-01-31', 100, '规费')");
    }
    // The program's windows go first, then the test's own connection. The shell member outlives
    // this body, so its folder is still there while both are closed. The handle used for close()
    // is a temporary that is gone by the next statement, as QSqlDatabase::removeDatabase wants no
    // handle left in use.
    ~Fixture()
    {
        shell.windows.reset();
        if (QSqlDatabase::contains(kConnection)) {
            QSqlDatabase::database(kConnection).close();
            QSqlDatabase::removeDatabase(kConnection);
        }
    }

    // The test's own connection to the register, as the office's own login (never a clerk's).
    QSqlDatabase store()
    {
        // A connection already open under the name is handed out again, so a test may call store()
        // in each statement without opening the register anew. A test that has closed and removed
        // it gets a fresh one.
        if (QSqlDatabase::contains(kConnection))
            return QSqlDatabase::database(kConnection);
        return shell.folder.onServer() ? Sql::openServerAs(shell.folder.dataLocation(), kConnection, QString(), QString())
                                       : Sql::openExisting(shell.folder.dataFile(), kConnection);
    }
    // Accounts on, with an administrator, the clerk zhang, the viewer wang and the disabled li.
    void addAccounts()
    {
        // turnOn must come first: it creates the administrator admin with the program's password,
        // and the others are added to a register that already has accounts on. Tests therefore log
        // in as admin with kProgramPassword.
        ClerkAccounts::turnOn(store(), kProgramPassword);
        ClerkAccounts::add(store(), {"zhang", QStringLiteral("张三"), ClerkRole::Clerk, false}, "zhang-pw");
        ClerkAccounts::add(store(), {"wang", QStringLiteral("王五"), ClerkRole::Viewer, false}, "wang-pw");
        ClerkAccounts::add(store(), {"li", QStringLiteral("李四"), ClerkRole::Clerk, false}, "li-pw");
        ClerkAccounts::setDisabled(store(), "li", true);
    }
    // Asks the stored accounts directly, past any dialog, so a test can tell whether a password
    // change reached the register and not just the window.
    ClerkAccounts::Check check(const QString& login, const QString& password)
    {
        return ClerkAccounts::checkLogin(shell.folder.dataLocation(), store(), login, password);
    }
    // The windows are tested for null first because a login that ends the program may leave none
    // at all. Where they do exist after a refusal, the main window is closed, which is why its
    // visibility decides.
    bool loggedIn() const { return shell.windows && shell.mainform() && shell.mainform()->isVisible(); }

    // One fixed connection name means one Fixture at a time; the destructor frees the name for the
    // next test.
    static inline const QString kConnection = QStringLiteral("clerks-test");
    Shell shell;
};

// Starts the program; false when the login ended it (on the server before any window exists).
void startProgram(Fixture& f)
{
    // The exception is a normal outcome here, not a failure: the caller learns from loggedIn()
    // whether the program is running.
    try {
        f.shell.startUnanswered();
    } catch (const SilentStop&) {
        return;
    }
    QTest::qWait(50);  // a refused login closes the main window once it is up
}

void clickLater(QAbstractButton* button)
{
    QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
}

// 系统设置 → 注销 / 切换操作员 picked from the menu by its keys, Alt+S then Q, as the clerk picks
// it; the login comes once the menu has closed.
void changeClerk(Fixture& f)
{
    // The answers to the coming login have to be planned before this is called, because the wait
    // below ends once none is pending. A check that fails in here returns from this helper alone,
    // so callers test loggedIn() themselves afterwards.
    Tmainform* form = f.shell.mainform();
    QVERIFY(menuItem(form, QStringLiteral("系统设置"), QStringLiteral("注销 / 切换操作员"))->isEnabled());
    // Alt+S is a key press to the main window, so that window has to be active before the key is
    // sent.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    QTest::keyClick(form, Qt::Key_S, Qt::AltModifier);
    // The menu's popup is a widget of its own. Q goes to it and not to the main window, hence the
    // wait until it is up.
    QTRY_VERIFY(QApplication::activePopupWidget());
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Q);
    // The login appears only after the menu has closed, so the key press returns before it;
    // waiting for the planned answers to be used up is what shows that the login has been dealt
    // with.
    QTRY_COMPARE(f.shell.answerer.pending(), 0);
    QTest::qWait(50);  // a cancelled login closes the main window once it is up
}

} // namespace

// There is no shared state between tests and no init or cleanup: a test that needs the program
// builds its own Fixture, with its own register and windows. The two tests of the waiting time
// need no register and work on TPasswordDlg alone.
class ClerksTest : public QObject {
    Q_OBJECT
private slots:
    void turningOnTakesTheProgramPassword_data();
    void turningOnTakesTheProgramPassword();
    void passwordChangedInTheSameRunTurnsAccountsOn_data();
    void passwordChangedInTheSameRunTurnsAccountsOn();
    void loginOutcomes_data();
    void loginOutcomes();
    void waitGrowsWithEachMiss_data();
    void waitGrowsWithEachMiss();
    void loginWaitsAfterAMiss();
    void ownPasswordChangeAsksTheCurrentOne();
    void administratorResetsAClerksPassword();
    void lastTwoAdministratorsDisabledAtOnce();
    void rightsOfEachRole_data();
    void rightsOfEachRole();
    void changingClerkFollowsTheNewOne_data();
    void changingClerkFollowsTheNewOne();
    void cancelWhenChangingClerkEndsTheProgram();
    void changingClerkLeavesEditsAsClosingDoes_data();
    void changingClerkLeavesEditsAsClosingDoes();
    void copyFromBeforeAccountsRestores();
};

// The typed password and the age of the register are crossed, giving four rows. The expected
// result follows the password alone: a register without the table 操作员 must turn accounts on, or
// refuse, just as a new one does.
void ClerksTest::turningOnTakesTheProgramPassword_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("turnedOn");
    QTest::addColumn<bool>("older");  // a register made before accounts existed
    QTest::newRow("the program's password") << kProgramPassword << true << false;
    QTest::newRow("another password") << QStringLiteral("出租车") << false << false;
    QTest::newRow("register without 操作员") << kProgramPassword << true << true;
    QTest::newRow("register without 操作员, another password") << QStringLiteral("出租车") << false << true;
}

void ClerksTest::turningOnTakesTheProgramPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, turnedOn);
    QFETCH(bool, older);
    Fixture f;
    // Dropping the table has to happen before the start, so that the program meets the register as
    // an older one from the beginning.
    if (older)
        Sql::exec(f.store(), "drop table 操作员");
    f.shell.start(kProgramPassword);
    QVERIFY(f.loggedIn());
    // Without accounts the status bar has no label for a clerk at all, not an empty one.
    QVERIFY(!f.shell.mainform()->findChild<QLabel*>("ClerkPanel"));

    // The dialogs are answered in the order queued: the question whether to turn accounts on, the
    // program's password, a message, and the list of clerks if the password was right. They are
    // queued before the menu item is triggered because trigger() does not return until the dialogs
    // are done.
    f.shell.answerer.answer(QMessageBox::Yes).handle([typed](QWidget* w) {
        auto* input = qobject_cast<QInputDialog*>(w);
        QVERIFY2(input, "expected the program password's question");
        QCOMPARE(input->textEchoMode(), QLineEdit::Password);
        input->setTextValue(typed);
        input->accept();
    });
    // One OK serves both outcomes, as the refusal and the success are each told in a single
    // message.
    f.shell.answerer.answer(QMessageBox::Ok);
    QStringList listed;
    if (turnedOn)
        f.shell.answerer.handle([&listed](QWidget* w) {
            auto* clerks = qobject_cast<TClerks*>(w);
            QVERIFY2(clerks, "expected the list of clerks");
            // Column 0 holds the login and column 2 the role, so the new administrator's row is
            // collected as "admin/管理员". Reading the whole grid also shows that no second account
            // was made.
            for (int row = 0; row < clerks->Grid->rowCount(); ++row)
                listed << clerks->Grid->item(row, 0)->text() + "/" + clerks->Grid->item(row, 2)->text();
            clerks->CloseButton->click();
        });
    QAction* item = menuItem(f.shell.mainform(), QStringLiteral("系统设置"), QStringLiteral("操作员…"));
    QVERIFY(item && item->isEnabled());
    item->trigger();
    QCOMPARE(f.shell.answerer.pending(), 0);
    QCOMPARE(ClerkAccounts::accountsOn(f.store()), turnedOn);
    if (!turnedOn) {
        QCOMPARE(f.shell.answerer.texts().last(), QStringLiteral("密码不正确！"));
        // Refusing added no account: an older register stays one without accounts.
        const bool table = Sql::scalar(f.store(), f.shell.folder.onServer() ? "select to_regclass('操作员') is not null"
                                                                            : "select count(*) from sqlite_master where name = '操作员'")
                               .toBool();
        // The rows are counted only if the table exists; in an older register the query itself
        // would fail, and a missing table is just as good an answer as an empty one.
        QVERIFY(!table || Sql::scalar(f.store(), "select count(*) from 操作员").toInt() == 0);
        return;
    }
    QCOMPARE(listed, QStringList{QStringLiteral("admin/管理员")});
    // The clerk who turned accounts on goes on working as admin in the same run, with no new login
    // in between.
    QCOMPARE(f.shell.windows->Data1->clerk().login, QStringLiteral("admin"));
    QVERIFY(f.shell.mainform()->findChild<QLabel*>("ClerkPanel")->text().contains(QStringLiteral("管理员")));
    // The digest stays with data.vhx; a server keeps the password with its login.
    const QString stored = Sql::scalar(f.store(), "select 密码 from 操作员 where 登录名 = 'admin'").toString();
    QVERIFY2(f.shell.folder.onServer() ? stored.isEmpty() : stored.startsWith("$argon2id$"), qPrintable(stored));

    // From the next start on, the login asks for 操作员 and the same password.
    f.shell.windows.reset();
    f.shell.planClerkLogin("admin", kProgramPassword);
    startProgram(f);
    QVERIFY(f.loggedIn());
    QCOMPARE(f.shell.windows->Data1->clerk().role, ClerkRole::Admin);
}

// 修改密码, then 操作员… in the same run: the new password is the program's password at once, and
// the old one is refused; a program that had none is not asked to set one again.
void ClerksTest::passwordChangedInTheSameRunTurnsAccountsOn_data()
{
    QTest::addColumn<QString>("before");
    QTest::newRow("a password before") << kProgramPassword;
    QTest::newRow("none before") << QString();
}

void ClerksTest::passwordChangedInTheSameRunTurnsAccountsOn()
{
    QFETCH(QString, before);
    const QString changed = QStringLiteral("新密码9");
    Fixture f;
    // Settings are written again before the start so that the program begins with the password of
    // this row instead of the fixture's usual one.
    f.shell.writeStoreSettings({{"password", PasswordDigest::make(before)}});
    f.shell.start(before);
    QVERIFY(f.loggedIn());

    f.shell.answerer
        .handle([&](QWidget* w) {
            auto* d = qobject_cast<TchangPW*>(w);
            QVERIFY2(d, "expected 修改密码");
            // The new password goes into both fields and Return in the second confirms the dialog.
            // Edit0, which asks a named clerk for the current password, is left alone because
            // accounts are not on yet.
            typeText(d->Edit1, changed);
            typeText(d->Edit2, changed);
            QTest::keyClick(d->Edit2, Qt::Key_Return);
        })
        .answer(QMessageBox::Ok);
    menuItem(f.shell.mainform(), QStringLiteral("系统设置"), QStringLiteral("修改密码"))->trigger();
    QCOMPARE(f.shell.answerer.texts(), QStringList{QStringLiteral("密码修改成功！")});

    // The password as it was at the start is refused now, then the new one turns accounts on.
    for (const QString& typed : {before, changed}) {
        f.shell.answerer.clear();
        f.shell.answerer.answer(QMessageBox::Yes).handle([typed](QWidget* w) {
            auto* input = qobject_cast<QInputDialog*>(w);
            QVERIFY2(input, "expected the program password's question");
            typeText(input->findChild<QLineEdit*>(), typed);
            QTest::keyClick(input->findChild<QLineEdit*>(), Qt::Key_Return);
        });
        f.shell.answerer.answer(QMessageBox::Ok);
        if (typed == changed)
            f.shell.answerer.handle([](QWidget* w) {
                auto* clerks = qobject_cast<TClerks*>(w);
                QVERIFY2(clerks, "expected the list of clerks");
                clerks->CloseButton->click();
            });
        menuItem(f.shell.mainform(), QStringLiteral("系统设置"), QStringLiteral("操作员…"))->trigger();
        QCOMPARE(f.shell.answerer.pending(), 0);
        QCOMPARE(ClerkAccounts::accountsOn(f.store()), typed == changed);
        QCOMPARE(f.shell.answerer.texts().last(),
                 typed == changed ? QStringLiteral("操作员已启用。以后登录时请输入操作员“admin”和现在的程序密码。")
                                  : QStringLiteral("密码不正确！"));
    }
    // The account admin must have been made with the password as changed, not with the one the
    // program read at its start.
    QCOMPARE(f.check("admin", changed), ClerkAccounts::Check::Ok);
}

// Each row is one attempt against the accounts made by addAccounts. The message doubles as the
// expected outcome: where it is empty the login succeeds, otherwise the program has to show
// exactly these words and ask again.
void ClerksTest::loginOutcomes_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");  // empty: logged in
    QTest::newRow("right password") << "zhang" << "zhang-pw" << QString();
    // The row succeeds as the clerk zhang: the test later expects the login in small letters, as
    // it is stored and not as it was typed.
    QTest::newRow("login in capitals") << "ZHANG" << "zhang-pw" << QString();
    QTest::newRow("wrong password") << "zhang" << "wang-pw" << QStringLiteral("操作员或密码不正确！");
    // An unknown login gets the same words as a wrong password, so the message does not tell which
    // of the two was wrong. The password used here is a real one of another clerk.
    QTest::newRow("no such clerk") << "zhao" << "zhang-pw" << QStringLiteral("操作员或密码不正确！");
    // The password is the right one for li, so it is the disabling that stops the login, and the
    // message says so.
    QTest::newRow("disabled clerk") << "li" << "li-pw" << QStringLiteral("操作员“li”已停用，不能登录。请与管理员联系。");
}

void ClerksTest::loginOutcomes()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, message);
    Fixture f;
    f.addAccounts();
    f.shell.planClerkLogin(login, password);
    // Set only when a login dialog with its clerk field turns up again after the message, so a
    // program that ended right after the miss fails the check at the end.
    bool stillAsking = false;
    if (!message.isEmpty())
        // A miss does not end the program: the dialog asks again, and Cancel ends it.
        f.shell.answerer.answer(QMessageBox::Ok).handle([&stillAsking](QWidget* w) {
            auto* dialog = qobject_cast<TPasswordDlg*>(w);
            stillAsking = dialog && dialog->Clerk;
            if (dialog)
                dialog->CancelBtn->click();
        });
    startProgram(f);
    // Nothing pending means the message and the second login dialog did both appear; a program
    // that skipped one would leave its answer unused.
    QCOMPARE(f.shell.answerer.pending(), 0);
    QCOMPARE(f.loggedIn(), message.isEmpty());
    if (message.isEmpty()) {
        QCOMPARE(f.shell.windows->Data1->clerk().login, QStringLiteral("zhang"));
        QCOMPARE(f.shell.windows->Data1->clerk().role, ClerkRole::Clerk);
        QVERIFY(f.shell.mainform()->findChild<QLabel*>("ClerkPanel")->text().contains(QStringLiteral("张三")));
        // The login is also kept by Sql, apart from the data module, and the two have to name the
        // same clerk.
        QCOMPARE(Sql::sessionLogin(), QStringLiteral("zhang"));
        // On the server the register is read through the connection that took the password.
        if (f.shell.folder.onServer())
            QCOMPARE(Sql::scalar(f.shell.windows->Data1->ADOConnection1, "select session_user").toString(), QStringLiteral("zhang"));
        return;
    }
    // value(0) gives an empty string when no message was shown, so the comparison fails with a
    // readable result instead of reading past the end of the list.
    QCOMPARE(f.shell.answerer.texts().value(0), message);
    QVERIFY(stillAsking);
}

// The wait is 1 second after the first miss, doubles with each further one and stops at 30. Five
// misses give 1, 2, 4, 8, 16, so 16 seconds; a sixth would give 32 and is held to 30. The row with
// 40 misses checks that the limit still holds where plain doubling would have left the range of an
// int.
void ClerksTest::waitGrowsWithEachMiss_data()
{
    QTest::addColumn<int>("misses");
    QTest::addColumn<int>("seconds");
    // Spelling out std::pair once is enough to give the list its type; the other braces convert to
    // it.
    for (auto [misses, seconds] : {std::pair{0, 0}, {1, 1}, {2, 2}, {3, 4}, {5, 16}, {6, 30}, {40, 30}})
        QTest::addRow("%d misses", misses) << misses << seconds;
}

void ClerksTest::waitGrowsWithEachMiss()
{
    QFETCH(int, misses);
    QFETCH(int, seconds);
    // The rule can be asked without a dialog, so long waits are checked without anybody waiting.
    QCOMPARE(TPasswordDlg::waitAfterMisses(misses), seconds);
}

void ClerksTest::loginWaitsAfterAMiss()
{
    ModalAnswerer answerer;
    // Counts how often the dialog really asks for a verdict; this is what tells a key press that
    // was ignored from one that was tried and failed.
    int tries = 0;
    TPasswordDlg dialog([&tries](const QString&, const QString& password) {
        ++tries;
        return password == "right" ? TPasswordDlg::Verdict::Ok : TPasswordDlg::Verdict::Wrong;
    });
    // Both handlers and the OK between them are planned before exec(), which blocks until the
    // dialog closes. After the message the same dialog is still up and is handed to the second
    // handler.
    answerer.handle([](QWidget* w) {
        auto* d = qobject_cast<TPasswordDlg*>(w);
        typeText(d->Clerk, "zhang");
        typeText(d->Password, "wrong");
        d->OKBtn->click();
    });
    answerer.answer(QMessageBox::Ok).handle([&tries](QWidget* w) {
        auto* d = qobject_cast<TPasswordDlg*>(w);
        // Enter while waiting tries nothing.
        QVERIFY(!d->OKBtn->isEnabled());
        typeText(d->Password, "right");
        QTest::keyClick(d->Password, Qt::Key_Return);
        // Still 1, from the first handler: Return in the password field did not reach the verdict
        // although the right password was already typed.
        QCOMPARE(tries, 1);
        QVERIFY(!d->WaitLabel->text().isEmpty());
        // One miss costs one second, so 2.5 seconds leaves room for a slow machine while still
        // failing if the button stayed disabled much longer. The password typed during the wait is
        // still in its field, so the click alone makes the second try.
        QTRY_VERIFY_WITH_TIMEOUT(d->OKBtn->isEnabled(), 2500);
        d->OKBtn->click();
    });
    QCOMPARE(dialog.exec(), int(QDialog::Accepted));
    QCOMPARE(tries, 2);
}

void ClerksTest::ownPasswordChangeAsksTheCurrentOne()
{
    Fixture f;
    f.addAccounts();
    f.shell.planClerkLogin("zhang", "zhang-pw");
    startProgram(f);
    QVERIFY(f.loggedIn());
    TchangPW* dialog = f.shell.windows->changPW;
    // The current password given first is a valid one, but of the clerk wang. It has to be
    // refused, as the question is about the clerk who is logged in.
    f.shell.answerer.handle([](QWidget* w) {
        auto* d = qobject_cast<TchangPW*>(w);
        QVERIFY(d->Edit0->isVisible());
        typeText(d->Edit0, "wang-pw");
        typeText(d->Edit1, "new-pw");
        typeText(d->Edit2, "new-pw");
        d->BitBtn1->click();
    });
    // Only the current password is typed again. The new one in Edit1 and Edit2 must therefore have
    // survived the refusal, or the change would not go through.
    f.shell.answerer.answer(QMessageBox::Ok).handle([](QWidget* w) {
        auto* d = qobject_cast<TchangPW*>(w);
        QVERIFY2(d, "the dialog stays open after a wrong current password");
        d->Edit0->clear();
        typeText(d->Edit0, "zhang-pw");
        d->BitBtn1->click();
    });
    f.shell.answerer.answer(QMessageBox::Ok);
    dialog->exec();
    QCOMPARE(f.shell.answerer.texts(), (QStringList{QStringLiteral("原密码不正确！"), QStringLiteral("密码修改成功！")}));
    // Checked both ways: the new password opens the account and the old one no longer does.
    QCOMPARE(f.check("zhang", "new-pw"), ClerkAccounts::Check::Ok);
    QCOMPARE(f.check("zhang", "zhang-pw"), ClerkAccounts::Check::Wrong);
}

void ClerksTest::administratorResetsAClerksPassword()
{
    Fixture f;
    f.addAccounts();
    f.shell.planClerkLogin("admin", kProgramPassword);
    startProgram(f);
    QVERIFY(f.loggedIn());
    // ResetButton opens the form for the new password from within this handler, so the next two
    // answers are used before CloseButton is clicked. They are queued after this one for that
    // reason.
    f.shell.answerer.handle([](QWidget* w) {
        auto* clerks = qobject_cast<TClerks*>(w);
        QVERIFY(clerks);
        // The reset works on the grid's current row. The search by exact text finds the row
        // wherever it is sorted, and the form's login field then confirms that it is the clerk
        // meant.
        const QList<QTableWidgetItem*> found = clerks->Grid->findItems("zhang", Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        clerks->Grid->setCurrentItem(found[0]);
        clerks->ResetButton->click();
        clerks->CloseButton->click();
    });
    f.shell.answerer.handle([](QWidget* w) {
        auto* form = qobject_cast<TClerkForm*>(w);
        QVERIFY(form);
        QCOMPARE(form->LoginEdit->text(), QStringLiteral("zhang"));
        // The administrator types the new password twice and is not asked for the clerk's old one.
        typeText(form->PasswordEdit, "reset-pw");
        typeText(form->AgainEdit, "reset-pw");
        form->OKButton->click();
    });
    f.shell.answerer.answer(QMessageBox::Ok);
    f.shell.windows->clerks->showClerks();
    QCOMPARE(f.shell.answerer.pending(), 0);
    QCOMPARE(f.check("zhang", "reset-pw"), ClerkAccounts::Check::Ok);
    QCOMPARE(f.check("zhang", "zhang-pw"), ClerkAccounts::Check::Wrong);
}

// Two PCs disable the last two administrators at the same moment: both wait for a third that
// holds the accounts' table, then take their turns; the second finds itself about to disable the
// last one and is refused.
void ClerksTest::lastTwoAdministratorsDisabledAtOnce()
{
    Fixture f;
    f.addAccounts();
    // With zhao there are exactly two administrators, admin and zhao; the other accounts are
    // clerks or viewers and do not count towards the last one.
    ClerkAccounts::add(f.store(), {"zhao", QStringLiteral("赵六"), ClerkRole::Admin, false}, "zhao-pw");
    const bool server = f.shell.folder.onServer();
    const QString location = f.shell.folder.dataLocation();
    // A QSqlDatabase connection may be used only in the thread that opened it, so each simulated
    // PC opens its own under its own name.
    const auto connect = [&](const QString& name) {
        return server ? Sql::openServerAs(location, name, QString(), QString()) : Sql::openExisting(f.shell.folder.dataFile(), name);
    };
    // The third PC in the middle of its own change of the accounts.
    QSqlDatabase holder = connect("holder");
    // On SQLite, begin immediate takes the write lock at once, not at the first change. On the
    // server begin takes no lock on the table, so it is locked explicitly below.
    Sql::exec(holder, server ? "begin" : "begin immediate");
    if (server)
        Sql::exec(holder, "lock table 操作员 in exclusive mode");

    QStringList refused;
    std::mutex refusedLock;
    std::vector<std::thread> pcs;
    // The login is captured by value, since the loop moves on while the threads run. What is
    // captured by reference lives until they are joined.
    for (const char* login : {"admin", "zhao"})
        pcs.emplace_back([&, login] {
            const QString name = QStringLiteral("pc-") + QLatin1String(login);
            {
                // The inner block ends the handle before removeDatabase is called for its name,
                // which Qt requires. The refusal is caught inside the thread because an exception
                // leaving a thread's function would end the whole process.
                QSqlDatabase db = connect(name);
                try {
                    ClerkAccounts::setDisabled(db, QLatin1String(login), true);
                } catch (const AppError& e) {
                    std::lock_guard<std::mutex> lock(refusedLock);
                    refused << QLatin1String(login) + QLatin1Char(':') + e.text();
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
    // Both are on their way (on the server: waiting for the lock) before the third lets go.
    if (server)
        QTRY_COMPARE(Sql::scalar(f.store(), "select count(*) from pg_stat_activity where wait_event_type = 'Lock' "
                                            "and datname = current_database()").toInt(), 2);
    else
        QTest::qWait(500);
    // The holder changed nothing; the rollback just releases its lock and sets the two waiting PCs
    // going.
    Sql::exec(holder, "rollback");
    // After the joins no thread writes to the list any more, so it is read below without the
    // mutex.
    for (std::thread& pc : pcs)
        pc.join();
    // The handle is emptied first, because removeDatabase wants no handle to the connection left.
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase("holder");

    QCOMPARE(refused.size(), 1);
    QVERIFY2(refused[0].endsWith(QStringLiteral(":不能停用最后一个管理员。")), qPrintable(refused[0]));
    QCOMPARE(Sql::scalar(f.store(), "select count(*) from 操作员 where 角色 = '管理员' and not 停用").toInt(), 1);
    // Which PC comes second is left to chance, so the administrator who was kept is read from the
    // refusal: "admin:不能停用最后一个管理员。" gives admin. That account must still open with its own
    // password.
    const QString kept = refused[0].section(QLatin1Char(':'), 0, 0);
    QCOMPARE(f.check(kept, kept == "admin" ? kProgramPassword : QStringLiteral("zhao-pw")), ClerkAccounts::Check::Ok);
}

void ClerksTest::rightsOfEachRole_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("role");  // the letter of the expectations below
    QTest::newRow("no accounts") << QString() << kProgramPassword << "N";
    QTest::newRow("管理员") << "admin" << kProgramPassword << "A";
    QTest::newRow("收费员") << "zhang" << "zhang-pw" << "C";
    QTest::newRow("查询员") << "wang" << "wang-pw" << "V";
}

void ClerksTest::rightsOfEachRole()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(QString, role);
    Fixture f;
    // With accounts the login dialog asks for a clerk and a password; without them it asks for the
    // program's password alone, so a different answer is planned.
    if (!login.isEmpty()) {
        f.addAccounts();
        f.shell.planClerkLogin(login, password);
    } else
        f.shell.planLogin(password);
    startProgram(f);
    QVERIFY(f.loggedIn());
    ProgramWindows& w = *f.shell.windows;
    w.car->show();  // the vehicle window as the menu opens it
    Navigator* vehicles = w.car->findChild<Navigator*>("DBNavigator1");

    const QString admin = QStringLiteral("需要管理员权限");
    const QString clerk = QStringLiteral("需要收费员或管理员权限");
    // A viewer may not change the rows at all, let alone delete them.
    const QString deleting = role == "V" ? clerk : admin;
    // State and tooltip are given as functions so that they are read in the loop, after the login
    // has set the rights. The allowed roles are a string of letters: for "NAC" the viewer, V, must
    // find the item disabled, with the text in why as its tooltip. An empty tooltip function means
    // that no reason is checked.
    const struct {
        const char* what;
        std::function<bool()> enabled;
        std::function<QString()> tooltip;
        const char* allowed;  // the roles that may
        QString why;
    } cases[] = {
        {"操作员…", [&] { return menuItem(f.shell.mainform(), "系统设置", "操作员…")->isEnabled(); },
         [&] { return menuItem(f.shell.mainform(), "系统设置", "操作员…")->toolTip(); }, "NA", admin},
        {"选项", [&] { return menuItem(f.shell.mainform(), "系统设置", "选项...")->isEnabled(); },
         [&] { return menuItem(f.shell.mainform(), "系统设置", "选项...")->toolTip(); }, "NA", admin},
        {"车型列表", [&] { return menuItem(f.shell.mainform(), "系统设置", "车型列表")->isEnabled(); },
         [&] { return menuItem(f.shell.mainform(), "系统设置", "车型列表")->toolTip(); }, "NA", admin},
        {"从Excel导入", [&] { return menuItem(f.shell.mainform(), "车辆管理", "从Excel导入")->isEnabled(); },
         [&] { return menuItem(f.shell.mainform(), "车辆管理", "从Excel导入")->toolTip(); }, "NA", admin},
        {"车辆缴费", [&] { return menuItem(f.shell.mainform(), "车辆管理", "车辆缴费")->isEnabled(); },
         [&] { return menuItem(f.shell.mainform(), "车辆管理", "车辆缴费")->toolTip(); }, "NAC", clerk},
        {"更换车主", [&] { return menuItem(f.shell.mainform(), "车辆管理", "更换车主")->isEnabled(); },
         [&] { return menuItem(f.shell.mainform(), "车辆管理", "更换车主")->toolTip(); }, "NAC", clerk},
        {"到期查询", [&] { return menuItem(f.shell.mainform(), "车辆管理", "到期查询")->isEnabled(); }, {}, "NACV", {}},
        {"修改密码", [&] { return menuItem(f.shell.mainform(), "系统设置", "修改密码")->isEnabled(); }, {}, "NACV", {}},
        {"打印一览表", [&] { return menuItem(f.shell.mainform(), "打印", "打印一览表")->isEnabled(); }, {}, "NACV", {}},
        {"删除车辆", [&] { return vehicles->button(Navigator::Delete)->isEnabled(); },
         [&] { return vehicles->button(Navigator::Delete)->toolTip(); }, "NA", deleting},
        {"修改车辆", [&] { return vehicles->button(Navigator::Edit)->isEnabled(); },
         [&] { return vehicles->button(Navigator::Edit)->toolTip(); }, "NAC", clerk},
        {"报停/恢复", [&] { return w.car->findChild<QPushButton*>("LayUpButton")->isEnabled(); },
         [&] { return w.car->findChild<QPushButton*>("LayUpButton")->toolTip(); }, "NAC", clerk},
        {"删除缴费", [&] { return w.Data1->ADODataSet3->canDelete(); }, {}, "NA", {}},
        {"修改缴费", [&] { return w.Data1->ADODataSet3->canModify(); }, {}, "NAC", {}},
        {"驾驶员", [&] { return w.Data1->drivers->canDelete(); }, {}, "NAC", {}},
        {"公司账目", [&] { return w.Data1->ADODataSet2->canModify(); }, {}, "NA", {}},
        // Without accounts there is no other clerk to change to.
        {"注销 / 切换操作员", [&] { return menuItem(f.shell.mainform(), "系统设置", "注销 / 切换操作员")->isEnabled(); }, {},
         "ACV", {}},
    };
    for (const auto& c : cases) {
        const bool may = QByteArray(c.allowed).contains(role.toLatin1());
        QVERIFY2(c.enabled() == may, c.what);
        // An empty std::function counts as false, which skips the rows without a tooltip.
        if (!may && c.tooltip)
            QVERIFY2(c.tooltip() == c.why, qPrintable(QString::fromUtf8(c.what) + ": " + c.tooltip()));
    }
    w.car->hide();
    // Nothing here may have asked or warned: missing rights show in disabled items and their
    // tooltips, not in messages.
    QCOMPARE(f.shell.answerer.texts(), QStringList());
}

// One clerk logs out and another logs in, in the same run: the data module, the server's session,
// the status bar and the rights are the new clerk's, in both directions (more rights, fewer).
void ClerksTest::changingClerkFollowsTheNewOne_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstPassword");
    QTest::addColumn<QString>("next");
    QTest::addColumn<QString>("nextPassword");
    QTest::addColumn<QString>("shown");  // the status bar's clerk
    QTest::newRow("管理员 to 查询员") << "admin" << kProgramPassword << "wang" << "wang-pw" << QStringLiteral("操作员：王五（查询员）");
    QTest::newRow("查询员 to 管理员") << "wang" << "wang-pw" << "admin" << kProgramPassword
                                    << QStringLiteral("操作员：管理员（管理员）");
    // The same clerk logging in again is a change like any other and must leave the same rights
    // and one label.
    QTest::newRow("收费员 to 收费员") << "zhang" << "zhang-pw" << "zhang" << "zhang-pw" << QStringLiteral("操作员：张三（收费员）");
}

void ClerksTest::changingClerkFollowsTheNewOne()
{
    QFETCH(QString, first);
    QFETCH(QString, firstPassword);
    QFETCH(QString, next);
    QFETCH(QString, nextPassword);
    QFETCH(QString, shown);
    Fixture f;
    f.addAccounts();
    f.shell.planClerkLogin(first, firstPassword);
    startProgram(f);
    QVERIFY(f.loggedIn());

    // The second login is planned before the menu is used, because the dialog appears while
    // changeClerk is still waiting.
    f.shell.planClerkLogin(next, nextPassword);
    changeClerk(f);
    QVERIFY(f.loggedIn());
    // Taken only after the change, so that the checks below look at the windows the new clerk
    // works in.
    ProgramWindows& w = *f.shell.windows;
    QCOMPARE(w.Data1->clerk().login, next);
    QCOMPARE(Sql::sessionLogin(), next);
    if (f.shell.folder.onServer())
        QCOMPARE(Sql::scalar(w.Data1->ADOConnection1, "select session_user").toString(), next);
    // Counted as well as read: a label left over from the first clerk beside the new one would
    // otherwise go unnoticed.
    QCOMPARE(f.shell.mainform()->findChildren<QLabel*>("ClerkPanel").size(), 1);
    QCOMPARE(f.shell.mainform()->findChild<QLabel*>("ClerkPanel")->text(), shown);
    const ClerkRole role = w.Data1->clerk().role;
    QCOMPARE(menuItem(f.shell.mainform(), "系统设置", "操作员…")->isEnabled(), role == ClerkRole::Admin);
    QCOMPARE(menuItem(f.shell.mainform(), "车辆管理", "车辆缴费")->isEnabled(), role != ClerkRole::Viewer);
    QCOMPARE(w.Data1->ADODataSet1->canModify(), role != ClerkRole::Viewer);
    QCOMPARE(w.Data1->ADODataSet3->canDelete(), role == ClerkRole::Admin);
    // What the new clerk changes is recorded under the new clerk's name.
    if (role != ClerkRole::Viewer) {
        // A viewer may not modify the vehicles, so there is no change to record in that case. For
        // the others one edit is posted, and the newest entry in 操作记录 must carry the login, not
        // the clerk's full name.
        w.Data1->ADODataSet1->edit();
        w.Data1->ADODataSet1->setFieldValue(QStringLiteral("车主姓名"), QStringLiteral("赵六"));
        w.Data1->ADODataSet1->post();
        QCOMPARE(Sql::scalar(f.store(), "select 操作员 from 操作记录 order by rowid desc limit 1").toString(), next);
    }
    QCOMPARE(f.shell.answerer.texts(), QStringList());
}

// Cancel at the login after 注销 ends the program, as Cancel at the start does: no window of the
// program is left.
void ClerksTest::cancelWhenChangingClerkEndsTheProgram()
{
    Fixture f;
    f.addAccounts();
    f.shell.planClerkLogin("zhang", "zhang-pw");
    startProgram(f);
    QVERIFY(f.loggedIn());
    f.shell.answerer.handle([](QWidget* w) {
        auto* dialog = qobject_cast<TPasswordDlg*>(w);
        QVERIFY2(dialog && dialog->Clerk, "expected the login dialog with 操作员");
        dialog->CancelBtn->click();
    });
    changeClerk(f);
    QVERIFY(!f.loggedIn());
    // Qt also lists top-level widgets that exist but are hidden, so visibility is what counts; the
    // object's name in the message tells which window stayed open.
    for (QWidget* window : QApplication::topLevelWidgets())
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
    QCOMPARE(f.shell.answerer.texts(), QStringList());
}

// A company book's cell typed into, its editor still open, when the clerk leaves: 注销 stores it
// as 退出 does; when another PC changed the row meanwhile and the clerk keeps the typing, the
// clerk stays, typing and all.
void ClerksTest::changingClerkLeavesEditsAsClosingDoes_data()
{
    QTest::addColumn<bool>("changing");
    QTest::addColumn<bool>("otherPc");
    QTest::newRow("退出") << false << false;
    QTest::newRow("注销 / 切换操作员") << true << false;
    QTest::newRow("注销, the row changed by another PC") << true << true;
}

void ClerksTest::changingClerkLeavesEditsAsClosingDoes()
{
    QFETCH(bool, changing);
    QFETCH(bool, otherPc);
    Fixture f;
    // The row is in the book before the program starts, so the grid shows it as its first row.
    f.shell.folder.exec("insert into 收入 (日期, 收入金额, 项目) values ('2024-01-02', 100, '租金')");
    f.addAccounts();
    f.shell.planClerkLogin("admin", kProgramPassword);
    startProgram(f);
    QVERIFY(f.loggedIn());
    Tmainform* form = f.shell.mainform();
    form->PageControl1->setCurrentWidget(form->TabSheet2);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    DataGrid* grid = f.shell.windows->companyBooks->DBGrid1;
    int column = -1;
    // The column is looked up by its field, so the test does not depend on the order of the
    // columns. It stays -1, and fails the next check, if the book has no such field.
    for (int c = 0; c < grid->tableModel()->columnCount(); ++c)
        if (grid->tableModel()->columns()[c].field == u"项目")
            column = c;
    QVERIFY(column >= 0);
    const QModelIndex cell = grid->tableModel()->index(0, column);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
    QTest::keyClick(grid, Qt::Key_F2);
    // An index widget on the cell shows that F2 really opened the editor; without it the typing
    // below would go elsewhere.
    QVERIFY(grid->indexWidget(cell));
    // Selecting the old text makes the typing replace 租金 instead of adding to it. Nothing confirms
    // the cell afterwards: the editor is still open when the clerk leaves.
    QTest::keyClick(form->focusWidget(), Qt::Key_A, Qt::ControlModifier);
    typeText(form->focusWidget(), QStringLiteral("房租"));

    if (otherPc) {
        // Written through the test's own connection while the editor is open, so the row in the
        // register no longer matches the one the program read.
        Sql::exec(f.store(), "update 收入 set 项目 = '水费'");
        f.shell.answerer.answer(QMessageBox::No);  // 否: keep the typing
        // No login is planned here: the program has to stop at the question about the changed row.
        // The short wait afterwards gives a window that was about to close the time to do so.
        menuItem(form, QStringLiteral("系统设置"), QStringLiteral("注销 / 切换操作员"))->trigger();
        QTRY_COMPARE(f.shell.answerer.pending(), 0);
        QTest::qWait(50);
        // The very same main window must remain, not a new one with the same clerk. The typed 房租
        // is then still in the program's data set while the register keeps the other PC's 水费.
        QCOMPARE(f.shell.mainform(), form);
        QVERIFY(f.loggedIn());
        QCOMPARE(f.shell.windows->Data1->clerk().login, QStringLiteral("admin"));
        QCOMPARE(f.shell.windows->Data1->ADODataSet2->fieldValue(QStringLiteral("项目")).toString(), QStringLiteral("房租"));
        QCOMPARE(Sql::scalar(f.store(), "select 项目 from 收入").toString(), QStringLiteral("水费"));
        QCOMPARE(f.shell.answerer.texts().size(), 1);
        return;
    }
    if (changing) {
        f.shell.planClerkLogin("zhang", "zhang-pw");
        changeClerk(f);
        QVERIFY(f.loggedIn());
    } else {
        menuItem(form, QStringLiteral("系统设置"), QStringLiteral("退出"))->trigger();
        // Destroying the windows completes the program's end before the register is read. Both
        // ways of leaving are then held to the same result: the typing is stored, and no question
        // was asked.
        f.shell.windows.reset();
    }
    QCOMPARE(Sql::scalar(f.store(), "select 项目 from 收入").toString(), QStringLiteral("房租"));
    QCOMPARE(f.shell.answerer.texts(), QStringList());
}

// A copy made before accounts existed passes the restore's check and comes back as a register
// without accounts.
void ClerksTest::copyFromBeforeAccountsRestores()
{
    // The check and the copy work on a data file, which is what this test is about; it does not
    // apply to a register on the server.
    SKIP_ON_SERVER();
    Fixture f;
    f.addAccounts();
    Sql::exec(f.store(), "drop table 操作员");
    // The test's own connection is closed and its name removed, so that it does not hold the file
    // open while it is checked and copied. The fixture's destructor allows for the name being
    // gone.
    f.store().close();
    QSqlDatabase::removeDatabase(Fixture::kConnection);
    // An empty string stands for a file without problems; a missing 操作员 table must not count as
    // one.
    QCOMPARE(DataFileCheck::problem(f.shell.folder.dataFile()), QString());
    const QString restored = f.shell.folder.file("restored.vhx");
    DataFileCheck::copyInto(f.shell.folder.dataFile(), restored);
    const QString name = QStringLiteral("restored");
    {
        // The handle lives in a block of its own so that it is gone when the connection is
        // removed. accountsOn must answer false for a register without the table, not fail on it.
        QSqlDatabase db = Sql::openExisting(restored, name);
        QVERIFY(!ClerkAccounts::accountsOn(db));
        QCOMPARE(Sql::scalar(db, "select count(*) from 车辆").toInt(), 1);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

int main(int argc, char** argv)
{
    ClerksTest tests;
    return runShellTests(tests, argc, argv);
}

#include "tst_clerks.moc"
