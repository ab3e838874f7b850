// SPDX-License-Identifier: GPL-2.0-or-later
// Reading old data files: real Access files made by Access itself, and telling the kinds apart.
#include "errors.h"
#include "oldfile.h"
#include "sql.h"
#include "tablecopy.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Reads Access files through OldFile and checks the rows, the errors and that the files stay as
// they were. OldFile::open() gives a file, table() one table of it, and next() and value() walk
// its rows, which readAll() gathers where a test wants them together. Tests on the fixture files
// skip when those are absent. The damage and refusal tests write a data.vhx of their own into a
// temporary folder, so the fixtures are not touched.
QString fixture(const QString& name)
{
    return QStringLiteral(FIXTURES_DIR "/jet/") + name;
}

QByteArray digestOf(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Reads from the table's current position to its end, so a second call on the same table has no
// rows left to gather.
QVariantList readAll(OldTable& table)
{
    QVariantList rows;
    while (table.next()) {
        QVariantList row;
        for (int i = 0; i < table.columns().size(); ++i)
            row << table.value(i);
        // Wrapped in a QVariant, because appending a list to a list adds its elements: six rows of
        // six values would become 36 entries instead of 6.
        rows << QVariant(row);
    }
    return rows;
}

} // namespace

class TestOldFile : public QObject {
    Q_OBJECT
private slots:
    void readsJet4RowsAndDates_data();
    void readsJet4RowsAndDates();
    void readsJet3TextAndLongText();
    void copiesAccessRowsByChineseNames();
    void missingTableIsAnError();
    void damagedAccessFilesEndInAMessage_data();
    void damagedAccessFilesEndInAMessage();
    void refusesWhatIsNoDataFile_data();
    void refusesWhatIsNoDataFile();
};

void TestOldFile::readsJet4RowsAndDates_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("Jet 4") << "DateTestDatabase.mdb" << "DateTest"
                           << QStringList{"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"};
    // The same file with a table and two columns renamed: names that are not ASCII.
    QTest::newRow("Chinese names") << "zh_jet4.mdb" << "车辆二维日期表费"
                                   << QStringList{"车号营运证", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol",
                                                  "车主姓名电话地址备注说明"};
}

void TestOldFile::readsJet4RowsAndDates()
{
    QFETCH(QString, file);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    if (!QFile::exists(fixture(file)))
        QSKIP(qPrintable(QStringLiteral("%1 is not there: the Access test files are missing").arg(fixture(file))));
    const QByteArray digest = digestOf(fixture(file));

    {
        // The block destroys the table and the file object before the digest is taken again below.
        const auto old = OldFile::open(fixture(file));
        const auto rows = old->table(table);
        QCOMPARE(rows->columns(), columns);
        QCOMPARE(rows->rowCount(), 6);
        const QVariantList all = readAll(*rows);
        QCOMPARE(all.size(), 6);
        // Whole numbers, dates as ISO days (before 1900 and before 1000 too), text unchanged.
        QCOMPARE(all[0].toList(), (QVariantList{1, "2021-12-02", "2021-12-02", "2021-12-02", "Hello", "Hello"}));
        QCOMPARE(all[1].toList(), (QVariantList{2, "9999-01-01", "9999-01-01", "9999-01-01", "Year 9999", "Year 1999"}));
        // mid(1, 3) picks the three date columns after IDCol. Access counts days from 1899-12-30,
        // so the first two dates here are stored as negative numbers and the third as a positive
        // one.
        QCOMPARE(all[2].toList().mid(1, 3), (QVariantList{"1898-01-01", "1899-01-01", "1900-01-01"}));
        // The year is padded to four digits: 632 comes out as 0632.
        QCOMPARE(all[3].toList().mid(1, 3), (QVariantList{"0632-01-01", "0633-01-01", "0634-01-01"}));
        // A long text keeps its line break as the bytes CR LF.
        QCOMPARE(all[5].toList()[4].toString(), QStringLiteral("New line\r\nin field"));
    }
    // Reading must leave the old file as it was, byte for byte.
    QCOMPARE(digestOf(fixture(file)), digest);
}

void TestOldFile::readsJet3TextAndLongText()
{
    const QString file = fixture(QStringLiteral("nwind.mdb"));
    if (!QFile::exists(file))
        QSKIP(qPrintable(QStringLiteral("%1 is not there: the Access test files are missing").arg(file)));
    const auto old = OldFile::open(file);
    const auto employees = old->table(QStringLiteral("Employees"));
    QCOMPARE(employees->rowCount(), 9);
    QVERIFY(employees->next());
    const QStringList columns = employees->columns();
    // value() takes a position, so the column is looked up by name; a name that is missing would
    // give -1.
    QCOMPARE(employees->value(int(columns.indexOf("LastName"))).toString(), QStringLiteral("Davolio"));
    QCOMPARE(employees->value(int(columns.indexOf("BirthDate"))).toString(), QStringLiteral("1948-12-08"));
    QCOMPARE(employees->value(int(columns.indexOf("Region"))).toString(), QStringLiteral("WA"));
    const QString notes = employees->value(int(columns.indexOf("Notes"))).toString();
    // The length is checked along with the beginning, so that a long text cut short on the way
    // would fail.
    QVERIFY2(notes.startsWith("Education includes a BA in psychology") && notes.size() == 175, qPrintable(notes));
}

void TestOldFile::copiesAccessRowsByChineseNames()
{
    const QString file = fixture(QStringLiteral("zh_jet4.mdb"));
    if (!QFile::exists(file))
        QSKIP(qPrintable(QStringLiteral("%1 is not there: the Access test files are missing").arg(file)));
    const QString table = QStringLiteral("车辆二维日期表费");
    QSqlDatabase target = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("target"));
    target.setDatabaseName(QStringLiteral(":memory:"));
    QVERIFY(target.open());
    // The target has fewer of the source's columns, plus 新列, which the source lacks.
    Sql::exec(target, QStringLiteral("create table %1 (车号营运证 INTEGER, DateCol DATE, 车主姓名电话地址备注说明 TEXT, 新列 TEXT)")
                          .arg(table));
    {
        const auto old = OldFile::open(file);
        const auto rows = old->table(table);
        // The columns are listed in another order than in either table, so values matched by
        // position would land in the wrong ones. 新列 is not listed and has to stay null in all 6
        // rows.
        TableCopy::byName(*rows, target, table, {"车主姓名电话地址备注说明", "DateCol", "车号营运证"});
    }
    QCOMPARE(Sql::scalar(target, QStringLiteral("select count(*) from %1 where 新列 is null").arg(table)).toInt(), 6);
    // Joining with || gives null if either part is null, so this one comparison also shows that
    // both values arrived.
    QCOMPARE(Sql::scalar(target, QStringLiteral("select DateCol || '|' || 车主姓名电话地址备注说明 from %1 where 车号营运证 = 3")
                                     .arg(table)).toString(),
             QStringLiteral("1899-01-01|Pre-1900 years"));
    target.close();
    // The handle has to be let go before removeDatabase(), which otherwise warns that the
    // connection is still in use.
    target = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("target"));
}

void TestOldFile::missingTableIsAnError()
{
    const QString file = fixture(QStringLiteral("DateTestDatabase.mdb"));
    if (!QFile::exists(file))
        QSKIP(qPrintable(QStringLiteral("%1 is not there: the Access test files are missing").arg(file)));
    const auto old = OldFile::open(file);
    // open() stands outside the check, so the error has to come from table() itself and not wait
    // for the first next().
    QVERIFY_THROWS_EXCEPTION(DatabaseError, old->table(QStringLiteral("车辆")));
}

// Real Access files damaged the ways a disk or a careless copy damages them. libmdb may loop,
// crash or refuse on each: whatever it does, reading ends soon in a message naming the file.
void TestOldFile::damagedAccessFilesEndInAMessage_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    // Two files with four kinds of damage each give eight cases.
    for (const char* file : {"DateTestDatabase.mdb", "nwind.mdb"}) {
        for (const char* damage : {"cut after its catalogue page", "noise after its first page", "catalogue page zeroed",
                                   "every page's last quarter scrambled"})
            QTest::addRow("%s, %s", file, damage) << file << damage;
    }
}

void TestOldFile::damagedAccessFilesEndInAMessage()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFile original(fixture(file));
    if (!original.open(QIODevice::ReadOnly))
        QSKIP("the Access test files are missing");
    QByteArray bytes = original.readAll();
    const int page = bytes.at(0x14) == 0 ? 2048 : 4096; // Jet 3 pages are half as large
    // A fixed start makes the damage the same in each run. Each step multiplies and adds, wrapping
    // at 32 bits, and takes bits 16 to 23, because the low bits of such a generator repeat soon.
    // From 7 the first byte is 0x6c.
    quint32 noise = 7;
    const auto scramble = [&](qsizetype from, qsizetype to) {
        // The second bound lets a caller name a range past the end, as happens when the last page
        // is incomplete.
        for (qsizetype i = from; i < to && i < bytes.size(); ++i) {
            noise = noise * 1103515245u + 12345u;
            bytes[i] = char(noise >> 16);
        }
    };
    // Page 0 stays whole in all four cases, so the file still begins like an Access file. With
    // pages of 4096 bytes the cut keeps pages 0 to 2 (12288 bytes), the zeroes fill page 2 (8192
    // to 12287), and the last case scrambles the final 1024 bytes of page 1 and of each page after
    // it.
    if (damage.startsWith("cut"))
        bytes.truncate(3 * page);
    else if (damage.startsWith("noise"))
        scramble(page, bytes.size());
    else if (damage.startsWith("catalogue"))
        bytes.replace(2 * page, page, QByteArray(page, '\0'));
    else
        for (qsizetype at = page; at < bytes.size(); at += page)
            scramble(at + page * 3 / 4, at + page);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.vhx"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        const auto old = OldFile::open(path);
        // The names come from both fixtures, so either file lacks some of them. The error for a
        // missing table is passed over and the next table is tried; a different one is thrown on
        // and ends the reading.
        for (const char* table : {"DateTest", "Customers", "Orders", "Products", "Employees"}) {
            try {
                const auto rows = old->table(QString::fromLatin1(table));
                readAll(*rows);
            } catch (const DatabaseError& e) {
                if (!e.text().startsWith(QStringLiteral("老版本数据文件中没有表")))
                    throw;
            }
        }
    } catch (const AppError& e) {
        error = e.text();
    }
    // The minute covers opening and all five tables together, so a reader caught in a loop has to
    // be stopped within it.
    QVERIFY(clock.elapsed() < 60000);
    // A file whose damage missed every page read is read as it is; otherwise the message names it.
    if (!error.isEmpty())
        QVERIFY2(error.contains(path), qPrintable(error));
    // Reading must not lengthen or shorten even a damaged file.
    QCOMPARE(QFile(path).size(), bytes.size());
}

void TestOldFile::refusesWhatIsNoDataFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("text") << QByteArray("这不是数据库\r\n");
    // SQLite would accept an empty file as an empty database, so it has to be turned away before
    // that.
    QTest::newRow("empty") << QByteArray();
    // In a real Access file this name starts at byte 4, after four other bytes; here it starts at
    // byte 0.
    QTest::newRow("Jet name at the wrong place") << QByteArray("Standard Jet DB and more bytes after it");
}

void TestOldFile::refusesWhatIsNoDataFile()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.vhx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY_THROWS_EXCEPTION(AppError, OldFile::open(path));
    // A path with no file behind it has to be refused as well, not taken as a new database.
    QVERIFY_THROWS_EXCEPTION(AppError, OldFile::open(dir.filePath(QStringLiteral("missing.vhx"))));
}

QTEST_GUILESS_MAIN(TestOldFile)
#include "tst_oldfile.moc"
