#pragma once

#include "chartcontent.h"
#include "renewals.h"

// The reminders' chart: for each of the next twelve weeks (and before them, what is overdue) a
// stacked bar of the taxis due, one segment per item (年审, 营审, 投保, 二级维护, fee kinds).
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

// The bars of `items`: a segment per item in `order` that has any taxi due within the chart,
// counting taxis (a taxi due twice for one item in one week counts once).
ChartContent content(const std::vector<Renewals::Item>& items, const QDate& today, const QStringList& order);

} // namespace RenewalsChart
