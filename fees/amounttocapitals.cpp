#include "amounttocapitals.h"

#include <QStringView>

namespace {

const char16_t* const digitWords[] = {u"零", u"壹", u"贰", u"叁", u"肆", u"伍", u"陆", u"柒", u"捌", u"玖"};

// Units by position counted from the ones digit; the tenth position repeats 拾 for 拾亿, which
// covers every 32-bit amount.
const char16_t* const unitWords[] = {u"元", u"拾", u"佰", u"仟", u"万", u"拾", u"佰", u"仟", u"亿", u"拾"};

} // namespace

QString AmountToCapitals(std::int32_t amount)
{
    // Widened first, so that the absolute value of the smallest 32-bit number still fits.
    std::int64_t rest = amount;
    QString result;
    if (rest < 0) {
        result += u"负";
        rest = -rest;
    }
    const QString digits = QString::number(rest);
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        const int position = n - i; // 1 is the ones digit
        result += QStringView(digitWords[digits.at(i).digitValue()]);
        result += QStringView(unitWords[position - 1]);
    }
    return result;
}
