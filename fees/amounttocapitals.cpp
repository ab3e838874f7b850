// SPDX-License-Identifier: GPL-2.0-or-later
#include "amounttocapitals.h"

#include "errors.h"

#include <QStringView>
#include <atomic>

namespace {

const char16_t* const digitWords[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};

// Units by position counted from the ones digit; the tenth position repeats 拾 for 拾亿, which
// covers every 32-bit amount.
const char16_t* const unitWords[] = {u"元", u"拾", u"佰", u"仟", u"万", u"拾", u"佰", u"仟", u"亿", u"拾"};

// Read by every receipt filled, set from the options on the main thread.
std::atomic<CapitalsForm> g_form{CapitalsForm::EveryDigit};

QStringView digitWord(unsigned digit)
{
    return QStringView(digitWords[digit]);
}

// The sign, then every digit of the whole yuan with the unit of its position.
QString yuanWords(bool negative, std::uint64_t yuan)
{
    QString result;
    if (negative)
        result += u"负";
    const QString digits = QString::number(yuan);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        const int position = n - i; // 1 is the ones digit
        result += digitWord(unsigned(digits.at(i).digitValue()));
        result += QStringView(unitWords[position - 1]);
    }
    return result;
}

QString everyDigitWords(bool negative, std::uint64_t yuan, unsigned jiao, unsigned fen)
{
    QString result = yuanWords(negative, yuan);
    if (fen != 0) {
        result += digitWord(jiao);
        result += u"角";
        result += digitWord(fen);
        result += u"分";
        return result;
    }
    if (jiao != 0) {
        result += digitWord(jiao);
        result += u"角";
    }
    result += u"整";
    return result;
}

// The bank form follows the People's Bank's rules for filling in bills (中国人民银行《正确填写票据和
// 结算凭证的基本规定》, "the rules" below).
// The whole yuan as banks write them (before 元), empty for none: the digits of each group of four
// (万 and 亿 close their groups) with their units; a run of zeros inside the number is one 零, and
// zeros that end a group or the number are not written. So 10,010 is 壹万零壹拾, 100,000,001
// 壹亿零壹, and 107,000 壹拾万柒仟 (the rules allow 壹拾万零柒仟 as well).
QString bankYuanWords(std::uint64_t yuan)
{
    static const char16_t* const inGroup[] = {u"", u"拾", u"佰", u"仟"};
    static const char16_t* const groupUnits[] = {u"", u"万", u"亿"};
    QString result;
    if (yuan == 0)
        return result;
    const QString digits = QString::number(yuan);
    const int n = int(digits.size());
    bool zeroPending = false;
    bool groupHasDigit = false;
    for (int i = 0; i < n; ++i) {
        const int position = n - 1 - i; // 0 is the ones digit
        const unsigned digit = unsigned(digits.at(i).digitValue());
        if (digit == 0) {
            zeroPending = true;
        } else {
            if (zeroPending)
                result += u"零";
            zeroPending = false;
            groupHasDigit = true;
            result += digitWord(digit);
            result += QStringView(inGroup[position % 4]);
        }
        if (position % 4 == 0 && position > 0 && groupHasDigit) {
            result += QStringView(groupUnits[position / 4]); // ten digits at most: 亿 is the last group
            zeroPending = false;
            groupHasDigit = false;
        }
    }
    return result;
}

// After the yuan: 整 when the amount stops at 元 or 角 (the rules allow leaving it out after 角;
// the receipts always write it), nothing after 分. 零 stands after 元 where 角 is 0 before 分
// (20.05: 贰拾元零伍分), and where the yuan end in 0 before a 角 (1,680.32: 壹仟陆佰捌拾元零叁角贰分;
// the rules allow it to be left out, their own examples write it). Less than a yuan starts
// at its first digit (0.50: 伍角整).
QString bankWords(bool negative, std::uint64_t yuan, unsigned jiao, unsigned fen)
{
    QString result = negative ? QStringLiteral("负") : QString();
    if (yuan == 0 && jiao == 0 && fen == 0)
        return result + QStringLiteral("零元整");
    if (yuan != 0) {
        result += bankYuanWords(yuan);
        result += u"元";
        if ((jiao == 0 && fen != 0) || (jiao != 0 && yuan % 10 == 0))
            result += u"零";
    }
    if (jiao != 0) {
        result += digitWord(jiao);
        result += u"角";
    }
    if (fen == 0) {
        result += u"整";
        return result;
    }
    result += digitWord(fen);
    result += u"分";
    return result;
}

} // namespace

QString AmountToCapitals(std::int32_t amount)
{
    // Widened first, so that the absolute value of the smallest 32-bit number still fits.
    const std::int64_t wide = amount;
    return yuanWords(wide < 0, std::uint64_t(wide < 0 ? -wide : wide));
}

void setCapitalsForm(CapitalsForm form)
{
    g_form = form;
}

CapitalsForm capitalsForm()
{
    return g_form;
}

QString AmountInFenToCapitals(std::int64_t fen)
{
    constexpr std::uint64_t largestFen = 9'999'999'999'99; // ten digits of yuan: the last unit is 拾亿
    const std::uint64_t magnitude = fen < 0 ? 0 - std::uint64_t(fen) : std::uint64_t(fen);
    if (magnitude > largestFen)
        throw AppError(QStringLiteral("金额超出大写的范围"));
    const std::uint64_t yuan = magnitude / 100;
    const unsigned jiao = unsigned(magnitude / 10 % 10);
    const unsigned fenDigit = unsigned(magnitude % 10);
    return g_form == CapitalsForm::Bank ? bankWords(fen < 0, yuan, jiao, fenDigit)
                                        : everyDigitWords(fen < 0, yuan, jiao, fenDigit);
}
