// SPDX-License-Identifier: GPL-2.0-or-later
// Copies of the register on a database server: pg_dump's archive of it read back into a new
// database equal row for row, archives that are not fit refused with nothing changed, the
// register replaced in one step, and the client programs' failures said in Chinese.
#include "dumprows.h"
#include "errors.h"
#include "serverconnection.h"
#include "serverdatabase.h"
#include "serverdump.h"
#include "serverlayout.h"
#include "serverlink.h"
#include "serverrestore.h"
#include "sql.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <QTest>
#include <memory>

namespace {

// How many rows a table holds and a checksum over all of them, key included, in key order.
QString tableSum(const QSqlDatabase& db, const QString& table)
{
    // Each row is cast to text as a whole, so a change in any column changes the checksum. The
    // order by rowid keeps the sum the same whatever order the server reads in. string_agg() gives
    // NULL for an empty table, which would make the whole result NULL; coalesce() turns that into
    // a count of 0 and the checksum of an empty text.
    return Sql::scalar(db, QStringLiteral("select count(*) || ' ' || md5(coalesce(string_agg(t::text, E'\\n' order by rowid), ''))"
                                          " from \"%1\" t").arg(table))
        .toString();
}

// The databases on the server whose names start with `prefix`.
QStringList databasesLike(const QSqlDatabase& db, const QString& prefix)
{
    // starts_with() takes the prefix literally. In a LIKE pattern the underscore that callers
    // append would match any character.
    QStringList names;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select datname from pg_database where starts_with(datname, ?)"), {prefix});
    while (query.next())
        names << query.value(0).toString();
    return names;
}

// Writes a shell script that can be run in place of a client program. A failed QVERIFY in here
// marks the test as failed but returns from this function only.
void writeScript(const QString& path, const QByteArray& body)
{
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    // Closing writes out what is buffered, and Linux refuses to run a file that is still open for
    // writing.
    script.close();
    QVERIFY(script.setPermissions(script.permissions() | QFile::ExeOwner));
}

} // namespace

class ServerRestoreTest : public QObject {
    Q_OBJECT
private:
    // Stays empty until initTestCase() has got past its check for a server.
    std::unique_ptr<ServerDatabase> m_register;
    // Holds the good archive and the unfit ones, and is deleted with the test object.
    QTemporaryDir m_dir;
    QString m_archive;
    QHash<QString, QString> m_sums;  // of the register when the archive was made

private slots:
    void initTestCase()
    {
        SKIP_WITHOUT_SERVER();
        m_register = std::make_unique<ServerDatabase>(false);
        ServerLayout::createDatabase(m_register->url(), DemoData::Size{});
        const QSqlDatabase db = m_register->db();
        // Values COPY must carry through as they are: quotes, a tab, a line break, a backslash, NULL.
        Sql::exec(db, QStringLiteral("insert into 历任车主 (车号, 车主姓名, 住址, 止日) values (?, ?, ?, ?)"),
                  {QStringLiteral("鲁A00001"), QStringLiteral("王\t\"五\""), QStringLiteral("一行\n二行\\三"), QVariant()});
        // A payment booked now has its 经手人 recorded.
        Sql::exec(db, QStringLiteral("insert into 买费 (车号, 金额) values ('鲁A00001', 1)"));
        // Its receipt number, the register's prefix and a closed day come back too.
        Sql::exec(db, QStringLiteral("insert into 收据前缀 (前缀) values ('SD')"));
        Sql::exec(db, QStringLiteral("insert into 收据作废 (行号, 作废原因, 作废时间) select max(rowid), '收错', '2020-01-01 08:00:00' from 买费"));
        Sql::exec(db, QStringLiteral("insert into 关账 (日期) values ('2020-01-01')"));
        Sql::exec(db, QStringLiteral("insert into 操作员 (登录名, 姓名, 角色, 停用) values (?, ?, ?, ?)"),
                  {QStringLiteral("zhang"), QStringLiteral("张三"), QStringLiteral("收费员"), false});
        for (const QString& table : ServerLayout::tables()) {
            QVERIFY2(Sql::scalar(db, QStringLiteral("select count(*) from \"%1\"").arg(table)).toLongLong() > 0, qPrintable(table));
            m_sums.insert(table, tableSum(db, table));
        }
        m_archive = m_dir.filePath(QStringLiteral("data-2024-01-01.dump"));
        ServerDump::dump(m_register->url(), m_archive);
        QVERIFY(QFile::exists(m_archive));
        QCOMPARE(QDir(m_dir.path()).entryList({QStringLiteral("*.part")}, QDir::Files), QStringList());
    }

    // One row for each table, so a failure names its table and the others are still checked.
    void archiveLoadsIntoANewDatabaseRowForRow_data()
    {
        QTest::addColumn<QString>("table");
        for (const QString& table : ServerLayout::tables())
            QTest::newRow(qPrintable(table)) << table;
    }
    void archiveLoadsIntoANewDatabaseRowForRow()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, table);
        // Loads the archive into a database of its own for each table tested; the register itself
        // is not touched.
        const ServerRestore::Loaded loaded = ServerRestore::load(m_register->url(), m_archive);
        const QString url = Sql::withServerDatabase(m_register->url(), loaded.database);
        const QString connection = QStringLiteral("loaded");
        {
            const QSqlDatabase db = Sql::openServer(url, connection);
            QCOMPARE(tableSum(db, table), m_sums.value(table));
            // m_sums holds "count checksum", and section() takes the part before the blank. The
            // loader's own count is thus checked against the rows the register had.
            QCOMPARE(QString::number(loaded.rows.value(table)), m_sums.value(table).section(QLatin1Char(' '), 0, 0));
            // New rows go on after the keys the archive brought.
            const qint64 before = Sql::scalar(db, QStringLiteral("select max(rowid) from \"%1\"").arg(table)).toLongLong();
            // A row of defaults takes its key from the server's numbering. Had the numbering
            // stayed at its start after the load, the new key would clash with a loaded one or
            // fall below it.
            Sql::exec(db, QStringLiteral("insert into \"%1\" default values").arg(table));
            QVERIFY(Sql::scalar(db, QStringLiteral("select max(rowid) from \"%1\"").arg(table)).toLongLong() > before);
        }
        // PostgreSQL does not normally drop a database that still has sessions, so the connection
        // is removed before discard(). The handle has gone with the block above.
        QSqlDatabase::removeDatabase(connection);
        ServerRestore::discard(m_register->url(), loaded.database);
        QCOMPARE(databasesLike(m_register->db(), loaded.database), QStringList());
    }

    // `kind` selects how the bad archive is made and also names its file. `message` is a part of
    // the text the clerk has to see.
    void unfitArchiveChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("not an archive") << "text" << "不是数据库服务器的备份文件，或已损坏";
        QTest::newRow("cut short") << "cut" << "不是数据库服务器的备份文件，或已损坏";
        QTest::newRow("another program's database") << "foreign" << "不是出租车管理数据的备份：其中没有表“车辆”的数据";
        QTest::newRow("a fee table of another layout") << "layout" << "备份中的数据与本程序的数据表不符";
        QTest::newRow("a statement in place of the rows") << "statement" << "备份中的数据与本程序的数据表不符";
    }
    void unfitArchiveChangesNothing()
    {
        SKIP_WITHOUT_SERVER();
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(kind + QStringLiteral(".dump"));
        if (kind == QLatin1String("text")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Begins with the letters a real archive begins with, so looking at the first five
            // bytes is not enough to refuse it.
            file.write("PGDMP but not really\n");
        } else if (kind == QLatin1String("cut")) {
            QFile whole(m_archive);
            QVERIFY(whole.open(QIODevice::ReadOnly));
            QFile cut(path);
            QVERIFY(cut.open(QIODevice::WriteOnly));
            // A third of a real archive: the beginning is genuine and the rest is missing.
            cut.write(whole.read(whole.size() / 3));
        } else if (kind == QLatin1String("statement")) {
            // The archive's own text of how to load the vehicles' rows, turned into a statement of
            // the same length: a loader that ran it would make a role on the server.
            QFile whole(m_archive);
            QVERIFY(whole.open(QIODevice::ReadOnly));
            QByteArray bytes = whole.readAll();
            const qsizetype start = bytes.indexOf(QByteArrayLiteral("COPY public.\"车辆\""));
            // The 12 is the length of "FROM stdin;" with its line break, so `end` lies just after
            // the line.
            const qsizetype end = bytes.indexOf(QByteArrayLiteral("FROM stdin;\n"), start) + 12;
            QVERIFY(start >= 0 && end > start);
            QByteArray statement("CREATE ROLE pwned; --");
            // Blanks up to end - start - 1 and a line break give exactly the length replaced, so
            // lengths and positions stored elsewhere in the archive still hold. The "--" makes a
            // comment of the blanks.
            statement = statement.leftJustified(end - start - 1, ' ') + '\n';
            bytes.replace(start, end - start, statement);
            QFile crafted(path);
            QVERIFY(crafted.open(QIODevice::WriteOnly));
            crafted.write(bytes);
        } else {
            // With true the other database has the register's layout, to which a column is added
            // below. With false it starts without the tables, and gets one that has nothing to do
            // with taxis.
            ServerDatabase other(kind == QLatin1String("layout"));
            if (kind == QLatin1String("foreign"))
                Sql::exec(other.db(), QStringLiteral("create table accounts (id int, owner text)"));
            else
                Sql::exec(other.db(), QStringLiteral("alter table 买费 add column 备注 text"));
            // A complete archive from pg_dump, so the refusal has to come from what is in it and
            // not from damage.
            ServerDump::dump(other.url(), path);
        }
        const QString name = m_register->name();
        try {
            ServerRestore::load(m_register->url(), path);
            QFAIL("loaded");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        // A refused load may not leave behind a database named after the register with an
        // underscore.
        QCOMPARE(databasesLike(m_register->db(), name + QStringLiteral("_")), QStringList());
        for (const QString& table : ServerLayout::tables())
            QCOMPARE(tableSum(m_register->db(), table), m_sums.value(table));
        // Roles belong to the whole server and not to one database. Had the statement run, its
        // role would remain even after the new database was dropped.
        QCOMPARE(Sql::scalar(m_register->db(), QStringLiteral("select count(*) from pg_roles where rolname = 'pwned'")).toInt(), 0);
    }

    // Only a COPY line of the register's own tables and columns opens a block of rows.
    void copyLineTakenOnlyWhenItIsOurs_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("table");  // empty: refused
        // The accepted form: names with or without quotes, and the hidden key among the columns.
        QTest::newRow("ours") << QByteArray("COPY public.\"车辆\" (\"车号\", \"自编号\", rowid) FROM stdin;") << "车辆";
        // In PostgreSQL this form runs a command on the server's machine.
        QTest::newRow("from a program") << QByteArray("COPY public.\"车辆\" (\"车号\") FROM PROGRAM 'id';") << "";
        QTest::newRow("another table") << QByteArray("COPY public.pg_authid (rolname) FROM stdin;") << "";
        // The table's name is right but the schema is not, so the name alone must not decide.
        QTest::newRow("another schema") << QByteArray("COPY pg_catalog.\"车辆\" (\"车号\") FROM stdin;") << "";
        QTest::newRow("a column it lacks") << QByteArray("COPY public.\"车辆\" (\"车号\", 备注) FROM stdin;") << "";
        QTest::newRow("a column twice") << QByteArray("COPY public.\"车辆\" (\"车号\", \"车号\") FROM stdin;") << "";
        // The line is fine up to the semicolon, so the check has to reach the end of the line.
        QTest::newRow("a statement after") << QByteArray("COPY public.\"车辆\" (\"车号\") FROM stdin; drop table 买费;") << "";
        QTest::newRow("a quote left open") << QByteArray("COPY public.\"车辆 (\"车号\") FROM stdin;") << "";
    }
    void copyLineTakenOnlyWhenItIsOurs()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, table);
        try {
            // Serves both kinds of row. If header() returns, the table must be the expected one;
            // if it throws, the row must be one with an empty table, marked as refused.
            const DumpRows::Block block = DumpRows::header(line);
            QCOMPARE(block.table, table);
        } catch (const AppError& e) {
            QVERIFY2(table.isEmpty(), qPrintable(e.text()));
            QVERIFY(e.text().contains(QStringLiteral("不符")));
        }
    }

    // Last: it changes the register.
    // PC B works on the register after the copy was made, then PC A restores the copy. A's question
    // counts what B did since; B's next statement, a change or a query, is told who restored the
    // register when and reaches nothing (it is not sent on the new register); the one after works
    // on the restored register.
    void anotherPcIsToldOfTheRestoreAndSendsNothing()
    {
        SKIP_WITHOUT_SERVER();
        const QString connection = QStringLiteral("pc-b");
        {
            const QSqlDatabase pcB = Sql::openServer(m_register->url(), connection);
            const QSqlDatabase pcC = m_register->db();  // a third PC, only reading
            QTest::qWait(1100);  // the copy's time is to the second
            Sql::exec(pcB, QStringLiteral("insert into 买费 (车号, 金额) values ('鲁A00001', 2)"));
            Sql::exec(pcB, QStringLiteral("update 车辆 set 车主姓名 = '李四' where rowid = (select min(rowid) from 车辆)"));
            const ServerRestore::Loaded loaded = ServerRestore::load(m_register->url(), m_archive);
            QVERIFY(loaded.taken.isValid());
            const ServerRestore::Since since = ServerRestore::since(pcB, loaded.taken);
            QCOMPARE(since.payments, 1);
            QCOMPARE(since.changes, 1);
            ServerRestore::replace(m_register->url(), loaded.database, QStringLiteral("从“早上的备份”恢复数据"));

            const qint64 fees = m_sums.value(QStringLiteral("买费")).section(QLatin1Char(' '), 0, 0).toLongLong();
            const auto toldOfTheRestore = [](const std::function<void()>& statement) {
                try {
                    statement();
                } catch (const ServerLink::Replaced& e) {
                    return e.text().contains(QStringLiteral("数据已由 taxi（电脑 ")) && e.text().contains(QStringLiteral("从备份恢复"))
                        && e.text().contains(QStringLiteral("核对最近几笔缴费"));
                }
                return false;
            };
            QVERIFY(toldOfTheRestore([&] { Sql::exec(pcB, QStringLiteral("insert into 买费 (车号, 金额) values ('鲁A00001', 3)")); }));
            QVERIFY(toldOfTheRestore([&] { Sql::scalar(pcC, QStringLiteral("select count(*) from 买费")); }));
            // Told once: the next statements work on the restored register, where the change
            // the first one carried never arrived.
            QCOMPARE(Sql::scalar(pcB, QStringLiteral("select count(*) from 买费")).toLongLong(), fees);
            for (const QString& table : ServerLayout::tables()) {
                if (table != QStringLiteral("操作记录"))
                    QCOMPARE(tableSum(pcC, table), m_sums.value(table));
            }
            QCOMPARE(Sql::scalar(pcC, QStringLiteral("select count(*) from 操作记录 where 动作 = '恢复数据' and 新值 = ?"),
                                 {QStringLiteral("从“早上的备份”恢复数据")})
                         .toInt(),
                     1);
            QCOMPARE(databasesLike(pcC, m_register->name() + QStringLiteral("_")), QStringList());
        }
        QSqlDatabase::removeDatabase(connection);
    }

    // An office's server as server.md sets it up, reached over TLS, whose pg_hba.conf holds only the
    // lines server.md gives (scripts/test.sh starts one: TAXI_TEST_OFFICE_SERVER): the register is
    // copied and restored through them, and what they refuse says so, naming the rule and the
    // database, not the password.
    void officeServerCopiesAndRestoresThroughItsOwnRules()
    {
        const QString url = qEnvironmentVariable("TAXI_TEST_OFFICE_SERVER");
        if (url.isEmpty())
            QSKIP("no office server: TAXI_TEST_OFFICE_SERVER is not set (scripts/test.sh starts one)");
        const QString connection = QStringLiteral("office");
        {
            const QSqlDatabase db = Sql::openServer(url, connection);
            if (!ServerLayout::exists(db))
                ServerLayout::createDatabase(url);
            const QString plate = QStringLiteral("鲁O%1").arg(QDateTime::currentMSecsSinceEpoch() % 100000);
            Sql::exec(db, QStringLiteral("insert into 车辆 (车号) values (?)"), {plate});
            const QString archive = m_dir.filePath(QStringLiteral("office.dump"));
            ServerDump::dump(url, archive);
            Sql::exec(db, QStringLiteral("delete from 车辆 where 车号 = ?"), {plate});

            const ServerRestore::Loaded loaded = ServerRestore::load(url, archive);
            ServerRestore::replace(url, loaded.database, QStringLiteral("从“office.dump”恢复数据"));
            QVERIFY_THROWS_EXCEPTION(ServerLink::Replaced, Sql::scalar(db, QStringLiteral("select 1")));
            QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from 车辆 where 车号 = ?"), {plate}).toInt(), 1);
        }
        QSqlDatabase::removeDatabase(connection);

        const QString elsewhere = Sql::withServerDatabase(url, QStringLiteral("template1"));
        try {
            Sql::openServer(elsewhere, connection);
            QFAIL("the rules let a database through that they do not name");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("访问规则（pg_hba.conf）中没有一行允许用户“taxi”从本机（127.0.0.1）连接数据库“template1”")),
                     qPrintable(e.text()));
            QVERIFY2(!e.text().contains(QStringLiteral(".pgpass")), qPrintable(e.text()));
        }
        QSqlDatabase::removeDatabase(connection);
        try {
            ServerDump::dump(elsewhere, m_dir.filePath(QStringLiteral("refused.dump")));
            QFAIL("pg_dump went through");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("访问规则（pg_hba.conf）不允许 pg_dump")), qPrintable(e.text()));
        }
    }

    // Needs no server, as scripts play the part of pg_dump: they print its messages to stderr and
    // exit with 1.
    void clientProgramsFailInChinese_data()
    {
        QTest::addColumn<QByteArray>("pgDump");  // the script standing in for pg_dump; empty: none there
        QTest::addColumn<QString>("message");
        QTest::newRow("not installed") << QByteArray() << "没有安装 PostgreSQL 的客户端程序 pg_dump";
        QTest::newRow("older than the server")
            << QByteArray("echo 'pg_dump: error: aborting because of server version mismatch' >&2\n"
                          "echo 'pg_dump: detail: server version: 16.2; pg_dump version: 15.18' >&2\nexit 1\n")
            << "本机的 pg_dump 比数据库服务器的版本旧";
        // Before failing, this script writes a few bytes to the file named by --file=, as a full
        // disk would leave them. That gives the check at the end something that has to be cleared
        // away.
        QTest::newRow("disk full")
            << QByteArray("for a in \"$@\"; do case $a in --file=*) printf 'PGDMP' > \"${a#--file=}\";; esac; done\n"
                          "echo 'pg_dump: error: could not write to output file: No space left on device' >&2\nexit 1\n")
            << "磁盘已满";
    }
    void clientProgramsFailInChinese()
    {
        QFETCH(QByteArray, pgDump);
        QFETCH(QString, message);
        QTemporaryDir tools;
        // For the row without a script the folder stays empty, so no pg_dump is found.
        if (!pgDump.isEmpty())
            writeScript(tools.filePath(QStringLiteral("pg_dump")), pgDump);
        const QByteArray path = qgetenv("PATH");
        // The folder replaces the whole search path, so a pg_dump installed on this machine cannot
        // be picked up. The scripts name /bin/sh in full and use its built-in commands.
        qputenv("PATH", tools.path().toLocal8Bit());
        // Puts the old PATH back whichever way the function is left. QFAIL and a failed QVERIFY
        // return early, and a line at the end would then be skipped.
        const struct RestorePath {
            QByteArray value;
            ~RestorePath() { qputenv("PATH", value); }
        } restorePath{path};
        QTemporaryDir copies;
        const QString target = copies.filePath(QStringLiteral("data-2024-01-02.dump"));
        try {
            // The host is a socket folder that does not exist, so no real server can answer. The
            // failure has to come from the missing program or from the script.
            ServerDump::dump(QStringLiteral("postgresql://taxi@/taxi?host=/nonexistent"), target);
            QFAIL("dumped");
        } catch (const AppError& e) {
            QVERIFY2(e.text().contains(message), qPrintable(e.text()));
        }
        // Nothing under the copy's name, nothing half-written left beside it.
        QCOMPARE(QDir(copies.path()).entryList(QDir::Files), QStringList());
    }
};

QTEST_GUILESS_MAIN(ServerRestoreTest)
#include "tst_serverrestore.moc"
