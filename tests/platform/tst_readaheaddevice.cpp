// SPDX-License-Identifier: GPL-2.0-or-later
// A device read ahead on a thread of its own gives the same bytes as its source, in order, ends
// where the source ends or fails, and holds only a few chunks whatever the source's length.
#include "readaheaddevice.h"
#include "trickledevice.h"

#include <QTest>
#include <atomic>
#include <memory>

namespace {

// Counted bytes without end, or until `failAfter`, where a read fails with a Chinese reason.
class EndlessDevice : public QIODevice {
public:
    explicit EndlessDevice(std::atomic<qint64>& produced, qint64 failAfter = -1)
        : m_produced(produced), m_failAfter(failAfter)
    {
        // As the zip entries: what is produced is what the reader was asked for.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char* data, qint64 max) override
    {
        qint64 n = max;
        if (m_failAfter >= 0) {
            n = std::min(max, m_failAfter - m_produced);
            if (n == 0) {
                setErrorString(QStringLiteral("压缩数据已损坏"));
                return -1;
            }
        }
        for (qint64 i = 0; i < n; ++i)
            data[i] = char((m_produced + i) % 251);
        m_produced += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::atomic<qint64>& m_produced;
    qint64 m_failAfter;
};

QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

// Everything `device` gives in reads of at most `step` bytes, up to its end or failure.
QByteArray readAll(QIODevice& device, qint64 step, qint64& last)
{
    QByteArray all;
    QByteArray piece(step, Qt::Uninitialized);
    while ((last = device.read(piece.data(), step)) > 0)
        all.append(piece.constData(), last);
    return all;
}

} // namespace

class ReadAheadDeviceTest : public QObject {
    Q_OBJECT
private slots:
    void givesTheSourceBytesInOrder_data();
    void givesTheSourceBytesInOrder();
    void failureComesAfterTheBytesBeforeIt();
    void readsOnlyAFewChunksAheadAndStopsWhenDropped();
};

void ReadAheadDeviceTest::givesTheSourceBytesInOrder_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("sourceStep"); // the most the source gives per read
    QTest::addColumn<qint64>("chunk");
    QTest::addColumn<qint64>("readStep");
    QTest::newRow("empty source") << qint64(0) << qint64(100) << qint64(64) << qint64(10);
    QTest::newRow("less than a chunk") << qint64(50) << qint64(100) << qint64(64) << qint64(1000);
    QTest::newRow("many chunks, reads across them") << qint64(10000) << qint64(10000) << qint64(64) << qint64(100);
    QTest::newRow("a trickling source, short chunks") << qint64(5000) << qint64(7) << qint64(64) << qint64(33);
    QTest::newRow("the sheet's sizes") << qint64(3 << 20) << qint64(1 << 20) << ReadAheadDevice::defaultChunk
                                       << qint64(64 * 1024);
}

void ReadAheadDeviceTest::givesTheSourceBytesInOrder()
{
    QFETCH(qint64, size);
    QFETCH(qint64, sourceStep);
    QFETCH(qint64, chunk);
    QFETCH(qint64, readStep);
    const QByteArray bytes = pattern(size);
    ReadAheadDevice device(std::make_unique<TrickleDevice>(bytes, sourceStep), chunk, 2);
    qint64 last = 0;
    QCOMPARE(readAll(device, readStep, last), bytes);
    QCOMPARE(last, qint64(0));
    QCOMPARE(device.read(1).size(), 0); // still the end when asked again
}

void ReadAheadDeviceTest::failureComesAfterTheBytesBeforeIt()
{
    std::atomic<qint64> produced = 0;
    const qint64 good = 1000;
    ReadAheadDevice device(std::make_unique<EndlessDevice>(produced, good), 64, 3);
    qint64 last = 0;
    QCOMPARE(readAll(device, 100, last), pattern(good));
    QCOMPARE(last, qint64(-1));
    QCOMPARE(device.errorString(), QStringLiteral("压缩数据已损坏"));
}

void ReadAheadDeviceTest::readsOnlyAFewChunksAheadAndStopsWhenDropped()
{
    std::atomic<qint64> produced = 0;
    const qint64 chunk = 1024;
    const size_t ahead = 4;
    {
        ReadAheadDevice device(std::make_unique<EndlessDevice>(produced), chunk, ahead);
        QCOMPARE(device.read(10).size(), 10);
        QTest::qWait(200);
        // The chunk taken, those waiting, and the one the thread holds until there is room.
        QVERIFY2(produced <= qint64(ahead + 2) * chunk, qPrintable(QString::number(produced)));
    } // dropped with the source still giving: the thread stops
    QVERIFY(produced >= chunk);
}

QTEST_GUILESS_MAIN(ReadAheadDeviceTest)
#include "tst_readaheaddevice.moc"
