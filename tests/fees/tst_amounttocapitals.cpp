/*
 * Checks the spelling of amounts in Chinese capital numerals in two forms, whole yuan from an int
 * and fen from a qint64. Each form has a table of rows and a test function that Qt Test runs once
 * per row, comparing the whole text. The last test takes the fen amounts that can have no text and
 * expects AppError for them.
 */
#include "amounttocapitals.h"
#include "errors.h"

#include <QTest>
#include <limits>

class TestAmountToCapitals : public QObject {
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
    void capitalsOfFen_data();
    void capitalsOfFen();
    void fenBeyondTheUnitsIsRefused();
};

void TestAmountToCapitals::capitals_data()
{
    QTest::addColumn<int>("amount");
    QTest::addColumn<QString>("expected");
    // Every digit is written with its unit; zeros are not merged.
    QTest::newRow("0") << 0 << u"零元"_qs;
    QTest::newRow("8") << 8 << u"捌元"_qs;
    QTest::newRow("35") << 35 << u"叁拾伍元"_qs;
    QTest::newRow("100") << 100 << u"壹佰零拾零元"_qs;
    QTest::newRow("120") << 120 << u"壹佰贰拾零元"_qs;
    QTest::newRow("350") << 350 << u"叁佰伍拾零元"_qs;
    QTest::newRow("1005") << 1005 << u"壹仟零佰零拾伍元"_qs;
    QTest::newRow("2500") << 2500 << u"贰仟伍佰零拾零元"_qs;
    // The place counted from the right picks the unit: 120000 gives 1 at 拾, 2 at 万, then four
    // zeros at 仟, 佰, 拾 and 元.
    QTest::newRow("120000") << 120000 << u"壹拾贰万零仟零佰零拾零元"_qs;
    QTest::newRow("123456") << 123456 << u"壹拾贰万叁仟肆佰伍拾陆元"_qs;
    QTest::newRow("100000000") << 100000000 << u"壹亿零仟零佰零拾零万零仟零佰零拾零元"_qs;
    QTest::newRow("999999999") << 999999999 << u"玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元"_qs;
    // Ten digits continue the unit pattern.
    QTest::newRow("1234567890") << 1234567890 << u"壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾零元"_qs;
    QTest::newRow("int max") << std::numeric_limits<int>::max()
                             << u"贰拾壹亿肆仟柒佰肆拾捌万叁仟陆佰肆拾柒元"_qs;
    // A negative amount is its absolute value with "负" in front.
    QTest::newRow("-35") << -35 << u"负叁拾伍元"_qs;
    // Its absolute value, 2147483648, does not fit an int, so the sign has to come off in a wider
    // type.
    QTest::newRow("int min") << std::numeric_limits<int>::min()
                             << u"负贰拾壹亿肆仟柒佰肆拾捌万叁仟陆佰肆拾捌元"_qs;
}

void TestAmountToCapitals::capitals()
{
    QFETCH(int, amount);
    QFETCH(QString, expected);
    QCOMPARE(AmountToCapitals(amount), expected);
}

void TestAmountToCapitals::capitalsOfFen_data()
{
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("expected");
    // Whole yuan as above, then 整 unless there are 分; 零角 stands before 分.
    QTest::newRow("0") << qint64(0) << u"零元整"_qs;
    QTest::newRow("120") << qint64(12000) << u"壹佰贰拾零元整"_qs;
    // 12050 fen are 120 yuan and 50 fen: 5 at 角, nothing at 分, so 整 closes the text.
    QTest::newRow("120.5") << qint64(12050) << u"壹佰贰拾零元伍角整"_qs;
    QTest::newRow("120.05") << qint64(12005) << u"壹佰贰拾零元零角伍分"_qs;
    QTest::newRow("120.55") << qint64(12055) << u"壹佰贰拾零元伍角伍分"_qs;
    QTest::newRow("0.01") << qint64(1) << u"零元零角壹分"_qs;
    QTest::newRow("0.1") << qint64(10) << u"零元壹角整"_qs;
    QTest::newRow("1005.9") << qint64(100590) << u"壹仟零佰零拾伍元玖角整"_qs;
    QTest::newRow("9999999.99") << qint64(999999999) << u"玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_qs;
    // 9999999999.99 yuan, the most that ten digits hold. The yuan part is beyond an int here.
    QTest::newRow("ten digits of yuan") << qint64(999999999999) << u"玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_qs;
    QTest::newRow("-35.5") << qint64(-3550) << u"负叁拾伍元伍角整"_qs;
}

void TestAmountToCapitals::capitalsOfFen()
{
    QFETCH(qint64, fen);
    QFETCH(QString, expected);
    QCOMPARE(AmountInFenToCapitals(fen), expected);
}

void TestAmountToCapitals::fenBeyondTheUnitsIsRefused()
{
    // The first value is one fen more than the largest row above and needs an eleventh digit. The
    // qint64 minimum has no positive counterpart, so a range check that negates first would
    // overflow.
    for (const qint64 fen : {qint64(1000000000000), -qint64(1000000000000), std::numeric_limits<qint64>::min(),
                             std::numeric_limits<qint64>::max()})
        QVERIFY_THROWS_EXCEPTION(AppError, AmountInFenToCapitals(fen));
}

QTEST_APPLESS_MAIN(TestAmountToCapitals)
#include "tst_amounttocapitals.moc"
