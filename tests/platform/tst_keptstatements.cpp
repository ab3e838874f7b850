// SPDX-License-Identifier: GPL-2.0-or-later
#include "errors.h"
#include "keptstatements.h"
#include "sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A data file with one table of plates, made afresh.
QString makeFile(const QTemporaryDir& dir, const QString& name, const QStringList& plates)
{
    const QString path = dir.filePath(name);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral("create table 车辆 (车号 text)"));
        for (const QString& plate : plates)
            Sql::exec(db, QStringLiteral("insert into 车辆 (车号) values (?)"), {plate});
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    return path;
}

const QString kCount = QStringLiteral("select count(*) from 车辆 where 车号 = ?");

} // namespace

class TestKeptStatements : public QObject {
    Q_OBJECT

private slots:
    void cleanup()
    {
        for (const QString& name : QSqlDatabase::connectionNames())
            QSqlDatabase::removeDatabase(name);
    }

    // The register opened again, or another file opened under the same connection name (a
    // restore, a replaced register), is asked, not the statement compiled on the one before.
    void answersFromTheFileOpenNow()
    {
        QTemporaryDir dir;
        const QString first = makeFile(dir, QStringLiteral("first.vhx"), {QStringLiteral("鲁A00001")});
        const QString second = makeFile(dir, QStringLiteral("second.vhx"), {QStringLiteral("鲁A00002"), QStringLiteral("鲁A00002")});
        {
            QSqlDatabase db = Sql::openExisting(first, QStringLiteral("main"));
            QCOMPARE(Sql::scalarKept(db, kCount, {QStringLiteral("鲁A00001")}).toInt(), 1);
            db.close();
            db.open();
            QCOMPARE(Sql::scalarKept(db, kCount, {QStringLiteral("鲁A00001")}).toInt(), 1);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("main"));
        QSqlDatabase db = Sql::openExisting(second, QStringLiteral("main"));
        QCOMPARE(Sql::scalarKept(db, kCount, {QStringLiteral("鲁A00001")}).toInt(), 0);
        QCOMPARE(Sql::scalarKept(db, kCount, {QStringLiteral("鲁A00002")}).toInt(), 2);
    }

    // A trigger made after the insert was first run (an older register brought up to date) fires
    // on the next run of the same insert.
    void aKeptInsertFiresTriggersMadeSince()
    {
        QTemporaryDir dir;
        QSqlDatabase db = Sql::openExisting(makeFile(dir, QStringLiteral("data.vhx"), {}), QStringLiteral("main"));
        const QString insert = QStringLiteral("insert into 车辆 (车号) values (?) returning rowid");
        QVERIFY(Sql::scalarKept(db, insert, {QStringLiteral("鲁A00001")}).isValid());
        Sql::exec(db, QStringLiteral("create table 记录 (车号 text)"));
        Sql::exec(db, QStringLiteral("create trigger 车辆_增加 after insert on 车辆 begin insert into 记录 values (NEW.车号); end"));
        QVERIFY(Sql::scalarKept(db, insert, {QStringLiteral("鲁A00002")}).isValid());
        QCOMPARE(Sql::scalar(db, QStringLiteral("select group_concat(车号) from 记录")).toString(), QStringLiteral("鲁A00002"));
    }

    // After the answer the statement holds nothing of the file: another program may take the
    // write lock at once.
    void leavesTheFileFreeForOthers()
    {
        QTemporaryDir dir;
        const QString path = makeFile(dir, QStringLiteral("data.vhx"), {QStringLiteral("鲁A00001"), QStringLiteral("鲁A00002")});
        QSqlDatabase db = Sql::openExisting(path, QStringLiteral("main"));
        QCOMPARE(Sql::scalarKept(db, QStringLiteral("select 车号 from 车辆 order by 车号")).toString(), QStringLiteral("鲁A00001"));
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(path);
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        QVERIFY(other.open());
        QSqlQuery exclusive(other);
        QVERIFY2(exclusive.exec(QStringLiteral("BEGIN EXCLUSIVE")), qPrintable(exclusive.lastError().text()));
        exclusive.exec(QStringLiteral("ROLLBACK"));
    }

    // A statement the engine refuses is reported as any other, and the next one still runs.
    void aRefusedStatementThrowsAndTheNextRuns()
    {
        QTemporaryDir dir;
        QSqlDatabase db = Sql::openExisting(makeFile(dir, QStringLiteral("data.vhx"), {QStringLiteral("鲁A00001")}), QStringLiteral("main"));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, Sql::scalarKept(db, QStringLiteral("select nothing from 车辆")));
        QCOMPARE(Sql::scalarKept(db, kCount, {QStringLiteral("鲁A00001")}).toInt(), 1);
    }
};

QTEST_GUILESS_MAIN(TestKeptStatements)
#include "tst_keptstatements.moc"
