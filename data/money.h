// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>

// Amounts of money in whole 分. An amount is turned into 分 once, where it enters (typed or read
// from the register), and every text the program shows is made from that one number, so the
// digits and the capitals of a receipt, its reprint and the statistics can never disagree.
namespace Money {

// The first amount refused at payment: no fee of a taxi office comes near ten million yuan, so
// such a figure is a slip of the keyboard; below it the capitals never reach 亿 and the amount is
// exact to the 分 in the stored number.
constexpr std::int64_t kCeilingFen = 10'000'000'00;

// A typed amount: plain decimal digits with at most two after the point, not negative, below the
// ceiling ("0" is allowed). Throws AppError naming what is wrong, in Chinese.
std::int64_t fenFromTyped(const QString& typed);

// An amount entered in a grid, already a number: the same rules as a typed one. Throws AppError.
std::int64_t fenFromEntered(double value);

// A stored amount, rounded once to the nearest 分 (halves away from zero, as the engines' round()
// does). Throws AppError when it is not a number or too large to be exact to the 分.
std::int64_t fenFromStored(const QVariant& stored);
std::int64_t fenFromStored(double stored);

// The amount in yuan as a plain number: no separators, no trailing zeros (120, 120.5, 120.05).
QString yuanText(std::int64_t fen);
// The same with both decimals always (350.60), for columns of money that line up.
QString yuanTextToTheFen(std::int64_t fen);

// The number stored in the register for an amount.
inline double yuanValue(std::int64_t fen)
{
    return double(fen) / 100;
}

} // namespace Money
