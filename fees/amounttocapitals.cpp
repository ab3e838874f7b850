#include "amounttocapitals.h"

#include "errors.h"

#include <QStringView>

namespace {

const char16_t* const digitWords[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};

// Units by position counted from the ones digit; the tenth position repeats 拾 for 拾亿, which
// covers every 32-bit amount.
const char16_t* const unitWords[] = {u"元", u"拾", u"佰", u"仟", u"万", u"拾", u"佰", u"仟", u"亿", u"拾"};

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
        result += QStringView(digitWords[digits.at(i).digitValue()]);
        result += QStringView(unitWords[position - 1]);
    }
    return result;
}

} // namespace

QString AmountToCapitals(std::int32_t amount)
{
    // Widened first, so that the absolute value of the smallest 32-bit number still fits.
    const std::int64_t wide = amount;
    return yuanWords(wide < 0, std::uint64_t(wide < 0 ? -wide : wide));
}

QString AmountInFenToCapitals(std::int64_t fen)
{
    constexpr std::uint64_t largestFen = 9'999'999'999'99; // ten digits of yuan: the last unit is 拾亿
    const std::uint64_t magnitude = fen < 0 ? 0 - std::uint64_t(fen) : std::uint64_t(fen);
    if (magnitude > largestFen)
        throw AppError(QStringLiteral("金额超出大写的范围"));
    const unsigned jiao = unsigned(magnitude / 10 % 10);
    const unsigned fenDigit = unsigned(magnitude % 10);
    QString result = yuanWords(fen < 0, magnitude / 100);
    if (fenDigit != 0) {
        result += QStringView(digitWords[jiao]);
        result += u"角";
        result += QStringView(digitWords[fenDigit]);
        result += u"分";
        return result;
    }
    if (jiao != 0) {
        result += QStringView(digitWords[jiao]);
        result += u"角";
    }
    result += u"整";
    return result;
}
