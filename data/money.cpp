// SPDX-License-Identifier: GPL-2.0-or-later
#include "money.h"

#include "errors.h"

#include <QRegularExpression>
#include <cmath>

namespace Money {

std::int64_t fenFromTyped(const QString& typed)
{
    const QString text = typed.trimmed();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        throw AppError(QStringLiteral("金额“%1”不是有效的数字").arg(typed));
    if (value < 0 || text.startsWith(QLatin1Char('-')))
        throw AppError(QStringLiteral("金额“%1”是负数").arg(typed));
    // Plain digits only, so the 分 are read from them exactly; nobody writes money with an
    // exponent.
    static const QRegularExpression plain(QStringLiteral("^\\+?(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch())
        throw AppError(QStringLiteral("金额“%1”不是有效的数字").arg(typed));
    if (m.captured(2).size() > 2)
        throw AppError(QStringLiteral("金额“%1”的小数超过两位（最小到分）").arg(typed));
    if (value >= double(kCeilingFen) / 100)
        throw AppError(QStringLiteral("金额“%1”过大（一笔缴费须少于一千万元）").arg(typed));
    // The digits read as whole 分, exactly: no binary fraction on the way.
    const QString fraction = (m.captured(2) + QStringLiteral("00")).left(2);
    return m.captured(1).toLongLong() * 100 + fraction.toLongLong();
}

std::int64_t fenFromEntered(double value)
{
    // Fifteen significant digits give the number back as it was typed (120.5, not
    // 120.50000000000001); a value no clerk types (an exponent) is refused as no number.
    return fenFromTyped(QString::number(value, 'g', 15));
}

std::int64_t fenFromStored(const QVariant& stored)
{
    bool ok = false;
    const double value = stored.toDouble(&ok);
    if (!ok)
        throw AppError(QStringLiteral("金额“%1”超出范围").arg(stored.toString()));
    return fenFromStored(value);
}

std::int64_t fenFromStored(double stored)
{
    // Up to 2^53 分 every whole number of 分 is exact in the stored number.
    if (!std::isfinite(stored) || std::fabs(stored) * 100 > 9007199254740992.0)
        throw AppError(QStringLiteral("金额“%1”超出范围").arg(stored));
    return std::llround(stored * 100);
}

namespace {

// The sign and whole yuan of `fen` as text, and its 分 beyond them.
QString wholeYuan(std::int64_t fen, unsigned& cents)
{
    const std::uint64_t magnitude = fen < 0 ? 0 - std::uint64_t(fen) : std::uint64_t(fen);
    cents = unsigned(magnitude % 100);
    return (fen < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100);
}

} // namespace

QString yuanTextToTheFen(std::int64_t fen)
{
    unsigned cents = 0;
    const QString whole = wholeYuan(fen, cents);
    return whole + QStringLiteral(".%1").arg(cents, 2, 10, QLatin1Char('0'));
}

QString yuanText(std::int64_t fen)
{
    unsigned cents = 0;
    QString text = wholeYuan(fen, cents);
    if (cents % 10 != 0)
        text += QStringLiteral(".%1").arg(cents, 2, 10, QLatin1Char('0'));
    else if (cents != 0)
        text += QStringLiteral(".%1").arg(cents / 10);
    return text;
}

} // namespace Money
