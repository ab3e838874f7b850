// SPDX-License-Identifier: GPL-2.0-or-later
// The dataset: states and the edit buffer, sort and locate, master/detail, delete in a
// transaction, and another program holding the data file's lock.
#include "dataset.h"
#include "errors.h"
#include "serverconnection.h"
#include "serverdatabase.h"
#include "sql.h"
#include "testfolder.h"

#include <QDate>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <future>
#include <sqlite3.h>
#include <thread>

class TestDataset : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QSqlDatabase m_db;
    std::unique_ptr<ServerDatabase> m_server;

    QStringList column(Dataset& d, const QString& field)
    {
        QStringList out;
        for (int r = 0; r < d.recordCount(); ++r)
            out << d.value(r, d.fieldIndex(field)).toString();
        return out;
    }
    int count(const QString& table)
    {
        return Sql::scalar(m_db, QStringLiteral("select count(*) from ") + table).toInt();
    }
    // The same tables on a server database of its own, with the server's key column last.
    void createOnServer()
    {
        if (ServerDatabase::serverUrl().isEmpty())
            qFatal("TAXI_TEST_STORE=server, but TAXI_TEST_SERVER names no test server");
        m_server = std::make_unique<ServerDatabase>(false);
        m_db = m_server->db();
        Sql::exec(m_db, "create extension if not exists citext");
        Sql::exec(m_db, "create table master (k citext, n numeric, d date, b boolean not null default false, "
                        "rowid bigint generated always as identity primary key)");
        Sql::exec(m_db, "create table detail (k citext, x citext, rowid bigint generated always as identity primary key)");
    }
    QString filePath() const { return m_dir.filePath(QStringLiteral("t.db")); }
    // Another program's write lock on the file, as the engine's own shell takes it: until
    // release(), nobody else reads or writes.
    struct OtherProgramsLock {
        explicit OtherProgramsLock(const QString& path)
        {
            sqlite3_open_v2(QFile::encodeName(path).constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
            held = sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        ~OtherProgramsLock() { release(); }
        void release()
        {
            if (handle)
                sqlite3_close_v2(handle); // an open transaction is rolled back
            handle = nullptr;
        }
        sqlite3* handle = nullptr;
        bool held = false;
    };
    // Master and details wait a moment only, so that a held lock is told quickly.
    void shortWait() { Sql::exec(m_db, "PRAGMA busy_timeout = 200"); }
    static bool toldLocked(const std::function<void()>& action)
    {
        try {
            action();
        } catch (const DatabaseError& e) {
            return e.text().contains(QStringLiteral("正被另一个程序使用"));
        }
        return false;
    }

    void createFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("t.db"));
        QFile::remove(path);
        {
            QSqlDatabase create = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("create"));
            create.setDatabaseName(path);
            QVERIFY(create.open());
            create.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("create"));
        m_db = Sql::openExisting(path, QStringLiteral("t"));
        Sql::exec(m_db, "create table master (k TEXT COLLATE NOCASE, n REAL, d DATE, b BOOLEAN NOT NULL DEFAULT 0)");
        Sql::exec(m_db, "create table detail (k TEXT COLLATE NOCASE, x TEXT)");
    }

private slots:
    void init()
    {
        if (TestFolder::serverWanted())
            createOnServer();
        else
            createFile();
        Sql::exec(m_db, "insert into master values ('b2', 2, '2005-03-01', true), ('A1', 10, '2004-12-31', false), "
                        "('c3', 1, NULL, false)");
        Sql::exec(m_db, "insert into detail values ('A1', 'a-one'), ('b2', 'b-one'), ('B2', 'b-two')");
    }
    void cleanup()
    {
        m_db = QSqlDatabase();
        if (m_server) {
            m_server.reset();
            return;
        }
        QSqlDatabase::database(QStringLiteral("t"), false).close();
        QSqlDatabase::removeDatabase(QStringLiteral("t"));
    }

    void readsTypedValuesWithExactCount()
    {
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("SELECT *   FROM master"));
        d.open();
        QCOMPARE(d.recordCount(), 3);
        QCOMPARE(d.fieldNames(), (QStringList{"k", "n", "d", "b"}));
        QCOMPARE(d.fieldValue("d"), QVariant(QDate(2005, 3, 1)));
        QCOMPARE(d.fieldValue("b"), QVariant(true));
        QCOMPARE(d.fieldValue("n").typeId(), int(QMetaType::Double));
        d.moveTo(2);
        QVERIFY(d.fieldValue("d").isNull());
    }

    void editPostCancelAndRefusal()
    {
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        QVERIFY_THROWS_EXCEPTION(AppError, d.setFieldValue("k", "x")); // browse state refuses writes

        d.edit();
        d.setFieldValue("n", 7.5);
        d.setFieldValue("d", QStringLiteral("2006-1-2"));
        QCOMPARE(Sql::scalar(m_db, "select n from master where k = 'b2'").toDouble(), 2.0); // nothing stored yet
        d.post();
        QCOMPARE(d.state(), Dataset::State::Browse);
        QCOMPARE(Sql::scalar(m_db, "select n from master where k = 'b2'").toDouble(), 7.5);
        QCOMPARE(Sql::scalar(m_db, "select d from master where k = 'b2'").toString(), QStringLiteral("2006-01-02"));

        d.edit();
        d.setFieldValue("k", QStringLiteral("zz"));
        d.cancel();
        QCOMPARE(d.fieldValue("k").toString(), QStringLiteral("b2"));
        QCOMPARE(Sql::scalar(m_db, "select count(*) from master where k = 'zz'").toInt(), 0);

        d.edit();
        QVERIFY_THROWS_EXCEPTION(AppError, d.setFieldValue("d", QStringLiteral("not a date")));
        d.cancel();
    }

    void insertAppendAndMovingPosts()
    {
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        d.append();
        QCOMPARE(d.state(), Dataset::State::Insert);
        QCOMPARE(d.currentRow(), 3);
        d.setFieldValue("k", QStringLiteral("d4"));
        d.first(); // leaving the new row stores it
        QCOMPARE(count("master"), 4);
        QCOMPARE(Sql::scalar(m_db, "select b from master where k = 'd4'").toInt(), 0);

        d.insert();
        d.cancel();
        QCOMPARE(d.recordCount(), 4);
        QCOMPARE(count("master"), 4);

        // Moving away from an untouched new row drops it; from an untouched edit abandons it.
        d.moveTo(1);
        d.insert();
        d.moveTo(3);
        QCOMPARE(d.recordCount(), 4);
        QCOMPARE(d.currentRow(), 2);
        QCOMPARE(count("master"), 4);
        d.edit();
        QVERIFY(!d.isModified());
        d.first();
        QCOMPARE(d.state(), Dataset::State::Browse);
        d.edit();
        d.setFieldValue("k", d.fieldValue("k")); // an assignment counts as a change, as typed
        QVERIFY(d.isModified());
        d.checkBrowseMode();
        QCOMPARE(count("master"), 4);
    }

    void editErrorWhenRowIsGone()
    {
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        QStringList reported;
        d.onEditError = [&](Dataset&, const std::exception& e) { reported << errorText(e); };
        Sql::exec(m_db, "delete from master");
        QVERIFY_THROWS_EXCEPTION(DatabaseError, d.edit());
        QCOMPARE(reported.size(), 1);
        QCOMPARE(d.state(), Dataset::State::Browse);

        Dataset computed(QStringLiteral("q"));
        computed.setConnection(m_db);
        computed.setCommandText(QStringLiteral("select count(*) as c from detail"));
        computed.open();
        QVERIFY(!computed.canModify());
        QVERIFY_THROWS_EXCEPTION(DatabaseError, computed.edit());
        QCOMPARE(reported.size(), 1); // its own handler is not set
    }

    void sortAndLocate()
    {
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        d.moveTo(2);
        d.sort(QStringLiteral("k"));
        QCOMPARE(column(d, "k"), (QStringList{"A1", "b2", "c3"}));
        QCOMPARE(d.fieldValue("k").toString(), QStringLiteral("c3")); // still on the same record
        d.sort(QStringLiteral("n"), Qt::DescendingOrder);
        QCOMPARE(column(d, "k"), (QStringList{"A1", "b2", "c3"}));
        d.sort(QStringLiteral("n"));
        QCOMPARE(column(d, "k"), (QStringList{"c3", "b2", "A1"}));
        d.sort(QStringLiteral("d"));
        QCOMPARE(column(d, "k"), (QStringList{"c3", "A1", "b2"})); // empty dates first

        QVERIFY(d.locate(QStringLiteral("k"), QStringLiteral("B2")));
        QCOMPARE(d.fieldValue("k").toString(), QStringLiteral("b2"));
        QVERIFY(!d.locate(QStringLiteral("k"), QStringLiteral("nope")));
        QCOMPARE(d.fieldValue("k").toString(), QStringLiteral("b2"));
    }

    // Texts sort as QString::compare without letter case orders them, whatever their characters:
    // ASCII between the capitals and the small letters, Chinese, accented and other letters, one
    // text the start of another, a sign that folds to an ASCII letter.
    void textsSortWithoutLetterCase()
    {
        const QStringList texts{"b2", "B1", "a_", "A[", "鲁A12", "鲁a11", "鲁B1", "Äx", "äa", "\u212A1", "k2", "K",
                                "ab", "a", "A", "straße", "STRASSE", "Ωb", "ωa", "𝐀1", "𝐀0"};
        Sql::exec(m_db, "delete from detail");
        for (const QString& text : texts)
            Sql::exec(m_db, "insert into detail (k, x) values (?, ?)", {text, text});
        const auto sorted = [&](Qt::SortOrder order) {
            QStringList out = texts;
            std::stable_sort(out.begin(), out.end(), [order](const QString& a, const QString& b) {
                const int c = QString::compare(a, b, Qt::CaseInsensitive);
                return order == Qt::AscendingOrder ? c < 0 : c > 0;
            });
            return out;
        };
        Dataset d(QStringLiteral("d"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from detail"));
        d.open();
        d.sort(QStringLiteral("x"));
        QCOMPARE(column(d, "x"), sorted(Qt::AscendingOrder));
        d.sort(QStringLiteral("x"), Qt::DescendingOrder);
        QCOMPARE(column(d, "x"), sorted(Qt::DescendingOrder));
    }

    void walkingWithFirstNextEof()
    {
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        int seen = 0;
        for (d.first(); !d.eof(); d.next())
            ++seen;
        QCOMPARE(seen, 3);
        QCOMPARE(d.currentRow(), 2);

        Dataset empty(QStringLiteral("e"));
        empty.setConnection(m_db);
        empty.setCommandText(QStringLiteral("select * from master where k = 'none'"));
        empty.open();
        empty.first();
        QVERIFY(empty.eof());
        QCOMPARE(empty.currentRow(), -1);
    }

    void detailFollowsMaster()
    {
        Dataset m(QStringLiteral("m"));
        m.setConnection(m_db);
        m.setCommandText(QStringLiteral("select * from master"));
        Dataset d(QStringLiteral("d"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from detail"));
        d.setMaster(&m, QStringLiteral("k"), QStringLiteral("k"));
        m.open();
        d.open();
        QCOMPARE(column(d, "x"), (QStringList{"b-one", "b-two"})); // letter case ignored
        m.moveTo(1);
        QCOMPARE(column(d, "x"), (QStringList{"a-one"}));
        m.moveTo(2);
        QCOMPARE(d.recordCount(), 0);

        d.append();
        QCOMPARE(d.fieldValue("k").toString(), QStringLiteral("c3"));
        d.setFieldValue("x", QStringLiteral("c-one"));
        d.post();
        QCOMPARE(Sql::scalar(m_db, "select k from detail where x = 'c-one'").toString(), QStringLiteral("c3"));

        // A changed key in the master is followed after it is stored.
        m.moveTo(1);
        m.edit();
        m.setFieldValue("k", QStringLiteral("c3"));
        m.post();
        QCOMPARE(column(d, "x"), (QStringList{"c-one"}));
    }

    // A detail reads again whenever its rows may differ from the server's: the master moved to
    // another row, read its rows again or stored one. A master that only sorted its rows or told
    // of the same row again leaves the detail as it stands, current row included: across a
    // network each read is a round trip. Rows another program added show at the next real read.
    void detailReadsAgainOnlyWhenItsRowsMayHaveChanged_data()
    {
        QTest::addColumn<QString>("masterDoes");
        QTest::addColumn<bool>("readAgain");
        QTest::newRow("sorts") << "sort" << false;
        QTest::newRow("stays on its row") << "same row" << false;
        QTest::newRow("moves away and back") << "away and back" << true;
        QTest::newRow("reads its rows again") << "refresh" << true;
        QTest::newRow("stores its row") << "post" << true;
        QTest::newRow("closes and opens") << "reopen" << true;
    }
    void detailReadsAgainOnlyWhenItsRowsMayHaveChanged()
    {
        QFETCH(QString, masterDoes);
        QFETCH(bool, readAgain);
        Dataset m(QStringLiteral("m"));
        m.setConnection(m_db);
        m.setCommandText(QStringLiteral("select * from master"));
        Dataset d(QStringLiteral("d"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from detail"));
        d.setMaster(&m, QStringLiteral("k"), QStringLiteral("k"));
        m.open();
        d.open();
        d.moveTo(1);
        Sql::exec(m_db, "insert into detail values ('b2', 'b-three')");
        if (masterDoes == "sort") {
            m.sort(QStringLiteral("n"), Qt::DescendingOrder);
        } else if (masterDoes == "same row") {
            m.moveTo(m.currentRow());
        } else if (masterDoes == "away and back") {
            const int row = m.currentRow();
            m.moveTo(row + 1);
            m.moveTo(row);
        } else if (masterDoes == "refresh") {
            m.refresh();
        } else if (masterDoes == "post") {
            m.edit();
            m.setFieldValue("n", 3);
            m.post();
        } else {
            m.close();
            m.open();
        }
        QCOMPARE(m.fieldValue("k").toString(), QStringLiteral("b2"));
        const QStringList before{"b-one", "b-two"};
        QCOMPARE(column(d, "x"), readAgain ? before + QStringList{"b-three"} : before);
        QCOMPARE(d.currentRow(), readAgain ? 0 : 1);
    }

    // Every statement of the program waits a while for another program's lock: one let go
    // within the wait costs the clerk nothing.
    void lockLetGoWithinTheWaitIsWaitedFor()
    {
        SKIP_ON_SERVER();
        std::promise<void> locked;
        std::thread other([path = QFile::encodeName(filePath()), &locked] {
            sqlite3* handle = nullptr;
            sqlite3_open_v2(path.constData(), &handle, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(handle, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
            locked.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            sqlite3_close_v2(handle);
        });
        locked.get_future().wait();
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        d.edit();
        d.setFieldValue("n", 8);
        d.post();
        other.join();
        QCOMPARE(d.recordCount(), 3);
        QCOMPARE(Sql::scalar(m_db, "select n from master where k = 'b2'").toDouble(), 8.0);
    }

    // A lock held past the wait: the clerk reads that another program uses the file, and what
    // was typed stays in the buffer, to be stored once the other program lets go.
    void lockHeldPastTheWaitKeepsTheEdit()
    {
        SKIP_ON_SERVER();
        shortWait();
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        d.edit();
        d.setFieldValue("n", 9);
        OtherProgramsLock lock(filePath());
        QVERIFY(lock.held);
        QVERIFY(toldLocked([&] { d.post(); }));
        QVERIFY(d.isModified());
        QCOMPARE(d.fieldValue("n").toDouble(), 9.0);
        Dataset other(QStringLiteral("o"));
        other.setConnection(m_db);
        other.setCommandText(QStringLiteral("select * from detail"));
        QVERIFY(toldLocked([&] { other.open(); }));

        lock.release();
        d.post();
        QCOMPARE(Sql::scalar(m_db, "select n from master where k = 'b2'").toDouble(), 9.0);
    }

    // On the server a row or table another program holds is waited for as long as a locked
    // file, then told in the same words; the edit stays to be stored later.
    void lockHeldOnTheServerIsToldAfterTheWait()
    {
        if (!TestFolder::serverWanted())
            QSKIP("about the server's locks");
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        d.edit();
        d.setFieldValue("n", 9);
        {
            QSqlDatabase other = Sql::openServer(m_server->url(), QStringLiteral("other"));
            Sql::exec(other, "begin");
            Sql::exec(other, "lock table master in access exclusive mode");
            QVERIFY(toldLocked([&] { d.post(); }));
            QVERIFY(d.isModified());
            Sql::exec(other, "rollback");
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        d.post();
        QCOMPARE(Sql::scalar(m_db, "select n from master where k = 'b2'").toDouble(), 9.0);
    }

    // Details that cannot follow their master while another program holds the file: each is left
    // empty (never showing the previous vehicle's rows), the lock is told once, and catching up
    // after a quiet walk never ends the program from a destructor.
    void detailsThatCannotFollowAreLeftEmpty_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("moving the master") << "move";
        QTest::newRow("enabling the controls") << "enable";
        QTest::newRow("end of a quiet walk") << "scope";
    }
    void detailsThatCannotFollowAreLeftEmpty()
    {
        SKIP_ON_SERVER();
        QFETCH(QString, how);
        shortWait();
        Dataset m(QStringLiteral("m"));
        m.setConnection(m_db);
        m.setCommandText(QStringLiteral("select * from master"));
        Dataset first(QStringLiteral("first"));
        Dataset second(QStringLiteral("second"));
        for (Dataset* d : {&first, &second}) {
            d->setConnection(m_db);
            d->setCommandText(QStringLiteral("select * from detail"));
            d->setMaster(&m, QStringLiteral("k"), QStringLiteral("k"));
        }
        m.open();
        first.open();
        second.open();
        QCOMPARE(column(second, "x"), (QStringList{"b-one", "b-two"}));
        QSignalSpy shown(&second, &Dataset::rowsReset);

        OtherProgramsLock lock(filePath());
        QVERIFY(lock.held);
        if (how == "move") {
            QVERIFY(toldLocked([&] { m.moveTo(1); }));
        } else if (how == "enable") {
            m.disableControls();
            m.moveTo(1);
            QCOMPARE(column(second, "x"), (QStringList{"b-one", "b-two"})); // not told yet
            QVERIFY(toldLocked([&] { m.enableControls(); }));
        } else {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("正被另一个程序使用")));
            ControlsDisabled quiet(m);
            m.moveTo(1);
        }
        for (Dataset* d : {&first, &second}) {
            QCOMPARE(d->recordCount(), 0);
            QVERIFY(d->isOpen());
            QCOMPARE(d->fieldNames(), (QStringList{"k", "x"}));
        }
        QCOMPARE(shown.count(), 1);

        // Once the other program lets go, the next move reads them again.
        lock.release();
        m.moveTo(0);
        m.moveTo(1);
        QCOMPARE(column(first, "x"), (QStringList{"a-one"}));
        QCOMPARE(column(second, "x"), (QStringList{"a-one"}));
    }

    void deleteRunsItsDependentsInOneTransaction()
    {
        Dataset m(QStringLiteral("m"));
        m.setConnection(m_db);
        m.setCommandText(QStringLiteral("select * from master"));
        m.open();
        m.deleteDependents = [this](Dataset& d) {
            Sql::exec(m_db, "delete from detail where k = ?", {d.fieldValue("k")});
            throw DatabaseError(QStringLiteral("不许删除")); // a later statement of the cascade failed
        };
        QVERIFY_THROWS_EXCEPTION(DatabaseError, m.remove());
        QCOMPARE(count("detail"), 3);
        QCOMPARE(count("master"), 3);

        m.deleteDependents = [this](Dataset& d) { Sql::exec(m_db, "delete from detail where k = ?", {d.fieldValue("k")}); };
        QSignalSpy removed(&m, &Dataset::rowRemoved);
        m.remove();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(count("detail"), 1);
        QCOMPARE(count("master"), 2);
        QCOMPARE(m.recordCount(), 2);
        QCOMPARE(m.fieldValue("k").toString(), QStringLiteral("A1"));
    }

    // The question before a delete is asked with nothing held: another connection writes while it
    // is open, and on the server the session has no transaction. A No leaves everything.
    void deleteAsksBeforeItsTransaction_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    void deleteAsksBeforeItsTransaction()
    {
        QFETCH(bool, yes);
        QSqlDatabase other = m_server ? Sql::openServer(m_server->url(), QStringLiteral("other"))
                                      : Sql::openExisting(filePath(), QStringLiteral("other"));
        Sql::exec(other, m_server ? "set lock_timeout = 200" : "PRAGMA busy_timeout = 200");
        const QVariant session = m_server ? Sql::scalar(m_db, "select pg_backend_pid()") : QVariant();
        Dataset m(QStringLiteral("m"));
        m.setConnection(m_db);
        m.setCommandText(QStringLiteral("select * from master"));
        m.open();
        QString otherWrite = QStringLiteral("not tried");
        QString sessionState;
        m.beforeDelete = [&](Dataset& d) {
            // As a check before the question reads the register.
            Sql::scalar(m_db, "select count(*) from detail where k = ?", {d.fieldValue("k")});
            try {
                Sql::exec(other, "insert into detail values ('z9', 'other PC')");
                otherWrite = QStringLiteral("stored");
            } catch (const DatabaseError& e) {
                otherWrite = e.text();
            }
            if (session.isValid())
                sessionState = Sql::scalar(other, "select state from pg_stat_activity where pid = ?", {session}).toString();
            if (!yes)
                throw SilentStop();
        };
        m.deleteDependents = [this](Dataset& d) { Sql::exec(m_db, "delete from detail where k = ?", {d.fieldValue("k")}); };
        if (yes)
            m.remove();
        else
            QVERIFY_THROWS_EXCEPTION(SilentStop, m.remove());
        QCOMPARE(otherWrite, QStringLiteral("stored"));
        if (session.isValid())
            QCOMPARE(sessionState, QStringLiteral("idle"));
        QCOMPARE(count("master"), yes ? 2 : 3);
        QCOMPARE(count("detail"), yes ? 2 : 4);
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // Another PC stores a row while it is edited here. The post is refused saying what that PC
    // stored; what was typed stays in the buffer, the untouched fields take the other PC's values,
    // and the next post stores the typed values over them. Stored again unchanged is no change.
    void postOverAnotherPCsChange_data()
    {
        QTest::addColumn<QString>("otherChange");
        QTest::addColumn<QString>("told");  // empty: stored without a word
        QTest::addColumn<QStringList>("stored"); // k, n of the row after the second post
        QTest::newRow("another field") << "update master set n = 5 where k = 'A1'" << QStringLiteral("n = 5")
                                       << QStringList{"A1x", "5"};
        QTest::newRow("the same field") << "update master set k = 'A1y', d = '2020-02-02' where k = 'A1'"
                                        << QStringLiteral("k = A1y，d = 2020-2-2") << QStringList{"A1x", "10"};
        // Told shortened.
        QTest::newRow("a long text and a yes")
            << "update master set k = '" + QString(40, QLatin1Char('x')) + "', b = true where k = 'A1'"
            << "k = " + QString(30, QLatin1Char('x')) + QStringLiteral("…，b = 是") << QStringList{"A1x", "10"};
        QTest::newRow("the same values again") << "update master set n = n where k = 'A1'" << QString()
                                               << QStringList{"A1x", "10"};
    }
    void postOverAnotherPCsChange()
    {
        QFETCH(QString, otherChange);
        QFETCH(QString, told);
        QFETCH(QStringList, stored);
        QSqlDatabase other = m_server ? Sql::openServer(m_server->url(), QStringLiteral("other"))
                                      : Sql::openExisting(filePath(), QStringLiteral("other"));
        Dataset m(QStringLiteral("m"));
        m.setConnection(m_db);
        m.setCommandText(QStringLiteral("select * from master"));
        m.open();
        QVERIFY(m.locate("k", "A1"));
        m.edit();
        m.setFieldValue("k", QStringLiteral("A1x"));
        Sql::exec(other, otherChange);
        const auto row = [&] {
            // The row A1 was: the second of the fixture on both stores.
            return QStringList{Sql::scalar(other, "select k from master where rowid = 2").toString(),
                               QString::number(Sql::scalar(other, "select n from master where rowid = 2").toDouble())};
        };
        const QStringList theirs = row();
        if (!told.isEmpty()) {
            try {
                m.post();
                QFAIL("stored over the other PC's change");
            } catch (const RowConflict& conflict) {
                QVERIFY(!conflict.deleted());
                QCOMPARE(conflict.text(), QStringLiteral("另一台电脑已修改了这条记录：%1。\n您的修改还没有保存，仍在编辑中。").arg(told));
            }
            QCOMPARE(m.state(), Dataset::State::Edit);
            QCOMPARE(m.fieldValue("k").toString(), QStringLiteral("A1x"));
            QCOMPARE(row(), theirs); // nothing of this PC's stored
        }
        m.post();
        QCOMPARE(m.state(), Dataset::State::Browse);
        QCOMPARE(row(), stored);
        QCOMPARE(count("master"), 3);
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // A row another PC deleted while it was edited here: what was typed stays, as a new row the
    // next post stores; or cancel takes the row away.
    void postOfARowAnotherPCDeleted_data()
    {
        QTest::addColumn<bool>("postAgain");
        QTest::newRow("stored as a new row") << true;
        QTest::newRow("cancelled") << false;
    }
    void postOfARowAnotherPCDeleted()
    {
        QFETCH(bool, postAgain);
        Dataset m(QStringLiteral("m"));
        m.setConnection(m_db);
        m.setCommandText(QStringLiteral("select * from master"));
        m.open();
        QVERIFY(m.locate("k", "A1"));
        m.edit();
        m.setFieldValue("n", 11);
        QString told;
        m.onEditError = [&](Dataset&, const std::exception& e) {
            QVERIFY(dynamic_cast<const RowConflict*>(&e) && static_cast<const RowConflict&>(e).deleted());
            told = errorText(e);
        };
        {
            QSqlDatabase other = m_server ? Sql::openServer(m_server->url(), QStringLiteral("other"))
                                          : Sql::openExisting(filePath(), QStringLiteral("other"));
            Sql::exec(other, "delete from master where k = 'A1'");
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QVERIFY_THROWS_EXCEPTION(SilentStop, m.post());
        QVERIFY2(told.startsWith(QStringLiteral("另一台电脑已删除了这条记录。")), qPrintable(told));
        QCOMPARE(m.state(), Dataset::State::Insert);
        QCOMPARE(m.fieldValue("n").toDouble(), 11.0);
        QCOMPARE(m.fieldValue("k").toString(), QStringLiteral("A1"));
        if (postAgain)
            m.post();
        else
            m.cancel();
        QCOMPARE(m.recordCount(), postAgain ? 3 : 2);
        QCOMPARE(Sql::scalar(m_db, "select count(*) from master where k = 'A1' and n = 11").toInt(), postAgain ? 1 : 0);
    }

    void statementsWithParametersAndGroups()
    {
        Dataset q(QStringLiteral("q"));
        q.setConnection(m_db);
        q.setCommandText(QStringLiteral("select k, max(d) as latest from master where n < ? group by k"));
        q.setParameters({5});
        q.open();
        QCOMPARE(q.recordCount(), 2);
        QVERIFY(q.locate(QStringLiteral("k"), QStringLiteral("b2")));
        QCOMPARE(q.fieldType(q.fieldIndex("latest")), Dataset::FieldType::Date);
        QCOMPARE(q.fieldValue("latest"), QVariant(QDate(2005, 3, 1)));
    }

    // Rows read ahead on a second connection are the rows open() would read, sorted as asked; a
    // change to the file in between, by this connection or another, is read afresh.
    void rowsReadAheadAreTheFilesRows()
    {
        SKIP_ON_SERVER();
        const auto opened = [&](const QString& sortField, const std::function<void()>& between) {
            Dataset d(QStringLiteral("m"));
            d.setConnection(m_db);
            d.setCommandText(QStringLiteral("select * from master"));
            d.readAhead(sortField);
            between();
            d.open();
            if (!sortField.isEmpty())
                d.sort(sortField);
            return column(d, "k") + QStringList{d.value(0, d.fieldIndex("d")).toString()};
        };
        QCOMPARE(opened(QString(), [] {}), (QStringList{"b2", "A1", "c3", "2005-03-01"}));
        QCOMPARE(opened(QStringLiteral("k"), [] {}), (QStringList{"A1", "b2", "c3", "2004-12-31"}));
        QCOMPARE(opened(QStringLiteral("k"), [&] { Sql::exec(m_db, "insert into master (k) values ('a0')"); }),
                 (QStringList{"a0", "A1", "b2", "c3", ""}));
        QCOMPARE(opened(QStringLiteral("k"),
                        [&] {
                            QSqlDatabase other = Sql::openExisting(m_dir.filePath(QStringLiteral("t.db")), QStringLiteral("other"));
                            Sql::exec(other, "delete from master where k = 'a0'");
                            other.close();
                        }),
                 (QStringList{"A1", "b2", "c3", "2004-12-31"}));
        QSqlDatabase::removeDatabase(QStringLiteral("other"));

        // A large table is read in two halves, each sorted, and merged: the same rows in the same
        // order as one read and a stable sort, equal keys in key order.
        Sql::exec(m_db, "begin");
        for (int i = 0; i < 6000; ++i)
            Sql::exec(m_db, "insert into master (k, n) values (?, ?)", {QStringLiteral("k%1").arg((i * 7919) % 13), i});
        Sql::exec(m_db, "commit");
        const auto numbers = [&](bool ahead) {
            Dataset d(QStringLiteral("m"));
            d.setConnection(m_db);
            d.setCommandText(QStringLiteral("select * from master"));
            if (ahead)
                d.readAhead(QStringLiteral("k"));
            d.open();
            d.sort(QStringLiteral("k"));
            return column(d, "k") + column(d, "n");
        };
        QCOMPARE(numbers(true), numbers(false));
    }

    // sameValue() of any two rows agrees with their values, the row being edited included: equal
    // texts differing in letter case, empty against null, equal numbers, dates, booleans.
    void sameValueAgreesWithTheValues()
    {
        Sql::exec(m_db, "insert into master values ('a1', 10, '2004-12-31', false), ('', NULL, '2005-03-01', true), "
                        "(NULL, 1, NULL, false), ('b2', 2, '2005-03-01', true)");
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        const auto check = [&d] {
            for (int field = 0; field < d.fieldCount(); ++field)
                for (int row = 0; row < d.recordCount(); ++row)
                    for (int other = 0; other < d.recordCount(); ++other) {
                        const QVariant a = d.value(row, field), b = d.value(other, field);
                        QVERIFY2(d.sameValue(row, other, field) == (a.isNull() == b.isNull() && a == b),
                                 qPrintable(QStringLiteral("%1: %2 / %3").arg(d.fieldNames()[field], a.toString(), b.toString())));
                    }
        };
        check();
        d.moveTo(1);
        d.edit();
        d.setFieldValue(QStringLiteral("k"), QStringLiteral("b2"));
        d.setFieldValue(QStringLiteral("d"), QDate(2005, 3, 1));
        check();
        QVERIFY(d.sameValue(1, 0, d.fieldIndex(QStringLiteral("k"))));
        d.cancel();
        QVERIFY(!d.sameValue(1, 0, d.fieldIndex(QStringLiteral("k"))));
    }

    // storedText() gives the very bytes of the text value() makes, and storedNumber() the number of
    // a number field; neither gives anything where the row holds typed values (the row being
    // edited, a row read through the driver) or the field is of another kind.
    void storedTextIsTheTextOfTheValue()
    {
        Sql::exec(m_db, "insert into master values ('鲁A1', 10, '2004-12-31', false), ('', NULL, NULL, true), "
                        "(NULL, 1, NULL, false)");
        // Bytes in a text column of the file read as a text, but are not stored as one.
        if (!TestFolder::serverWanted())
            Sql::exec(m_db, "insert into master values (x'4142', 3, NULL, false)");
        Dataset d(QStringLiteral("m"));
        d.setConnection(m_db);
        d.setCommandText(QStringLiteral("select * from master"));
        d.open();
        const int k = d.fieldIndex(QStringLiteral("k"));
        const int n = d.fieldIndex(QStringLiteral("n"));
        QStringList texts;
        QList<double> numbers;
        for (int row = 0; row < d.recordCount(); ++row) {
            for (int field = 0; field < d.fieldCount(); ++field) {
                const std::optional<double> number = d.storedNumber(row, field);
                if (field != n || d.value(row, field).isNull())
                    QVERIFY(!number);
                else if (number)
                    numbers << *number;
                QCOMPARE(number.has_value() ? QVariant(*number) : d.value(row, field), d.value(row, field));
                const std::optional<QByteArrayView> bytes = d.storedText(row, field);
                if (field != k || d.value(row, field).isNull()) {
                    QVERIFY(!bytes);
                } else if (bytes) {
                    QCOMPARE(d.value(row, field).toString(), QString::fromUtf8(*bytes));
                    texts << QString::fromUtf8(*bytes);
                }
            }
        }
        // Rows read from the data file show their bytes; rows read through the driver none.
        QCOMPARE(texts, TestFolder::serverWanted() ? QStringList() : QStringList({"b2", "A1", "c3", "鲁A1", ""}));
        QCOMPARE(numbers.size(), TestFolder::serverWanted() ? 0 : d.recordCount() - 1);
        QVERIFY(!d.storedText(-1, k) && !d.storedText(d.recordCount(), k) && !d.storedText(0, d.fieldCount()));
        QVERIFY(!d.storedNumber(-1, n) && !d.storedNumber(d.recordCount(), n));
        d.moveTo(0);
        d.edit();
        d.setFieldValue(k, QStringLiteral("d4"));
        QVERIFY(!d.storedText(0, k));
        QVERIFY(!d.storedNumber(0, n));
        d.post();
        QVERIFY(!d.storedText(0, k));
        QVERIFY(!d.storedNumber(0, n));
        QCOMPARE(d.value(0, k).toString(), QStringLiteral("d4"));
    }

    // One dataset running one statement after another, as the query windows share theirs: each
    // statement's columns get their own types, and a statement run before (and still prepared)
    // reads the rows as they are now.
    void sharedQueryKeepsTypesApart()
    {
        Dataset q(QStringLiteral("q"));
        q.setConnection(m_db);
        const auto run = [&](const char* statement) {
            q.close();
            q.setCommandText(QString::fromUtf8(statement));
            q.open();
        };
        run("select * from master where n > 1 order by n");
        QCOMPARE(q.fieldType(q.fieldIndex("d")), Dataset::FieldType::Date);
        QCOMPARE(column(q, "k"), (QStringList{"b2", "A1"}));
        run("select k as n, count(*) as d from detail group by k");
        QCOMPARE(q.fieldType(q.fieldIndex("d")), Dataset::FieldType::Integer);
        QCOMPARE(q.fieldType(q.fieldIndex("n")), Dataset::FieldType::Text);
        run("select * from master where n > 1 order by n");
        QCOMPARE(q.fieldType(q.fieldIndex("n")), Dataset::FieldType::Number);
        QCOMPARE(q.fieldValue("d"), QVariant(QDate(2005, 3, 1)));
        Sql::exec(m_db, "update master set k = 'b9' where k = 'b2'");
        run("select * from master where n > 1 order by n");
        QCOMPARE(column(q, "k"), (QStringList{"b9", "A1"}));
    }
};

QTEST_GUILESS_MAIN(TestDataset)
#include "tst_dataset.moc"
