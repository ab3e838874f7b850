// SPDX-License-Identifier: GPL-2.0-or-later
// The register's layout on a database server next to the one of data.vhx: the same tables,
// columns in the same order, matching types, the same indexes, text that compares alike, the
// hidden key last; YEAR() and MONTH(); the demonstration rows; all or nothing.
#include "demodata.h"
#include "errors.h"
#include "schema.h"
#include "serverdatabase.h"
#include "serverlayout.h"
#include "sql.h"
#include "sqlitehandle.h"

#include <QDate>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Reads the first column of every row into a list before returning. The query is finished by then,
// so the connection is free for the next statement.
QStringList column(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {})
{
    QStringList out;
    QSqlQuery query = Sql::exec(db, statement, params);
    while (query.next())
        out << query.value(0).toString();
    return out;
}

} // namespace

// The file's layout is made once in memory and serves as the pattern. Each test that needs a
// server makes its own ServerDatabase, so none sees the tables or rows of another.
class TestServerLayout : public QObject {
    Q_OBJECT
private:
    QSqlDatabase m_file;

private slots:
    void initTestCase()
    {
        // An in-memory database lives only as long as its connection, so m_file stays open through
        // all tests.
        m_file = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("file"));
        m_file.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_file.open());
        // The program's functions, which the register's triggers call.
        Sql::guardConnection(Sql::handleOf(m_file));
        Schema::create(m_file);
    }

    void layoutMatchesTheFile()
    {
        SKIP_WITHOUT_SERVER();
        ServerDatabase server;
        const QSqlDatabase db = server.db();
        QStringList fileTables = column(m_file, QStringLiteral("select name from sqlite_master where type = 'table'"));
        QStringList serverTables = column(db, QStringLiteral("select table_name from information_schema.tables "
                                                             "where table_schema = 'public'"));
        // Neither query gives an order, so both lists are sorted before they are compared.
        fileTables.sort();
        serverTables.sort();
        QCOMPARE(serverTables, fileTables);

        // Declared type in the file to the type names PostgreSQL may report for it. Text may be
        // citext or plain text; which one is right is settled by the letter comparison below. A
        // declared type not in this map yields an empty list and fails.
        const QMap<QString, QStringList> types{{"TEXT", {"citext", "text"}}, {"LONGTEXT", {"citext", "text"}},
                                               {"DATE", {"date"}}, {"REAL", {"numeric"}}, {"BOOLEAN", {"bool"}},
                                               {"INTEGER", {"int8"}}};
        for (const QString& table : fileTables) {
            QSqlQuery fileColumns = Sql::exec(m_file, QStringLiteral("pragma table_info(%1)").arg(table));
            // Read whole: the server's connection runs one statement at a time.
            QList<QStringList> serverColumns;
            QSqlQuery serverQuery = Sql::exec(
                db, QStringLiteral("select column_name, udt_name, is_identity from information_schema.columns "
                                   "where table_schema = 'public' and table_name = ? order by ordinal_position"),
                {table});
            while (serverQuery.next())
                serverColumns.append({serverQuery.value(0).toString(), serverQuery.value(1).toString(),
                                      serverQuery.value(2).toString()});
            // The hidden key comes last and numbers new rows itself.
            QVERIFY2(!serverColumns.isEmpty(), qPrintable(table));
            // Takes the hidden key off the list first, so that what remains must match the file's
            // columns one for one.
            QCOMPARE(serverColumns.takeLast(), (QStringList{"rowid", "int8", "YES"}));
            // Walks both lists in step, so a column in another place fails at the first name that
            // differs. A column the server lacks fails inside the loop, one it has in excess at
            // the check after it.
            while (fileColumns.next()) {
                QVERIFY2(!serverColumns.isEmpty(), qPrintable(table));
                const QStringList server = serverColumns.takeFirst();
                const QString name = fileColumns.value(1).toString();
                const QString declared = fileColumns.value(2).toString();
                QCOMPARE(server[0], name);
                QVERIFY2(types.value(declared).contains(server[1]), qPrintable(table + '.' + name + ' ' + server[1]));
                // Covers TEXT and LONGTEXT alike.
                if (declared.endsWith(QLatin1String("TEXT"))) {
                    // The column compares letters the way the file's column does.
                    const QString insert = QStringLiteral("insert into %1 (%2) values ('Ab')").arg(table, name);
                    // Stored as Ab and looked up as aB, a row is found once where case is ignored
                    // and not at all elsewhere. The two counts need only agree, so the file
                    // decides which of the two is right.
                    const QString find = QStringLiteral("select count(*) from %1 where %2 = 'aB'").arg(table, name);
                    Sql::exec(m_file, insert);
                    Sql::exec(db, insert);
                    QVERIFY2(Sql::scalar(db, find) == Sql::scalar(m_file, find), qPrintable(table + '.' + name));
                    // Both tables are emptied again so that the next column starts without rows
                    // from this one.
                    Sql::exec(m_file, QStringLiteral("delete from %1").arg(table));
                    Sql::exec(db, QStringLiteral("delete from %1").arg(table));
                }
            }
            QVERIFY2(serverColumns.isEmpty(), qPrintable(table));
        }

        // Builds one line per index: its name, its table, its columns and, for a key, the word
        // primary. The ordinality keeps the columns in the order of the index, since a,b and b,a
        // are different indexes.
        const QString serverIndexes = QStringLiteral(
            "select i.relname || ' ' || t.relname || ' ' || string_agg(a.attname, ',' order by k.ord) "
            "  || case when x.indisprimary then ' primary' else '' end "
            "from pg_index x join pg_class i on i.oid = x.indexrelid join pg_class t on t.oid = x.indrelid "
            "join unnest(x.indkey) with ordinality k(attnum, ord) on true "
            "join pg_attribute a on a.attrelid = t.oid and a.attnum = k.attnum "
            "where t.relnamespace = 'public'::regnamespace group by i.relname, t.relname, x.indisprimary");
        QStringList expected;
        for (const QString& table : fileTables) {
            // SQLite's own rowid has no index listed in sqlite_master, while the server's rowid
            // column is a real primary key with one. That index is therefore added by hand for
            // every table.
            expected << QStringLiteral("%1_pkey %1 rowid primary").arg(table);
            for (const QString& index : column(m_file, QStringLiteral("select name from sqlite_master where type = 'index' "
                                                                      "and tbl_name = ?"), {table}))
                expected << index + QLatin1Char(' ') + table + QLatin1Char(' ')
                                + column(m_file, QStringLiteral("select name from pragma_index_info(?) order by seqno"),
                                         {index}).join(QLatin1Char(','));
        }
        QStringList actual = column(db, serverIndexes);
        expected.sort();
        actual.sort();
        QCOMPARE(actual, expected);
    }

    void yearMonthAndDateLiterals()
    {
        SKIP_WITHOUT_SERVER();
        ServerDatabase server;
        const QSqlDatabase db = server.db();
        Sql::exec(db, QStringLiteral("insert into 收入 (日期, 收入金额) values ('2005-03-01', 10), ('2005-12-31', 20), (null, 40)"));
        // 2005 * 100 + 3 gives 200503. The date between # signs is written without leading zeros
        // and has to be understood as 1 March, the first row's own date, which >= includes. The
        // row without a date drops out.
        QCOMPARE(column(db, QStringLiteral("select YEAR(日期) * 100 + MONTH(日期) from 收入 where 日期 >= #2005-3-1# order by 日期")),
                 (QStringList{"200503", "200512"}));
        // A null date must give a null year and month, not 0. The sum of 40 shows that just the
        // third row matched.
        QCOMPARE(Sql::scalar(db, QStringLiteral("select sum(收入金额) from 收入 where YEAR(日期) is null and MONTH(日期) is null")).toInt(), 40);
    }

    void demoRowsMatchTheFile()
    {
        SKIP_WITHOUT_SERVER();
        const DemoData::Size size{5, 60, true, 0};
        // Starts without the register's layout, because createDatabase() is to make it and refuses
        // where a register exists.
        ServerDatabase server(false);
        // Server and file get the same size, so the rows are generated twice and must come out
        // equal each time.
        ServerLayout::createDatabase(server.url(), size);
        QTemporaryDir dir;
        DemoData::createFile(dir.filePath(QStringLiteral("data.vhx")), size);
        {
            QSqlDatabase file = Sql::openExisting(dir.filePath(QStringLiteral("data.vhx")), QStringLiteral("demo"));
            // Goes through every table of the file, which includes receipts and their count and
            // not only the tables of vehicles and payments.
            for (const QString& table : column(file, QStringLiteral("select name from sqlite_master where type = 'table'")))
                QCOMPARE(tableRows(server.db(), table), tableRows(file, table));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("demo"));
        // A second run leaves the register as it is.
        QVERIFY_THROWS_EXCEPTION(AppError, ServerLayout::createDatabase(server.url()));
        // The refused second run must not have emptied the vehicles either.
        QVERIFY(!tableRows(server.db(), QStringLiteral("车辆")).isEmpty());
    }

    void failedLayoutLeavesNothing()
    {
        SKIP_WITHOUT_SERVER();
        ServerDatabase server(false);
        // A table of the office's own in the way of the last table of the layout.
        QVERIFY(QSqlQuery(server.db()).exec(QStringLiteral("create table 职工 (工号 text)")));
        // The failure has to be a DatabaseError whose text names 职工, so that it comes from the
        // table in the way and not from some other trouble with the server.
        try {
            ServerLayout::createDatabase(server.url(), DemoData::Size{});
            QFAIL("made a layout over a table in the way");
        } catch (const DatabaseError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("职工")), qPrintable(e.text()));
        }
        // Only the office's own table is left: whatever the layout had made before it failed is
        // gone, and the table in the way was not touched.
        QCOMPARE(column(server.db(), QStringLiteral("select table_name from information_schema.tables "
                                                    "where table_schema = 'public'")),
                 QStringList{QStringLiteral("职工")});
    }
};

QTEST_GUILESS_MAIN(TestServerLayout)
#include "tst_serverlayout.moc"
