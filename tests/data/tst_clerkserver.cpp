// SPDX-License-Identifier: GPL-2.0-or-later
// The server itself enforces what each clerk's login may do, whatever program sends the statement:
// a 收费员 deletes no taxi and no payment and touches neither the layout nor the accounts, a
// 查询员 only reads; a wrong password and a disabled login are refused at the door.
#include "clerkaccounts.h"
#include "errors.h"
#include "serverconnection.h"
#include "serverdatabase.h"
#include "serverdump.h"
#include "sql.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Logins belong to the whole server: these names are this suite's alone.
const QString kClerk = QStringLiteral("srv_clerk");
const QString kViewer = QStringLiteral("srv_viewer");
const QString kAdmin = QStringLiteral("srv_admin");

// Runs `statement` over a connection of `login`'s own; the server's refusal, or empty.
QString refusal(const QString& url, const QString& login, const QString& password, const QString& statement)
{
    // Qt keeps connections by name for the whole process. A fresh name for each call keeps this
    // one from replacing another that is still in use.
    const QString name = QStringLiteral("as-") + QUuid::createUuid().toString(QUuid::Id128);
    QString refused;
    {
        // Opened outside the try, so a failed login leaves the function as an exception and is not
        // mistaken for a refused statement.
        QSqlDatabase db = Sql::openServerAs(url, name, login, password);
        try {
            Sql::exec(db, statement);
        } catch (const DatabaseError& e) {
            refused = e.text();
        }
        db.close();
    }
    // Comes after the inner block because Qt wants no QSqlDatabase handle left on a connection
    // that is being removed.
    QSqlDatabase::removeDatabase(name);
    return refused;
}

} // namespace

// Each test gets its own database with one taxi, one payment, one driver and three clerks.
// Statements then run over connections logged in as those clerks, so the answer comes from the
// server's own rights and not from checks in the program.
class ClerkServerTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<ServerDatabase> m_database;

private slots:
    void init()
    {
        // Must come before the database is built. When the test is skipped here m_database stays
        // null, and resetting it in cleanup() does nothing.
        SKIP_WITHOUT_SERVER();
        m_database = std::make_unique<ServerDatabase>();
        QSqlDatabase db = m_database->db();
        Sql::exec(db, "insert into 车辆 (车号) values ('粤A10001')");
        Sql::exec(db, "insert into 买费 (车号, 金额) values ('粤A10001', 100)");
        Sql::exec(db, "insert into 驾驶员 (车号, 驾驶员) values ('粤A10001', '王五')");
        // These passwords are repeated in the data rows below and in the choice by login further
        // down, so a change here has to be made there too.
        ClerkAccounts::add(db, {kAdmin, QStringLiteral("管理员"), ClerkRole::Admin, false}, "admin-pw");
        ClerkAccounts::add(db, {kClerk, QStringLiteral("张三"), ClerkRole::Clerk, false}, "clerk-pw");
        ClerkAccounts::add(db, {kViewer, QStringLiteral("王五"), ClerkRole::Viewer, false}, "viewer-pw");
    }
    void cleanup() { m_database.reset(); }

    // The day's copy is made by whoever is signed in on the backup PC, through pg_dump: it logs in
    // as that clerk, with the password only in a private file.
    void copyOfTheRegisterAsTheSignedInClerk_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::newRow("管理员") << kAdmin << "admin-pw";
        QTest::newRow("收费员") << kClerk << "clerk-pw";
        QTest::newRow("查询员") << kViewer << "viewer-pw";
    }
    void copyOfTheRegisterAsTheSignedInClerk()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QTemporaryDir folder;
        const QString target = folder.filePath(QStringLiteral("data-2024-01-02.dump"));
        // The signed-in login is kept by Sql for later connections, not passed to the dump, so it
        // has to be set before dump() is called.
        Sql::signInAs(login, password);
        // Signs out again when the test ends in any way, including an early return from QVERIFY or
        // an exception. Otherwise the next tests would still run as this clerk.
        const struct SignOut {
            ~SignOut() { Sql::signInAs({}, {}); }
        } signOut;
        ServerDump::dump(m_database->url(), target);
        // A target file alone proves little: the dump is read back, and its list of contents must
        // have more than ten entries.
        QVERIFY(ServerDump::contents(target).size() > 10);
        // The password file must be gone from the temporary folder once the dump is done.
        QCOMPARE(QDir(QDir::tempPath()).entryList({QStringLiteral("taxi-pgpass-*")}), QStringList());
    }

    // The rows come in pairs of what a role may and may not do. A 收费员 may add a payment but not
    // delete one, and may delete a driver but not a taxi, so the rights differ by table as well as
    // by action.
    void serverRefusesWhatTheRoleMayNotDo_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("refused");
        const QString clerk = kClerk, viewer = kViewer, admin = kAdmin;
        QTest::newRow("收费员 deletes a taxi") << clerk << "delete from 车辆" << true;
        QTest::newRow("收费员 deletes a payment") << clerk << "delete from 买费" << true;
        QTest::newRow("收费员 adds an account") << clerk << "insert into 操作员 (登录名, 角色) values ('x', '管理员')" << true;
        // Changing a table's layout is tied to owning it in PostgreSQL, not to a granted right.
        // The refusal therefore reads "must be owner" instead of "permission denied".
        QTest::newRow("收费员 changes the layout") << clerk << "alter table 车辆 add column x integer" << true;
        QTest::newRow("收费员 edits the company books") << clerk << "insert into 收入 (收入金额) values (1)" << true;
        QTest::newRow("收费员 books a payment") << clerk << "insert into 买费 (车号, 金额) values ('粤A10001', 50)" << false;
        QTest::newRow("收费员 edits a taxi") << clerk << "update 车辆 set 颜色 = '红'" << false;
        QTest::newRow("收费员 deletes a driver") << clerk << "delete from 驾驶员" << false;
        QTest::newRow("查询员 adds a taxi") << viewer << "insert into 车辆 (车号) values ('粤A20002')" << true;
        QTest::newRow("查询员 edits a payment") << viewer << "update 买费 set 金额 = 1" << true;
        QTest::newRow("查询员 reads") << viewer << "select count(*) from 买费" << false;
        QTest::newRow("管理员 deletes a taxi") << admin << "delete from 车辆" << false;
    }
    void serverRefusesWhatTheRoleMayNotDo()
    {
        QFETCH(QString, login);
        QFETCH(QString, statement);
        QFETCH(bool, refused);
        // Picks the password set in init() for the login; what is neither the clerk nor the viewer
        // is the administrator.
        const QString password = login == kClerk ? "clerk-pw" : login == kViewer ? "viewer-pw" : "admin-pw";
        const QString why = refusal(m_database->url(), login, password, statement);
        // refusal() returns an empty text when the statement went through, so "empty" and
        // "refused" must be opposites. A surprise refusal prints its reason.
        QVERIFY2(why.isEmpty() != refused, qPrintable(why));
        // The reason matters too: a broken constraint or a mistyped table would also give an
        // error. The wording depends on the server's language, hence the English and the Chinese
        // form.
        if (refused)
            QVERIFY2(why.contains("permission denied") || why.contains(QStringLiteral("权限不够")) || why.contains("must be owner"),
                     qPrintable(why));
    }

    void loginRefusedAtTheDoor_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("disable");
        QTest::addColumn<int>("outcome");  // 0 in, 1 wrong, 2 disabled
        QTest::newRow("right password") << "clerk-pw" << false << 0;
        // A real password, but another clerk's. It has to be refused all the same, since a
        // password counts only together with its own login.
        QTest::newRow("wrong password") << "viewer-pw" << false << 1;
        QTest::newRow("empty password") << "" << false << 1;
        // The password is right here, so the refusal can come from nothing but the disabled login,
        // and it must be reported as such and not as a wrong password.
        QTest::newRow("disabled login") << "clerk-pw" << true << 2;
    }
    void loginRefusedAtTheDoor()
    {
        QFETCH(QString, password);
        QFETCH(bool, disable);
        QFETCH(int, outcome);
        if (disable)
            ClerkAccounts::setDisabled(m_database->db(), kClerk, true);
        const QString name = QStringLiteral("door");
        int got = 0;
        try {
            // The returned handle is a temporary that is gone at the end of this statement, so no
            // copy of it is left when the connection is removed below.
            Sql::openServerAs(m_database->url(), name, kClerk, password).close();
        } catch (const Sql::LoginRefused& e) {
            // An exception of another kind is not caught and fails the test, so a server that
            // cannot be reached does not pass for a refused password.
            got = e.disabled() ? 2 : 1;
        }
        QSqlDatabase::removeDatabase(name);
        QCOMPARE(got, outcome);
        // The program's own check says the same.
        const ClerkAccounts::Check check = ClerkAccounts::checkLogin(m_database->url(), QSqlDatabase(), kClerk, password);
        // Maps the number from the data row to the program's own result: 0 to Ok, 1 to Wrong and 2
        // to Disabled.
        QCOMPARE(int(check), outcome == 0 ? int(ClerkAccounts::Check::Ok)
                                          : outcome == 1 ? int(ClerkAccounts::Check::Wrong) : int(ClerkAccounts::Check::Disabled));
    }

    // The register's owner is a login of the server too, but no clerk: an account of that name
    // would hand its password and rights to whoever resets it.
    void ownersLoginNotTakenOver()
    {
        QSqlDatabase db = m_database->db();
        // The test's connection runs as the owner, so the server itself is asked for the name
        // instead of assuming one.
        const QString owner = Sql::scalar(db, "select current_user").toString();
        QVERIFY_THROWS_EXCEPTION(AppError, ClerkAccounts::add(db, {owner, QStringLiteral("店主"), ClerkRole::Clerk, false}, "pw"));
        // After the error nothing may be left half done: no account row here, and no role
        // membership for the owner in the next check.
        QVERIFY(!ClerkAccounts::find(db, owner));
        QCOMPARE(Sql::scalar(db, "select count(*) from pg_auth_members m join pg_roles u on u.oid = m.member "
                                 "where u.rolname = current_user").toInt(), 0);
    }

    void roleReadFromTheServer_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("role");
        QTest::newRow("管理员") << kAdmin << "admin-pw" << int(ClerkRole::Admin);
        QTest::newRow("收费员") << kClerk << "clerk-pw" << int(ClerkRole::Clerk);
        QTest::newRow("查询员") << kViewer << "viewer-pw" << int(ClerkRole::Viewer);
    }
    // Logs in as the clerk and asks who that is over the same connection, so a viewer too must
    // have enough rights to read its own role.
    void roleReadFromTheServer()
    {
        QFETCH(QString, login);
        QFETCH(QString, password);
        QFETCH(int, role);
        const QString name = QStringLiteral("role");
        {
            // The inner block ends the life of this handle before removeDatabase() below is called
            // with its name.
            QSqlDatabase db = Sql::openServerAs(m_database->url(), name, login, password);
            const ClerkIdentity who = ClerkAccounts::identify(db, login);
            QCOMPARE(int(who.role), role);
            QVERIFY(who.accountsOn);
            QVERIFY(!who.fullName.isEmpty());
            // No password of ours lies in the register.
            QVERIFY(Sql::scalar(db, "select count(*) from 操作员 where 密码 is not null").toInt() == 0);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

QTEST_GUILESS_MAIN(ClerkServerTest)
#include "tst_clerkserver.moc"
