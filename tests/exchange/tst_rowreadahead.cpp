// SPDX-License-Identifier: GPL-2.0-or-later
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
    RowReadAhead ahead([&](SheetRow& row) {
        if (given == rows) {
            if (fails)
                throw AppError(QStringLiteral("第 %1 行已损坏").arg(given + 2));
            return false;
        }
        // A text as UTF-8 beside one as QString: both must arrive with their row.
        row.text = QStringLiteral("车主%1").arg(given).toStdString();
        row.cells = {QStringLiteral("鲁B%1").arg(given), given,
                     QVariant::fromValue(SheetText{0, quint32(row.text.size())})};
        row.number = given++ + 2;
        return true;
    });
    SheetRow taken;
    for (int row = 0; row < rows; ++row) {
        QVERIFY(ahead.next(taken));
        QCOMPARE(taken.number, row + 2);
        QCOMPARE(taken.cells.size(), 3);
        QCOMPARE(taken.cells[0], QVariant(QStringLiteral("鲁B%1").arg(row)));
        QCOMPARE(taken.cells[1], QVariant(row));
        QCOMPARE(taken.cell(2), QVariant(QStringLiteral("车主%1").arg(row)));
    }
    if (fails) {
        try {
            ahead.next(taken);
            QFAIL("the damage was not told");
        } catch (const AppError& e) {
            QCOMPARE(e.text(), QStringLiteral("第 %1 行已损坏").arg(rows + 2));
        }
    }
    QVERIFY(!ahead.next(taken));
}

void RowReadAheadTest::stoppingEarlyEndsAReadingThatWaits_data()
{
    QTest::addColumn<int>("cellLength");
    QTest::addColumn<int>("mostAhead");
    QTest::addColumn<bool>("asUtf8");
    QTest::newRow("short cells") << 8 << 10000 << false;
    // A hostile sheet's rows may each hold millions of characters.
    QTest::newRow("cells of a million characters") << 1000000 << 20 << false;
    QTest::newRow("cells of a million characters as UTF-8") << 1000000 << 20 << true;
}

void RowReadAheadTest::stoppingEarlyEndsAReadingThatWaits()
{
    QFETCH(int, cellLength);
    QFETCH(int, mostAhead);
    QFETCH(bool, asUtf8);
    const QString cell(cellLength, QChar(u'鲁'));
    const std::string utf8 = cell.toStdString();
    std::atomic<int> given = 0;
    {
        RowReadAhead ahead([&](SheetRow& row) {
            row.text = asUtf8 ? utf8 : std::string();
            row.cells = {asUtf8 ? QVariant::fromValue(SheetText{0, quint32(utf8.size())}) : QVariant(cell)};
            row.number = ++given;
            return true;
        });
        SheetRow taken;
        QVERIFY(ahead.next(taken));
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
