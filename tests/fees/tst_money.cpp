// SPDX-License-Identifier: GPL-2.0-or-later
// Amounts in whole 分: what a clerk may type, how a stored amount is read, how an amount is written.
#include "errors.h"
#include "money.h"

#include <QTest>
#include <limits>

// Checks the conversions between text, stored values and whole 分 as 64-bit integers. Typed text is
// read strictly and refused with an exact message, stored values are rounded to the nearest 分, and
// 分 are written back as yuan without needless zeros. Each test function takes its rows from the
// function of the same name ending in _data, so a new case is one more row there.
class TestMoney : public QObject {
    Q_OBJECT
private slots:
    void typedAmount_data();
    void typedAmount();
    void refusedTypedAmount_data();
    void refusedTypedAmount();
    void storedAmount_data();
    void storedAmount();
    void yuanText_data();
    void yuanText();
};

void TestMoney::typedAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("fen");
    QTest::newRow("zero") << u"0"_qs << qint64(0);
    QTest::newRow("whole") << u"120"_qs << qint64(12000);
    QTest::newRow("jiao") << u"120.5"_qs << qint64(12050);
    QTest::newRow("fen") << u"120.05"_qs << qint64(12005);
    QTest::newRow("trailing zero") << u"120.50"_qs << qint64(12050);
    QTest::newRow("point only after") << u"120."_qs << qint64(12000);
    QTest::newRow("no leading digit") << u".5"_qs << qint64(50);
    QTest::newRow("one fen") << u"0.01"_qs << qint64(1);
    // 0.29 * 100 is 28.999… in binary: the digits are read as 分, not through a fraction.
    QTest::newRow("binary trap") << u"0.29"_qs << qint64(29);
    QTest::newRow("spaces") << u" 35 "_qs << qint64(3500);
    // The highest amount accepted: one 分 more is 10000000, which is among the refused ones.
    QTest::newRow("just below the ceiling") << u"9999999.99"_qs << qint64(999999999);
}

void TestMoney::typedAmount()
{
    QFETCH(QString, typed);
    QFETCH(qint64, fen);
    QCOMPARE(Money::fenFromTyped(typed), fen);
}

void TestMoney::refusedTypedAmount_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QString() << u"金额“”不是有效的数字"_qs;
    QTest::newRow("letters") << u"abc"_qs << u"金额“abc”不是有效的数字"_qs;
    QTest::newRow("nan") << u"nan"_qs << u"金额“nan”不是有效的数字"_qs;
    QTest::newRow("inf") << u"inf"_qs << u"金额“inf”不是有效的数字"_qs;
    QTest::newRow("exponent") << u"1e3"_qs << u"金额“1e3”不是有效的数字"_qs;
    QTest::newRow("thousands separator") << u"1,200"_qs << u"金额“1,200”不是有效的数字"_qs;
    QTest::newRow("negative") << u"-35"_qs << u"金额“-35”是负数"_qs;
    // Refused for its sign although its value is zero.
    QTest::newRow("negative zero") << u"-0"_qs << u"金额“-0”是负数"_qs;
    QTest::newRow("three decimals") << u"120.555"_qs << u"金额“120.555”的小数超过两位（最小到分）"_qs;
    QTest::newRow("the ceiling") << u"10000000"_qs << u"金额“10000000”过大（一笔缴费须少于一千万元）"_qs;
    // With 23 digits this does not fit into 64 bits; it must be reported as too large and not wrap
    // around to some acceptable amount.
    QTest::newRow("far beyond") << u"99999999999999999999999"_qs
                                << u"金额“99999999999999999999999”过大（一笔缴费须少于一千万元）"_qs;
}

void TestMoney::refusedTypedAmount()
{
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    try {
        Money::fenFromTyped(typed);
        // Reached only if nothing was thrown. Another type of exception is not caught here and
        // fails the test as well.
        QFAIL("accepted");
    } catch (const AppError& e) {
        QCOMPARE(e.text(), reason);
    }
}

void TestMoney::storedAmount_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<qint64>("fen");
    QTest::newRow("whole") << QVariant(350.0) << qint64(35000);
    QTest::newRow("jiao") << QVariant(350.5) << qint64(35050);
    QTest::newRow("binary trap") << QVariant(0.29) << qint64(29);
    // 0.1 + 0.2 gives 0.30000000000000004 in binary, which must still be read as 30 分.
    QTest::newRow("sum of fractions") << QVariant(0.1 + 0.2) << qint64(30);
    QTest::newRow("below a fen rounds") << QVariant(120.004) << qint64(12000);
    // 0.125 is exact in binary, so this is a true half: 12.5 分 becomes 13.
    QTest::newRow("half a fen rounds up") << QVariant(0.125) << qint64(13);
    QTest::newRow("negative") << QVariant(-35.5) << qint64(-3550);
    QTest::newRow("text of a number") << QVariant(u"120.5"_qs) << qint64(12050);
}

void TestMoney::storedAmount()
{
    QFETCH(QVariant, stored);
    QFETCH(qint64, fen);
    QCOMPARE(Money::fenFromStored(stored), fen);
}

void TestMoney::yuanText_data()
{
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << u"0"_qs;
    QTest::newRow("whole") << qint64(12000) << u"120"_qs;
    QTest::newRow("jiao") << qint64(12050) << u"120.5"_qs;
    QTest::newRow("fen") << qint64(12005) << u"120.05"_qs;
    QTest::newRow("one fen") << qint64(1) << u"0.01"_qs;
    QTest::newRow("negative") << qint64(-5) << u"-0.05"_qs;
    QTest::newRow("large") << qint64(123456789012345) << u"1234567890123.45"_qs;
    // The lowest 64-bit value has no positive counterpart, so it cannot be written by simply
    // negating it and putting a minus in front.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << u"-92233720368547758.08"_qs;
}

void TestMoney::yuanText()
{
    QFETCH(qint64, fen);
    QFETCH(QString, text);
    QCOMPARE(Money::yuanText(fen), text);
}

// No application object is created, since the conversions need neither windows nor an event loop.
QTEST_APPLESS_MAIN(TestMoney)
#include "tst_money.moc"
