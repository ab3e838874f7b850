// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "chartcontent.h"
#include "renewals.h"

// The reminders' chart: for each of the next twelve weeks (and before them, what is overdue) a
// stacked bar of the items due (项, as the list counts them: a taxi due for 年审 and 投保 is two),
// one segment per kind of item (年审, 营审, 投保, 二级维护, fee kinds).
namespace RenewalsChart {

constexpr int kWeeks = 12;
// How far ahead the chart looks, in days.
constexpr int kHorizonDays = kWeeks * 7;

// The bar an item falls in: 0 when overdue, 1 to 12 for the week from today on it falls in,
// -1 beyond the twelfth week.
int barOf(const Renewals::Item& item, const QDate& today);

// The first and last day of a week's bar (1 to 12).
QDate weekStart(int bar, const QDate& today);
QDate weekEnd(int bar, const QDate& today);

// The bars of `items`: a segment per kind in `kinds` (every kind the office keeps, in its order)
// that has any item due within the chart, counting items. A kind keeps the colour of its place in
// `kinds`, whichever kinds `items` holds.
ChartContent content(const std::vector<Renewals::Item>& items, const QDate& today, const QStringList& kinds);

} // namespace RenewalsChart
