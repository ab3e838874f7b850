// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <cstdint>

// A whole number of yuan in Chinese financial capital numerals, every digit written with the
// unit of its position (100 gives 壹佰零拾零元): the printed form the office keeps on receipts.
// Ten-digit amounts continue the unit pattern (拾亿); a negative amount gets "负" in front.
QString AmountToCapitals(std::int32_t amount);

// How AmountInFenToCapitals writes an amount: one form for the whole program, chosen by the
// office (金额大写 in the options) and set at start.
enum class CapitalsForm {
    EveryDigit, // every digit with its unit (壹仟零佰零拾零元整): the receipts' form so far, the default
    Bank,       // as banks and accountants write it (壹仟元整)
};
void setCapitalsForm(CapitalsForm form);
CapitalsForm capitalsForm();

// An amount in 分 as a receipt states it, complete, in the form chosen above. Every digit:
// - the whole yuan as above, then
// - no 角 and no 分: "整" (350.00 gives 叁佰伍拾零元整);
// - 角 but no 分: the 角 and "整" (120.5 gives 壹佰贰拾零元伍角整);
// - any 分: 角 (零角 too) and 分, with no "整" after the 分 (120.05 gives 壹佰贰拾零元零角伍分).
// The bank form: see amounttocapitals.cpp (1005 gives 壹仟零伍元整, 20.05 贰拾元零伍分).
// "整" closes every amount that stops before the 分, so nothing can be written after it.
// Throws AppError beyond ten digits of yuan, where the units end.
QString AmountInFenToCapitals(std::int64_t fen);
