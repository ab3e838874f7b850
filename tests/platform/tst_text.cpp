// SPDX-License-Identifier: GPL-2.0-or-later
// GBK lengths, list files and the program's date formats.
#include "dateformat.h"
#include "gbktext.h"

#include <QTemporaryDir>
#include <QTest>

// Qt Test runs each private slot as a test, and a slot ending in _data fills the rows for the slot
// it is named after, which then runs once per row.
class TestText : public QObject {
    Q_OBJECT
private slots:
    void gbkLengths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bytes");
        // The Chinese character takes two bytes in GBK and the six ASCII characters one each, so 2
        // + 6 = 8.
        QTest::newRow("plate") << QStringLiteral("鲁A12345") << 8;
        QTest::newRow("ascii") << QStringLiteral("A1") << 2;
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("prefix") << QStringLiteral("鲁A") << 3;
        // Full-width brackets and digits are double-byte too: 3 × 2 = 6, although they look like
        // ASCII.
        QTest::newRow("full-width") << QStringLiteral("（１）") << 6;
    }
    void gbkLengths()
    {
        QFETCH(QString, text);
        QFETCH(int, bytes);
        QCOMPARE(Gbk::byteLength(text), bytes);
        // The round trip catches an encoding that has the right length but loses or changes a
        // character.
        QCOMPARE(Gbk::decode(Gbk::encode(text)), text);
    }

    void charsInBytes()
    {
        // The limit is in bytes and the result in characters: 2 bytes for the first and 1 for the
        // A use up the 3.
        QCOMPARE(Gbk::charsInBytes(QStringLiteral("鲁A123"), 3), 2);
        QCOMPARE(Gbk::charsInBytes(QStringLiteral("鲁A123"), 1), 0); // half a character is no character
        // A limit beyond the end of the text gives the text's own length, not the limit.
        QCOMPARE(Gbk::charsInBytes(QStringLiteral("AB"), 9), 2);
    }

    void listFileParse_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QByteArray gui = Gbk::encode(QStringLiteral("规费"));
        const QByteArray guan = Gbk::encode(QStringLiteral("管理费"));
        QTest::newRow("crlf with final break") << gui + "\r\n" + guan + "\r\n" << QStringList{"规费", "管理费"};
        QTest::newRow("last line without break") << gui + "\r\n" + guan << QStringList{"规费", "管理费"};
        QTest::newRow("lf") << gui + "\n" + guan + "\n" << QStringList{"规费", "管理费"};
        QTest::newRow("cr") << gui + "\r" + guan << QStringList{"规费", "管理费"};
        // Two breaks in a row enclose one empty line, while a break at the very end, as in the
        // first row, adds none.
        QTest::newRow("empty line inside kept") << gui + "\r\n\r\n" + guan << QStringList{"规费", "", "管理费"};
        QTest::newRow("empty file") << QByteArray() << QStringList{};
    }
    void listFileParse()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(ListFile::parse(bytes), lines);
    }

    void listFileWritesGbkWithCrLf()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mymc.txt"));
        ListFile::write(path, {QStringLiteral("规费"), QStringLiteral("管理费")});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The raw bytes are compared so that the CR LF pairs show, including the one after the
        // last line, which read would hide.
        QCOMPARE(f.readAll(), Gbk::encode(QStringLiteral("规费\r\n管理费\r\n")));
        QCOMPARE(ListFile::read(path), (QStringList{"规费", "管理费"}));
        // A file that does not exist reads as an empty list.
        QVERIFY(ListFile::read(dir.filePath(QStringLiteral("missing.txt"))).isEmpty());
    }

    void shortDateFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("start-up") << "yyyy-M-d" << "2005-3-5";
        // QDate's own patterns know only lower-case y and d, so this row and the receipt row need
        // ShortDate to accept the upper-case letters.
        QTest::newRow("upper case") << "YYYY-MM-DD" << "2005-03-05";
        QTest::newRow("statistics") << "yyyy-MM-dd" << "2005-03-05";
        QTest::newRow("receipt") << "YYYY年MM月DD日" << "2005年03月05日";
    }
    void shortDateFormats()
    {
        QFETCH(QString, format);
        QFETCH(QString, text);
        // The format is shared state that outlives this row, so the value found here is put back
        // once the comparisons have passed.
        const QString before = ShortDate::format();
        ShortDate::setFormat(format);
        QCOMPARE(ShortDate::toText(QDate(2005, 3, 5)), text);
        QCOMPARE(ShortDate::parse(text), QDate(2005, 3, 5));
        ShortDate::setFormat(before);
    }

    void parsesYearFirstDatesWhateverTheFormat()
    {
        QCOMPARE(ShortDate::parse(QStringLiteral("2005/3/1")), QDate(2005, 3, 1));
        QCOMPARE(ShortDate::parse(QStringLiteral("2005-03-01")), QDate(2005, 3, 1));
        // Month 13 gives an invalid date and does not roll over into the next year.
        QVERIFY(!ShortDate::parse(QStringLiteral("2005-13-01")).isValid());
        QVERIFY(!ShortDate::parse(QStringLiteral("abc")).isValid());
    }

    void regionalDateKeepsTheCentury()
    {
        // The layout depends on the regional settings, so only the four-digit year is checked; a
        // two-digit "05" would fail.
        QVERIFY(RegionalDate::toText(QDate(2005, 3, 5)).contains(QLatin1String("2005")));
        QVERIFY(RegionalDate::toText(QDate()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestText)
#include "tst_text.moc"
