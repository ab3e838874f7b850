// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "chartcontent.h"

#include <array>
#include <cstdint>

class QSqlDatabase;

// The company statistics' chart: income and expenses of each month of a year as paired bars,
// with the balance as a line. Amounts are summed in whole 分, as the books hold them.
namespace CompanyChart {

struct Month {
    std::int64_t income = 0;
    std::int64_t expense = 0;
};
using Year = std::array<Month, 12>;

// The books' sums per month of `year`: one statement on 收入, one on 支出.
Year monthly(const QSqlDatabase& db, int year);

ChartContent content(const Year& months, int year);

} // namespace CompanyChart
