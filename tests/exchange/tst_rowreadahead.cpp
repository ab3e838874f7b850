#include "errors.h"
#include "rowreadahead.h"

#include <QTest>
#include <atomic>

// The import reads its rows on a thread of its own; the storing side must see exactly what the
// reading gave, in order, an error at the point it happened, and a stop must not leave the
// reading running on or hanging.
class RowReadAheadTest : public QObject {
    Q_OBJECT
private slots:
    void rowsComeInOrderThenTheEndOrTheError_data();
    void rowsComeInOrderThenTheEndOrTheError();
    void stoppingEarlyEndsAReadingThatWaits_data();
    void stoppingEarlyEndsAReadingThatWaits();
};

void RowReadAheadTest::rowsComeInOrderThenTheEndOrTheError_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("fails");
    // Around a hand-over's size, and past the few that may wait.
    for (const int rows : {0, 1, 127, 128, 129, 5000}) {
        QTest::addRow("%d rows, then the end", rows) << rows << false;
        QTest::addRow("%d rows, then damage", rows) << rows << true;
    }
}

void RowReadAheadTest::rowsComeInOrderThenTheEndOrTheError()
{
    QFETCH(int, rows);
    QFETCH(bool, fails);
    int given = 0;
    RowReadAhead ahead([&](QVector<QVariant>& values, int& sheetRow) {
        if (given == rows) {
            if (fails)
                throw AppError(QStringLiteral("第 %1 行已损坏").arg(given + 2));
            return false;
        }
        values = {QStringLiteral("鲁B%1").arg(given), given};
        sheetRow = given++ + 2;
        return true;
    });
    QVector<QVariant> values;
    int sheetRow = 0;
    for (int row = 0; row < rows; ++row) {
        QVERIFY(ahead.next(values, sheetRow));
        QCOMPARE(sheetRow, row + 2);
        QCOMPARE(values, (QVector<QVariant>{QStringLiteral("鲁B%1").arg(row), row}));
    }
    if (fails) {
        try {
            ahead.next(values, sheetRow);
            QFAIL("the damage was not told");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("第 %1 行已损坏").arg(rows + 2));
        }
    }
    QVERIFY(!ahead.next(values, sheetRow));
}

void RowReadAheadTest::stoppingEarlyEndsAReadingThatWaits_data()
{
    QTest::addColumn<int>("cellLength");
    QTest::addColumn<int>("mostAhead");
    QTest::newRow("short cells") << 8 << 10000;
    // A hostile sheet's rows may each hold millions of characters.
    QTest::newRow("cells of a million characters") << 1000000 << 20;
}

void RowReadAheadTest::stoppingEarlyEndsAReadingThatWaits()
{
    QFETCH(int, cellLength);
    QFETCH(int, mostAhead);
    const QString cell(cellLength, QChar(u'鲁'));
    std::atomic<int> given = 0;
    {
        RowReadAhead ahead([&](QVector<QVariant>& values, int& sheetRow) {
            values = {cell};
            sheetRow = ++given;
            return true;
        });
        QVector<QVariant> values;
        int sheetRow = 0;
        QVERIFY(ahead.next(values, sheetRow));
        QTest::qWait(100);
        // An endless sheet is read only a little ahead of the storing.
        QVERIFY2(given < mostAhead, qPrintable(QString::number(given)));
    }
    const int atStop = given;
    QTest::qWait(20);
    QCOMPARE(given.load(), atStop);
}

QTEST_GUILESS_MAIN(RowReadAheadTest)
#include "tst_rowreadahead.moc"
