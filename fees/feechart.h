// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "chartcontent.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <cstdint>

class Dataset;
class QSqlDatabase;

// The fee statistics' charts: totals in 分 by fee kind and by day, made from the very rows the
// window lists, so that they add up to its sums.
namespace FeeChart {

struct Totals {
    QMap<QString, std::int64_t> byKind;
    QMap<QDate, std::int64_t> byDay;
    // Amounts no receipt could state (beyond the 分's range, not a number): left out, and told.
    qint64 unreadable = 0;
    QString firstUnreadable; // why the first of them could not be read
    bool isEmpty() const { return byKind.isEmpty(); }
};

// The totals of the rows of a 买费 listing (its fields 金额, 费别, 缴费日期); an amount that cannot
// be read adds nothing and is counted in `unreadable`.
Totals fromRows(const Dataset& rows);

// The totals of the same days a year before, voided payments left out as in the listing, each
// day moved on by a year so that it lines up with the day it compares with. `condition` and `params` select the period as the listing
// does, with the period's first and last day as the first two values.
Totals yearBefore(const QSqlDatabase& db, const QString& condition, QVariantList params);

// Totals per fee kind, the largest first: this period, and the year before when it has any.
ChartContent kindChart(const Totals& now, const Totals& before);
// Totals per day of the period, or per month over more than 62 days, from the first to the last
// day with payments in either period.
ChartContent timeChart(const Totals& now, const Totals& before, const QDate& first, const QDate& last);

} // namespace FeeChart
