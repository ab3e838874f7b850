// SPDX-License-Identifier: GPL-2.0-or-later
// The word-at-a-time NOCASE collation against the engine's own: the same order for every pair of
// texts, and indexes built with it that the engine's own checks accept.
#include "nocasecollation.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Compares the order given by NocaseCollation::compare() with the one SQLite gives by itself.
// ours() cuts the result down to its sign and EngineOrder asks an in-memory connection for the
// same -1, 0 or 1, first on chosen pairs, then on 20000 random ones. The last test builds an index
// on a connection with the collation installed, closes it, and opens the file again without it, so
// that SQLite judges the index by its own order.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// A connection with the engine's own NOCASE, answering how it orders two texts.
class EngineOrder {
public:
    // install() is not called on this connection, so nocase here means SQLite's own. The statement
    // is prepared once and reused for each pair.
    EngineOrder()
    {
        sqlite3_open(":memory:", &m_db);
        sqlite3_prepare_v2(m_db,
                           "select case when ?1 = ?2 collate nocase then 0 "
                           "when ?1 < ?2 collate nocase then -1 else 1 end",
                           -1, &m_statement, nullptr);
    }
    ~EngineOrder()
    {
        // The statement goes first: sqlite3_close() refuses to close a connection that still has
        // one.
        sqlite3_finalize(m_statement);
        sqlite3_close(m_db);
    }
    // The lengths are passed, so a NUL byte counts as part of the text. An empty QByteArray still
    // has a non-null pointer and is bound as empty text; a null would make both comparisons null
    // and end in the else branch as 1.
    int operator()(const QByteArray& a, const QByteArray& b)
    {
        sqlite3_bind_text(m_statement, 1, a.constData(), int(a.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(m_statement, 2, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        sqlite3_step(m_statement);
        const int order = sqlite3_column_int(m_statement, 0);
        // Without the reset the next call could not bind new values; the result has to be read
        // before it.
        sqlite3_reset(m_statement);
        return order;
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_statement = nullptr;
};

// A comparison may return any number of the right sign, so it is reduced before comparing: 5
// becomes 1 - 0 = 1, and -3 becomes 0 - 1 = -1.
int ours(const QByteArray& a, const QByteArray& b)
{
    return sign(NocaseCollation::compare(nullptr, int(a.size()), a.constData(), int(b.size()), b.constData()));
}

// Texts from the bytes where the two could part: letters of both cases and the bytes on either side
// of them, NUL, digits, and the bytes of Chinese text; many share long beginnings.
QByteArray randomText(QRandomGenerator& random)
{
    // The NUL is added separately because a QByteArray made from a plain literal ends at the first
    // one. 鲁 adds three bytes that are drawn singly, so many texts are not valid UTF-8.
    static const QByteArray bytes = QByteArray("aAzZ@[`{_0 \xe9\x80\xff") + QByteArray(1, '\0') + QByteArray("鲁");
    // One text in three starts with these 8 bytes (three for 鲁, five for A1000). With 0 to 19
    // random bytes after them, lengths run from 0 to 27.
    QByteArray text = random.bounded(3) == 0 ? QByteArray("鲁A1000") : QByteArray();
    const int length = random.bounded(20);
    for (int i = 0; i < length; ++i)
        text += bytes[random.bounded(int(bytes.size()))];
    return text;
}

} // namespace

class TestNocaseCollation : public QObject {
    Q_OBJECT
private slots:
    void ordersAsTheEngine_data();
    void ordersAsTheEngine();
    void ordersRandomTextsAsTheEngine();
    void indexBuiltWithItPassesTheEngineCheck();
};

void TestNocaseCollation::ordersAsTheEngine_data()
{
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::newRow("letters of either case") << QByteArray("abcXYZ") << QByteArray("ABCxyz");
    QTest::newRow("beginning of the other") << QByteArray("鲁A1000") << QByteArray("鲁A10000");
    QTest::newRow("both empty") << QByteArray() << QByteArray();
    QTest::newRow("empty against a letter") << QByteArray() << QByteArray("a");
    // Shows which way case is folded. SQLite folds to lower case, so Z counts as z (0x7a) and
    // sorts after [ (0x5b); folded to upper case it would be 0x5a and sort before it.
    QTest::newRow("letter against the byte after Z") << QByteArray("Z") << QByteArray("[");
    QTest::newRow("letter against underscore") << QByteArray("z") << QByteArray("_");
    // Bytes compare as unsigned: 0xe9 sorts after a letter, while as a signed char it would be
    // negative and sort before it.
    QTest::newRow("high byte against a letter") << QByteArray("\xe9") << QByteArray("A");
    // The first 16 bytes differ in case alone, so the order rests on the 17th, q against R.
    QTest::newRow("case apart, then a difference past a word")
        << QByteArray("ABCDEFGHIJKLMNOPq") << QByteArray("abcdefghijklmnopR");
    QTest::newRow("Chinese apart in the second word") << QByteArray("鲁A10000规费") << QByteArray("鲁A10000管理费");
    // SQLite's NOCASE stops at a NUL that both texts share and then goes by length. This pair, 4
    // bytes each, is therefore equal, and in the next one 3 bytes sort before 5.
    QTest::newRow("same to a NUL, apart after it") << QByteArray("ab\0x", 4) << QByteArray("ab\0y", 4);
    QTest::newRow("same to a NUL, longer after it") << QByteArray("ab\0", 3) << QByteArray("ab\0yz", 5);
    QTest::newRow("NUL against a letter") << QByteArray("ab\0", 3) << QByteArray("abc");
    QTest::newRow("NUL within a word, apart after it")
        << QByteArray("abcdefg\0xyzabcdef", 17) << QByteArray("abcdefg\0XYAabcdef", 17);
    QTest::newRow("letter against a NUL within a word")
        << QByteArray("abcdefgh", 8) << QByteArray("abc\0efgh", 8);
    QTest::newRow("case apart in a word and in the byte after it")
        << QByteArray("ABCDEFGHIj") << QByteArray("abcdefghiJ");
    QTest::newRow("apart in the last byte, past a word") << QByteArray("鲁A10000") << QByteArray("鲁A10001");
    // The first four and the last four of five bytes overlap in three; the difference, e against
    // F, lies in the last four alone.
    QTest::newRow("five bytes, case apart in both fours") << QByteArray("aBcDe") << QByteArray("AbCdF");
    QTest::newRow("six bytes of Chinese") << QByteArray("规费") << QByteArray("管理");
    QTest::newRow("NUL in the last four of a short text") << QByteArray("abcd\0f", 6) << QByteArray("ABCD\0g", 6);
    QTest::newRow("three bytes, case apart") << QByteArray("xY[") << QByteArray("Xy_");
}

void TestNocaseCollation::ordersAsTheEngine()
{
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    EngineOrder engine;
    // Asked both ways round, since a comparison can be right for one order of its arguments and
    // wrong for the other.
    QCOMPARE(ours(a, b), engine(a, b));
    QCOMPARE(ours(b, a), engine(b, a));
}

void TestNocaseCollation::ordersRandomTextsAsTheEngine()
{
    EngineOrder engine;
    // The fixed seed gives the same pairs in each run, so a failure can be repeated.
    QRandomGenerator random(20261215);
    for (int i = 0; i < 20000; ++i) {
        const QByteArray a = randomText(random);
        // One pair in four is a text and its upper-case form. toUpper() changes ASCII letters
        // alone, as NOCASE does, so these are equal; two independent random texts rarely would be.
        const QByteArray b = random.bounded(4) == 0 ? a.toUpper() : randomText(random);
        if (ours(a, b) != engine(a, b))
            QFAIL(qPrintable(QStringLiteral("%1 against %2").arg(QString::fromLatin1(a.toHex()), QString::fromLatin1(b.toHex()))));
    }
}

void TestNocaseCollation::indexBuiltWithItPassesTheEngineCheck()
{
    QTemporaryDir folder;
    const QByteArray path = folder.filePath(QStringLiteral("t.db")).toUtf8();
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.constData(), &db), SQLITE_OK);
    // Has to come before the index is created, which is sorted with whatever NOCASE the connection
    // has then.
    QVERIFY(NocaseCollation::install(db));
    QCOMPARE(sqlite3_exec(db, "create table t (x text collate nocase, y text collate nocase)", nullptr, nullptr, nullptr),
             SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    // One transaction around the inserts and the index saves a commit for each of the 5000 rows.
    sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "insert into t values (?, ?)", -1, &insert, nullptr);
    QRandomGenerator random(7);
    for (int i = 0; i < 5000; ++i) {
        const QByteArray x = randomText(random);
        const QByteArray y = randomText(random);
        sqlite3_bind_text(insert, 1, x.constData(), int(x.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 2, y.constData(), int(y.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    // The second column decides among rows with equal x. There are such rows: about one x in
    // thirty is empty (2/3 without the common beginning, times 1/20 of length 0).
    QCOMPARE(sqlite3_exec(db, "create index t_x_y on t (x, y)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    // A seek for every row under the engine's own collation finds its index entry only where the
    // index is in the engine's order.
    QCOMPARE(sqlite3_open(path.constData(), &db), SQLITE_OK);
    sqlite3_stmt* check = nullptr;
    sqlite3_prepare_v2(db, "pragma integrity_check", -1, &check, nullptr);
    // A sound database gives the single row ok and a damaged one gives its problems, so the first
    // row is enough.
    QCOMPARE(sqlite3_step(check), SQLITE_ROW);
    // Copied here because SQLite frees the text when the statement is finalized.
    const QByteArray verdict(reinterpret_cast<const char*>(sqlite3_column_text(check, 0)));
    sqlite3_finalize(check);
    sqlite3_close(db);
    // Compared last, because a failing QCOMPARE returns at once and would leave the statement and
    // connection open.
    QCOMPARE(verdict, QByteArray("ok"));
}

QTEST_GUILESS_MAIN(TestNocaseCollation)
#include "tst_nocasecollation.moc"
