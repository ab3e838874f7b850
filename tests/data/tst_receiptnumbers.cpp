// SPDX-License-Identifier: GPL-2.0-or-later
// Receipt numbers and closed days as the register keeps them itself, on both stores: every
// payment numbered in its own transaction whatever path stored it, a number never given twice,
// a void that keeps the number and leaves every sum, and a closed day that no write changes.
#include "closeddays.h"
#include "data1.h"
#include "errors.h"
#include "receiptnumbers.h"
#include "serverconnection.h"
#include "serverdatabase.h"
#include "serverlayout.h"
#include "sql.h"
#include "testfolder.h"
#include "trail.h"

#include <QMutex>
#include <QScopeGuard>
#include <QSet>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

namespace {

// A payment as any path stores it: one plain insert in its own transaction.
qint64 pay(const QSqlDatabase& db, const QDate& day, double amount, const QString& plate = QStringLiteral("鲁A10001"))
{
    // Groups the insert with the numbering it sets off, so both are stored or neither is. The
    // rollback case further down relies on leaving such a block without commit().
    Transaction transaction(db);
    // The insert returns its own rowid, so the key is that of this row even while another
    // connection is inserting. The period counts both ends: 2027-01-04 plus 29 days ends on
    // 2027-02-02, which makes 30 days.
    const qint64 key = Sql::scalar(db,
                                   QStringLiteral("insert into 买费 (车号, 起计日, 止计日, 金额, 费别, 缴费日期)"
                                                  " values (?, ?, ?, ?, '管理费', ?) returning rowid"),
                                   {plate, day, day.addDays(29), amount, day})
                           .toLongLong();
    // Commits before the key is handed out. Callers go on to read the receipt, void the payment or
    // close its day as separate steps.
    transaction.commit();
    return key;
}

// Gives an empty string where the payment has no receipt, so a comparison with an expected number
// fails plainly instead of reading an empty optional.
QString numberOf(const QSqlDatabase& db, qint64 key)
{
    const auto receipt = ReceiptNumbers::ofPayment(db, key);
    return receipt ? receipt->number : QString();
}

// The alias passed to notVoided() must be the one the from clause gives 买费, here f. The coalesce
// makes the sum 0 instead of null when no payment is left.
double sumNotVoided(const QSqlDatabase& db)
{
    return Sql::scalar(db, QStringLiteral("select coalesce(sum(f.金额), 0) from 买费 f where ") + ReceiptNumbers::notVoided(QStringLiteral("f")))
        .toDouble();
}

} // namespace

// Qt Test calls init() and cleanup() around every test function and every data row, so each starts
// on a register of its own and its serials begin at 000001. The tests lean on this when they spell
// out full receipt numbers.
class TestReceiptNumbers : public QObject {
    Q_OBJECT
private:
    // Declared before m_data, so it is destroyed after it: the register must let go of the
    // folder's store before the folder goes.
    std::unique_ptr<TestFolder> m_folder;
    std::unique_ptr<TData1> m_data;
    // Fixed instead of today's date, because the expected receipt numbers and some SQL statements
    // below spell out 2027 and the days around this one.
    const QDate m_day{2027, 1, 4};

    // Refers into m_data, so the reference holds only until m_data is reset. A test that reopens
    // the register has to call this again.
    const QSqlDatabase& db() const { return m_data->ADOConnection1; }

private slots:
    void init()
    {
        // The identity is set before any connection is opened here, so the register opened below
        // already runs under this user and PC name.
        Sql::setSessionIdentity(QStringLiteral("admin"), QStringLiteral("前台电脑"));
        m_folder = std::make_unique<TestFolder>();
        // This is the plate that pay() uses by default and that the plain inserts below name.
        m_folder->addVehicle(QStringLiteral("鲁A10001"), QStringLiteral("1"));
        m_data = std::make_unique<TData1>(m_folder->dataLocation());
    }
    void cleanup()
    {
        // Same order as destruction: first the register with its connection, then the folder
        // holding its data.
        m_data.reset();
        m_folder.reset();
    }

    // Serials follow each other within the payment's year; a deleted payment's number is a gap,
    // never given again; the register's prefix goes in front of new numbers only.
    void numbersFollowEachOtherAndNeverComeBack()
    {
        const qint64 first = pay(db(), m_day, 100);
        const qint64 second = pay(db(), m_day, 200);
        // A payment of 2026 stored after two of 2027 still gets 000001, as each year has a count
        // of its own, chosen by the payment date and not by the order of storing.
        const qint64 lastYear = pay(db(), QDate(2026, 12, 31), 300);
        QCOMPARE(numberOf(db(), first), QStringLiteral("2027-000001"));
        QCOMPARE(numberOf(db(), second), QStringLiteral("2027-000002"));
        QCOMPARE(numberOf(db(), lastYear), QStringLiteral("2026-000001"));

        // Deletes the payment with the highest serial of the year on purpose. A number worked out
        // as the highest remaining plus one would be 000002 again; the next payment must get
        // 000003.
        Sql::exec(db(), QStringLiteral("delete from 买费 where rowid = ?"), {second});
        // The receipt goes with its payment, so the deleted key finds none.
        QVERIFY(!ReceiptNumbers::ofPayment(db(), second));
        const qint64 third = pay(db(), m_day, 400);
        QCOMPARE(numberOf(db(), third), QStringLiteral("2027-000003"));

        // The prefix is no part of the count: the serial runs on from 3 to 4 under SD, and to 5
        // once the prefix is emptied again. The first payment's number is read again in between to
        // show that stored numbers stay as they were given.
        ReceiptNumbers::setPrefix(db(), QStringLiteral("SD"));
        QCOMPARE(ReceiptNumbers::prefix(db()), QStringLiteral("SD"));
        QCOMPARE(numberOf(db(), pay(db(), m_day, 500)), QStringLiteral("SD2027-000004"));
        QCOMPARE(numberOf(db(), first), QStringLiteral("2027-000001"));
        ReceiptNumbers::setPrefix(db(), QString());
        QCOMPARE(numberOf(db(), pay(db(), m_day, 600)), QStringLiteral("2027-000005"));

        // A payment rolled back takes its number back with it: no gap.
        {
            // The block ends without commit(), which undoes the insert. The last number kept was
            // 000005, so the payment after the block must get 000006; a count that survived the
            // rollback would give 000007.
            Transaction transaction(db());
            Sql::exec(db(), QStringLiteral("insert into 买费 (车号, 金额, 缴费日期) values ('鲁A10001', 1, ?)"), {m_day});
        }
        QCOMPARE(numberOf(db(), pay(db(), m_day, 700)), QStringLiteral("2027-000006"));
    }

    // A void keeps the payment and its number, marked with who and why; every sum leaves it out;
    // the record of changes has it. It is refused without a reason, twice, and for a payment
    // booked before numbers.
    void aVoidKeepsTheNumberAndLeavesTheSums()
    {
        const qint64 kept = pay(db(), m_day, 100);
        const qint64 voided = pay(db(), m_day, 250.5);
        QCOMPARE(sumNotVoided(db()), 350.5);
        // A reason of blanks counts as none. The proper void that follows succeeds, so the refused
        // call must not have marked the payment already.
        QVERIFY_THROWS_EXCEPTION(AppError, ReceiptNumbers::voidPayment(db(), voided, QStringLiteral("  ")));
        ReceiptNumbers::voidPayment(db(), voided, QStringLiteral("金额收错"));

        // The optional is tested before its fields are read. The checks after it may then use the
        // receipt directly, since QVERIFY leaves the function when it fails.
        const auto receipt = ReceiptNumbers::ofPayment(db(), voided);
        QVERIFY(receipt && receipt->voided);
        QCOMPARE(receipt->number, QStringLiteral("2027-000002"));
        QCOMPARE(receipt->voidReason, QStringLiteral("金额收错"));
        QVERIFY(!receipt->voidedAt.isEmpty());
        QVERIFY(!ReceiptNumbers::ofPayment(db(), kept)->voided);
        // Both rows are still stored, so the sum falls from 350.5 to 100 through the notVoided()
        // condition and not because a payment was removed.
        QCOMPARE(Sql::scalar(db(), QStringLiteral("select count(*) from 买费")).toInt(), 2);
        QCOMPARE(sumNotVoided(db()), 100.0);
        // The entry is found by the payment's key and plate. Its old value carries the receipt
        // number and its new value the reason, joined here by a blank for one comparison.
        QCOMPARE(Sql::scalar(db(), QStringLiteral("select 旧值 || ' ' || 新值 from 操作记录 where 动作 = '作废' and 行号 = ? and 车号 = '鲁A10001'"),
                             {voided})
                     .toString(),
                 QStringLiteral("收据号=2027-000002 作废原因=金额收错"));

        // The reason given is a proper one, so the refusal can only come from the payment being
        // voided already.
        QVERIFY_THROWS_EXCEPTION(AppError, ReceiptNumbers::voidPayment(db(), voided, QStringLiteral("再来一次")));
        // A payment stored while Trail::Pause is in force gets no number, which stands in for one
        // booked before numbers existed. The transaction inside pay() is nested in this one, and
        // the pause is ended before the outer commit.
        Transaction transaction(db());
        Trail::Pause pause(db());
        const qint64 unnumbered = pay(db(), m_day, 5);
        pause.resume();
        transaction.commit();
        QVERIFY(!ReceiptNumbers::ofPayment(db(), unnumbered));
        // Here too the reason is valid; what is lacking is a receipt to mark.
        QVERIFY_THROWS_EXCEPTION(AppError, ReceiptNumbers::voidPayment(db(), unnumbered, QStringLiteral("无号")));
    }

    void aClosedDayRefusesEveryWrite_data()
    {
        // Every statement has exactly one placeholder, because the test binds the closed day and
        // nothing else. Each must also be able to succeed, as it is run once more after the day is
        // reopened.
        QTest::addColumn<QString>("statement");
        QTest::newRow("new payment dated that day") << "insert into 买费 (车号, 金额, 缴费日期) values ('鲁A10001', 9, ?)";
        QTest::newRow("amount changed") << "update 买费 set 金额 = 1 where 缴费日期 = ?";
        QTest::newRow("deleted") << "delete from 买费 where 缴费日期 = ?";
        QTest::newRow("moved out of it") << "update 买费 set 缴费日期 = '2027-01-05' where 缴费日期 = ?";
        // Finds its row by the amount 50, the payment the test books on the day after. Here the
        // closed day is the new date, not the old one.
        QTest::newRow("an open day's payment moved into it") << "update 买费 set 缴费日期 = ? where 金额 = 50";
        // Leaves out payments already voided, so the row it tries to add is for the payment of 100
        // and not a second one for the payment of 30.
        QTest::newRow("receipt voided behind the program")
            << "insert into 收据作废 (行号, 作废时间) select rowid, 'x' from 买费 where 缴费日期 = ?"
               " and rowid not in (select 行号 from 收据作废)";
        // Needs a void that exists before the day is closed; the test makes one on the payment of
        // 30.
        QTest::newRow("void undone behind the program")
            << "delete from 收据作废 where 行号 in (select rowid from 买费 where 缴费日期 = ?)";
    }
    // Whoever writes, paused records or not: the day stays as it was closed until it is reopened;
    // closing and reopening are recorded.
    void aClosedDayRefusesEveryWrite()
    {
        QFETCH(QString, statement);
        // All payments and the void have to be in place before the day is closed, since afterwards
        // the register refuses them.
        const qint64 key = pay(db(), m_day, 100);
        ReceiptNumbers::voidPayment(db(), pay(db(), m_day, 30), QStringLiteral("收错"));
        pay(db(), m_day.addDays(1), 50);
        ClosedDays::close(db(), m_day);
        // Closing a closed day again is accepted and changes nothing: the list of recorded changes
        // at the end expects a single 关账 entry.
        ClosedDays::close(db(), m_day);
        QVERIFY(ClosedDays::isClosed(db(), m_day));
        QVERIFY(!ClosedDays::isClosed(db(), m_day.addDays(1)));
        QCOMPARE(ClosedDays::lastClosed(db()), m_day);
        // Takes payments, receipts and voids together, so a refused statement that still altered
        // one of the three tables shows up in the comparison.
        const auto rows = [this] {
            return tableRows(db(), QStringLiteral("买费")) + tableRows(db(), QStringLiteral("收据")) + tableRows(db(), QStringLiteral("收据作废"));
        };
        const QStringList before = rows();

        QVERIFY_THROWS_EXCEPTION(DatabaseError, Sql::exec(db(), statement, {m_day}));
        {
            // Tries again with the records paused, since a pause also stops the numbering and must
            // not open the closed day with it. The transaction is never committed and so leaves
            // nothing behind.
            Transaction transaction(db());
            Trail::Pause pause(db());
            QVERIFY_THROWS_EXCEPTION(DatabaseError, Sql::exec(db(), statement, {m_day}));
        }
        // The payment of 100 is numbered and not voided, and the reason is given, so only the
        // closed day can refuse this. The program's own call reports an AppError, where plain SQL
        // gets a DatabaseError.
        QVERIFY_THROWS_EXCEPTION(AppError, ReceiptNumbers::voidPayment(db(), key, QStringLiteral("收错")));
        QCOMPARE(rows(), before);

        ClosedDays::reopen(db(), m_day);
        QVERIFY(!ClosedDays::isClosed(db(), m_day));
        // The same statement now goes through, which proves that the refusals above came from the
        // closed day and not from a mistake in the SQL.
        Sql::exec(db(), statement, {m_day});
        QStringList recorded;
        // Takes the new value where an entry has one and the old value otherwise, so that closing
        // and reopening can be read by one query. Ordering by rowid gives the order in which they
        // were recorded.
        QSqlQuery entries = Sql::exec(db(), QStringLiteral("select 动作, coalesce(新值, 旧值) from 操作记录 where 表名 = '关账' order by rowid"));
        while (entries.next())
            recorded << entries.value(0).toString() + u' ' + entries.value(1).toString();
        QCOMPARE(recorded, (QStringList{QStringLiteral("关账 日期=2027-01-04"), QStringLiteral("反关账 日期=2027-01-04")}));
    }

    // A register made before numbers and closed days gets their tables and triggers when opened.
    void anOlderRegisterGetsThemWhenOpened()
    {
        SKIP_ON_SERVER();
        // Closes the register before its tables are dropped, so that the next opening is a fresh
        // one that finds them missing.
        m_data.reset();
        for (const char* statement : {"drop table 收据", "drop table 收据作废", "drop table 收据计数", "drop table 收据前缀", "drop table 关账"})
            m_folder->exec(QString::fromUtf8(statement));
        m_data = std::make_unique<TData1>(m_folder->dataLocation());
        // The dropped tables included the count, so numbering starts at 000001 again. That a
        // number is given at all shows that the trigger is back along with the tables.
        QCOMPARE(numberOf(db(), pay(db(), m_day, 100)), QStringLiteral("2027-000001"));
        ClosedDays::close(db(), m_day);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, pay(db(), m_day, 1));
    }

    // Two PCs paying at once: every number given once, no gap, and each PC reads back the number
    // its own payment got.
    void twoPcsPayingAtOnceGetEveryNumberOnce()
    {
        if (!m_folder->onServer())
            QSKIP("two PCs share a register on the server");
        const QString url = m_folder->dataLocation();
        constexpr int kEach = 50;
        // One list for each thread, made before they start; each appends only to the list at its
        // own index. The failures are shared by both and therefore go through the mutex.
        QList<QStringList> seen(2);
        QStringList failures;
        QMutex failed;
        auto pc = [&](int index) {
            const QString name = QStringLiteral("pc-%1").arg(index);
            {
                // Opened inside the thread under a name of its own, because Qt allows a connection
                // to be used only in the thread that created it.
                const QSqlDatabase link = Sql::openServer(url, name);
                try {
                    for (int i = 0; i < kEach; ++i) {
                        // Reads the number back after the payment is committed, while the other
                        // thread goes on paying. A number looked up as the latest one instead of
                        // by key could be the other PC's.
                        const qint64 key = pay(link, m_day, 10 + i);
                        seen[index] << numberOf(link, key);
                    }
                } catch (const std::exception& e) {
                    // An exception must not leave the thread's function, as that would end the
                    // whole program. Its text is kept for the main thread, which reports it after
                    // both have finished.
                    const QMutexLocker lock(&failed);
                    failures << QString::fromUtf8(e.what());
                }
            }
            // The block above has ended, so link is gone: Qt wants no copy of a connection left
            // when its name is removed.
            QSqlDatabase::removeDatabase(name);
        };
        std::unique_ptr<QThread> a(QThread::create(pc, 0));
        std::unique_ptr<QThread> b(QThread::create(pc, 1));
        a->start();
        b->start();
        // Waits up to two minutes for each thread. The lists are read only after this, when nobody
        // writes to them any more.
        QVERIFY(a->wait(120000) && b->wait(120000));
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
        QSet<QString> numbers;
        for (const QStringList& list : seen)
            for (const QString& number : list)
                numbers.insert(number);
        // The set drops duplicates, so 100 entries mean that no number was given twice. The loop
        // then looks for each serial from 2027-000001 to 2027-000100, which leaves no room for a
        // gap.
        QCOMPARE(numbers.size(), 2 * kEach);
        for (int serial = 1; serial <= 2 * kEach; ++serial)
            QVERIFY(numbers.contains(QStringLiteral("2027-%1").arg(serial, 6, 10, QLatin1Char('0'))));
        // The join counts only receipts whose payment exists, so all 100 must belong to a stored
        // payment.
        QCOMPARE(Sql::scalar(db(), QStringLiteral("select count(*) from 收据 r join 买费 f on f.rowid = r.行号")).toInt(), 2 * kEach);
    }

    // The server itself refuses a clerk's own login what the program would refuse: a closed day's
    // payments, writing receipts or closed days, voiding.
    void theServerRefusesAClerksLogin()
    {
        if (!m_folder->onServer())
            QSKIP("logins are the server's");
        // Sets up the clerk role before the login is created as a member of it.
        const QSqlDatabase& owner = db();
        for (const QString& statement : ServerLayout::clerkRoleStatements())
            Sql::exec(owner, statement);
        // Roles belong to the whole PostgreSQL server and not to one database, so the name has to
        // differ between runs. The remainder of the milliseconds comes round again after 100,000
        // seconds, a little under 28 hours.
        const QString login = QStringLiteral("receipt_clerk_") + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
        Sql::exec(owner, QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'clerk-pw' IN ROLE taxi_clerk").arg(login));
        // Runs however the function is left, also when a check fails. DROP OWNED comes first,
        // because PostgreSQL refuses to drop a role that still holds privileges or objects.
        const auto dropLogin = qScopeGuard([&] {
            QSqlQuery(owner).exec(QStringLiteral("DROP OWNED BY %1").arg(login));
            QSqlQuery(owner).exec(QStringLiteral("DROP ROLE %1").arg(login));
        });
        // Takes 2027-000001, which is why the clerk's payment further down must get 2027-000002.
        const qint64 key = pay(owner, m_day, 100);
        ClosedDays::close(owner, m_day);
        {
            const QSqlDatabase clerk = Sql::openServerAs(m_folder->dataLocation(), QStringLiteral("clerk"), login, QStringLiteral("clerk-pw"));
            const QVariantList day{m_day};
            // Each statement takes the day as its single parameter; where the day does not matter,
            // as in the update of 收据, a condition merely uses it up. The insert into 关账 names the
            // following day, which is still open, so it cannot fail as a duplicate.
            for (const char* statement : {"insert into 买费 (车号, 金额, 缴费日期) values ('鲁A10001', 9, ?)",
                                          "update 买费 set 金额 = 1 where 缴费日期 = ?", "delete from 关账 where 日期 = ?",
                                          "insert into 关账 (日期) values (?::date + 1)",
                                          "insert into 收据作废 (行号, 作废时间) select rowid, 'x' from 买费 where 缴费日期 = ?",
                                          "update 收据 set 收据号 = 'x' where ? is not null",
                                          "insert into 收据计数 (年, 序号) values (extract(year from ?::date), 0)"})
                QVERIFY_THROWS_EXCEPTION(DatabaseError, Sql::exec(clerk, QString::fromUtf8(statement), day));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, Sql::exec(clerk, QStringLiteral("select taxi_void_receipt(?, '收错')"), {key}));
            // An open day takes the clerk's payment, numbered.
            QCOMPARE(numberOf(clerk, pay(clerk, m_day.addDays(1), 20)), QStringLiteral("2027-000002"));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("clerk"));
        // Checked through the owner's connection: after all the refused statements the day is
        // still closed and the payment not voided.
        QVERIFY(ClosedDays::isClosed(owner, m_day));
        QVERIFY(!ReceiptNumbers::ofPayment(owner, key)->voided);
    }
};

QTEST_GUILESS_MAIN(TestReceiptNumbers)
#include "tst_receiptnumbers.moc"
