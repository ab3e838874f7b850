// SPDX-License-Identifier: GPL-2.0-or-later
#include "amounttocapitals.h"
#include "errors.h"

#include <QTest>
#include <limits>

// Checks the writing of amounts as Chinese capital numerals, both for whole yuan given as int and
// for fen given as qint64. Each table of rows feeds the test named like it, which converts one
// amount and compares the whole text. The fen conversion has two forms, one naming each digit and
// one following bank usage, and reads the form from a setting that outlives the call. The fen
// tests therefore choose the form before converting, except the one that checks the initial
// setting.
class TestAmountToCapitals : public QObject {
    Q_OBJECT
private slots:
    void capitals_data();
    void capitals();
    // Must stay above the tests that call setCapitalsForm: Qt Test runs slots in the order they
    // are declared, and a form set earlier would hide the initial one.
    void everyDigitIsTheDefault();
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
    QTest::newRow("120000") << 120000 << u"壹拾贰万零仟零佰零拾零元"_qs;
    QTest::newRow("123456") << 123456 << u"壹拾贰万叁仟肆佰伍拾陆元"_qs;
    // Nine digits reach 亿, and the empty 万 group still gets its four digits and its unit.
    QTest::newRow("100000000") << 100000000 << u"壹亿零仟零佰零拾零万零仟零佰零拾零元"_qs;
    QTest::newRow("999999999") << 999999999 << u"玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元"_qs;
    // Ten digits continue the unit pattern.
    QTest::newRow("1234567890") << 1234567890 << u"壹拾贰亿叁仟肆佰伍拾陆万柒仟捌佰玖拾零元"_qs;
    QTest::newRow("int max") << std::numeric_limits<int>::max()
                             << u"贰拾壹亿肆仟柒佰肆拾捌万叁仟陆佰肆拾柒元"_qs;
    // A negative amount is its absolute value with "负" in front.
    QTest::newRow("-35") << -35 << u"负叁拾伍元"_qs;
    // The last digit is 8 where int max ends in 7: this value has no positive int counterpart, so
    // negating it as an int would overflow.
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
    QTest::addColumn<CapitalsForm>("form");
    // 64 bits are needed because the largest row, 999999999999, is far beyond an int.
    QTest::addColumn<qint64>("fen");
    QTest::addColumn<QString>("expected");
    const CapitalsForm digits = CapitalsForm::EveryDigit;
    // Whole yuan as above, then 整 unless there are 分; 零角 stands before 分.
    QTest::newRow("0") << digits << qint64(0) << u"零元整"_qs;
    QTest::newRow("120") << digits << qint64(12000) << u"壹佰贰拾零元整"_qs;
    QTest::newRow("120.5") << digits << qint64(12050) << u"壹佰贰拾零元伍角整"_qs;
    // 12005 fen is 120 yuan, 0 角 and 5 分; the empty 角 is named so that 伍 cannot be read as 角.
    QTest::newRow("120.05") << digits << qint64(12005) << u"壹佰贰拾零元零角伍分"_qs;
    QTest::newRow("120.55") << digits << qint64(12055) << u"壹佰贰拾零元伍角伍分"_qs;
    QTest::newRow("0.01") << digits << qint64(1) << u"零元零角壹分"_qs;
    QTest::newRow("0.1") << digits << qint64(10) << u"零元壹角整"_qs;
    QTest::newRow("1005.9") << digits << qint64(100590) << u"壹仟零佰零拾伍元玖角整"_qs;
    QTest::newRow("9999999.99") << digits << qint64(999999999) << u"玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_qs;
    // The largest amount accepted: one fen more makes eleven digits of yuan, which
    // fenBeyondTheUnitsIsRefused expects to throw.
    QTest::newRow("ten digits of yuan") << digits << qint64(999999999999) << u"玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_qs;
    QTest::newRow("-35.5") << digits << qint64(-3550) << u"负叁拾伍元伍角整"_qs;

    // As banks write it: the examples of the rules for filling in bills, then the edges of
    // groups and of the zeros.
    const CapitalsForm bank = CapitalsForm::Bank;
    QTest::newRow("bank 1680.32") << bank << qint64(168032) << u"壹仟陆佰捌拾元零叁角贰分"_qs;
    QTest::newRow("bank 107000.53") << bank << qint64(10700053) << u"壹拾万柒仟元零伍角叁分"_qs;
    // The two zeros inside 1005 give a single 零.
    QTest::newRow("bank 1005") << bank << qint64(100500) << u"壹仟零伍元整"_qs;
    QTest::newRow("bank 120000") << bank << qint64(12000000) << u"壹拾贰万元整"_qs;
    QTest::newRow("bank 20.05") << bank << qint64(2005) << u"贰拾元零伍分"_qs;
    QTest::newRow("bank 1409.50") << bank << qint64(140950) << u"壹仟肆佰零玖元伍角整"_qs;
    QTest::newRow("bank 6007.14") << bank << qint64(600714) << u"陆仟零柒元壹角肆分"_qs;
    QTest::newRow("bank 16409.02") << bank << qint64(1640902) << u"壹万陆仟肆佰零玖元零贰分"_qs;
    // Without whole yuan the 元 part is left out; only an amount of nothing at all keeps 零元整.
    QTest::newRow("bank 0.50") << bank << qint64(50) << u"伍角整"_qs;
    QTest::newRow("bank 0") << bank << qint64(0) << u"零元整"_qs;
    QTest::newRow("bank 10") << bank << qint64(1000) << u"壹拾元整"_qs;
    QTest::newRow("bank 100") << bank << qint64(10000) << u"壹佰元整"_qs;
    QTest::newRow("bank 1000") << bank << qint64(100000) << u"壹仟元整"_qs;
    QTest::newRow("bank 10010") << bank << qint64(1001000) << u"壹万零壹拾元整"_qs;
    QTest::newRow("bank 3000700") << bank << qint64(300070000) << u"叁佰万零柒佰元整"_qs;
    QTest::newRow("bank 100000000") << bank << qint64(10000000000) << u"壹亿元整"_qs;
    // One 零 stands for all seven zeros, and the empty 万 group leaves no 万 behind.
    QTest::newRow("bank 100000001") << bank << qint64(10000000100) << u"壹亿零壹元整"_qs;
    // The 万 group is 0050: its leading zeros become one 零, its trailing zero vanishes.
    QTest::newRow("bank 100500000") << bank << qint64(10050000000) << u"壹亿零伍拾万元整"_qs;
    QTest::newRow("bank 1000000000") << bank << qint64(100000000000) << u"壹拾亿元整"_qs;
    // No 零 before 分 here, unlike 20.05, since no yuan precede it.
    QTest::newRow("bank 0.05") << bank << qint64(5) << u"伍分"_qs;
    QTest::newRow("bank 0.55") << bank << qint64(55) << u"伍角伍分"_qs;
    // Yuan ending in 0 before a 角 take 零 as 1680.32 does, with or without 分 after it.
    QTest::newRow("bank 120.5") << bank << qint64(12050) << u"壹佰贰拾元零伍角整"_qs;
    QTest::newRow("bank 125.5") << bank << qint64(12550) << u"壹佰贰拾伍元伍角整"_qs;
    QTest::newRow("bank ten digits of yuan") << bank << qint64(999999999999) << u"玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"_qs;
    QTest::newRow("bank -35.5") << bank << qint64(-3550) << u"负叁拾伍元伍角整"_qs;
}

void TestAmountToCapitals::capitalsOfFen()
{
    QFETCH(CapitalsForm, form);
    QFETCH(qint64, fen);
    QFETCH(QString, expected);
    // Set for each row, so a row does not depend on the form the previous one left.
    setCapitalsForm(form);
    QCOMPARE(AmountInFenToCapitals(fen), expected);
}

void TestAmountToCapitals::everyDigitIsTheDefault()
{
    QCOMPARE(capitalsForm(), CapitalsForm::EveryDigit);
    // 100000 fen is 1000 yuan, which the bank form writes as 壹仟元整, so this text shows that the
    // conversion itself follows the initial setting.
    QCOMPARE(AmountInFenToCapitals(100000), u"壹仟零佰零拾零元整"_qs);
}

void TestAmountToCapitals::fenBeyondTheUnitsIsRefused()
{
    for (const CapitalsForm form : {CapitalsForm::EveryDigit, CapitalsForm::Bank}) {
        setCapitalsForm(form);
        // The first two are the nearest refused amounts on either side of zero. The qint64 minimum
        // cannot be negated within its type, so a range check made after a plain negation could
        // miss it.
        for (const qint64 fen : {qint64(1000000000000), -qint64(1000000000000), std::numeric_limits<qint64>::min(),
                                 std::numeric_limits<qint64>::max()})
            QVERIFY_THROWS_EXCEPTION(AppError, AmountInFenToCapitals(fen));
    }
}

QTEST_APPLESS_MAIN(TestAmountToCapitals)
#include "tst_amounttocapitals.moc"
