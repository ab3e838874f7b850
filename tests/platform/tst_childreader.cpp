// SPDX-License-Identifier: GPL-2.0-or-later
// Files read by the child program: the frames it sends are checked, and a hostile file ends in a
// message that names it, soon, whatever the child does with it.
#include "childreader.h"
#include "errors.h"
#include "frames.h"
#include "sheetreader.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

// Checks the child reader from both ends. Value lists are encoded and decoded through Frames in
// memory, and damaged payloads must be refused. Damaged .xls files are then written to a temporary
// folder and read through SheetReader, where each must end in an AppError naming the file. Each
// _data method fills the rows that the test of the same name runs on, one at a time.
class TestChildReader : public QObject {
    Q_OBJECT
private slots:
    void valuesCrossUnchanged();
    void malformedValuesRefused_data();
    void malformedValuesRefused();
    void hostileSpreadsheetsEndInAMessage_data();
    void hostileSpreadsheetsEndInAMessage();
    void helperLiesBesideTheProgram();

private:
    QTemporaryDir m_dir;
};

void TestChildReader::valuesCrossUnchanged()
{
    // The byte array needs its explicit length 3, since it starts with a zero byte and would
    // otherwise be taken as empty.
    const QVariantList values{QVariant(), qint64(-7), 2.5, QStringLiteral("粤A12345"), QByteArray("\0\1\2", 3),
                              true, QDate(1999, 12, 31), QDateTime(QDate(2005, 3, 1), QTime(8, 30, 15)),
                              QTime(23, 59, 59), QString()};
    QVariantList back;
    QVERIFY(Frames::decodeValues(Frames::encodeValues(values), &back));
    QCOMPARE(back, values);
}

void TestChildReader::malformedValuesRefused_data()
{
    QTest::addColumn<QByteArray>("payload");
    const QByteArray text = Frames::encodeValues({QStringLiteral("车号")});
    QTest::newRow("text cut short") << text.left(text.size() - 1);
    // The literal is split because a hex escape takes every hex digit after it, and a, b and c are
    // hex digits. The length is 5 + 3 = 8 bytes.
    QTest::newRow("text longer than the frame") << QByteArray("\x03\xff\xff\xff\x7f" "abc", 8);
    QTest::newRow("number cut short") << Frames::encodeValues({qint64(1)}).left(5);
    QTest::newRow("unknown kind of value") << QByteArray("\x63", 1);
    QTest::newRow("yes/no that is neither") << QByteArray("\x05\x02", 2);
    QTest::newRow("time past midnight") << QByteArray("\x08\xff\xff\xff\x7f", 5);
}

void TestChildReader::malformedValuesRefused()
{
    QFETCH(QByteArray, payload);
    QVariantList values;
    QVERIFY(!Frames::decodeValues(payload, &values));
}

void TestChildReader::hostileSpreadsheetsEndInAMessage_data()
{
    QTest::addColumn<QByteArray>("content");
    const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    QByteArray noise;
    // A fixed seed gives the same noise on each run, so a failure can be repeated. The unsigned
    // arithmetic wraps at 2^32 by definition.
    quint32 seed = 99;
    for (int i = 0; i < 64 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Keeps bits 16 to 23, as the low bits of such a generator repeat quickly. The first byte
        // is 0xB0.
        noise += char(seed >> 16);
    }
    QTest::newRow("compound file header only") << compound;
    QTest::newRow("compound file header, then noise") << compound + noise;
    // A sector size of 2^30 and a directory far beyond the end of the file.
    QByteArray header = compound + QByteArray(512 - 8, '\0');
    header[0x1E] = 30;
    header[0x30] = char(0xff);
    header[0x31] = char(0xff);
    header[0x32] = char(0xff);
    // The whole file is 512 + 4096 = 4608 bytes, far less than one such sector.
    QTest::newRow("sector sizes that cannot be") << header + noise.left(4096);
}

void TestChildReader::hostileSpreadsheetsEndInAMessage()
{
    QFETCH(QByteArray, content);
    const QString path = m_dir.filePath(QStringLiteral("车辆.xls"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    // Closing flushes the buffered bytes, so the reader sees the full content.
    file.close();
    QElapsedTimer clock;
    clock.start();
    QString error;
    try {
        auto reader = SheetReader::open(path);
        SheetRow row;
        // Rows are drained because the failure may come from a later row rather than from open().
        while (reader->nextRow(row)) {
        }
    } catch (const AppError& e) {
        error = e.text();
    }
    QVERIFY(clock.elapsed() < 60000);
    // If nothing was thrown, error is still empty and this fails, so reading the file without
    // complaint does not pass.
    QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
}

void TestChildReader::helperLiesBesideTheProgram()
{
    // Tests land where the programs do, so they find it as the programs will.
    QVERIFY(QFileInfo(ChildReader::programPath()).isExecutable());
}

QTEST_GUILESS_MAIN(TestChildReader)
#include "tst_childreader.moc"
