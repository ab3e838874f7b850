// SPDX-License-Identifier: GPL-2.0-or-later
#include "companychart.h"

#include "money.h"
#include "sql.h"

#include <QSqlQuery>
#include <cmath>

namespace CompanyChart {

namespace {

// Fills one member of the twelve months, chosen by the pointer `into`, so both books share one
// statement. A month with no rows has no group in the result and keeps the zero it came with.
void addSums(const QSqlDatabase& db, const QString& table, const QString& amountField, int year, Year& months,
             std::int64_t Month::*into)
{
    // Table and field names cannot be bound, so they are put into the text; only the year is a
    // parameter. Each amount is rounded to whole 分 before it is added: 0.10 and 0.20 give 10 + 20
    // = 30.
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select MONTH(日期), Sum(round(%1 * 100)) from %2 where YEAR(日期) = ? "
                                               "group by MONTH(日期)")
                                    .arg(amountField, table),
                                {year});
    while (query.next()) {
        const int month = query.value(0).toInt();
        // A null or unreadable month converts to 0, and 0 - 1 as size_t would index far outside
        // the array.
        if (month >= 1 && month <= 12)
            months[size_t(month - 1)].*into = std::llround(query.value(1).toDouble());
    }
}

} // namespace

Year monthly(const QSqlDatabase& db, int year)
{
    Year months{};
    addSums(db, QStringLiteral("收入"), QStringLiteral("收入金额"), year, months, &Month::income);
    addSums(db, QStringLiteral("支出"), QStringLiteral("支出金额"), year, months, &Month::expense);
    return months;
}

ChartContent content(const Year& months, int year)
{
    ChartContent chart;
    chart.title = QStringLiteral("%1年每月收入与支出").arg(year);
    chart.unit = QStringLiteral("元");
    chart.categoryName = QStringLiteral("月份");
    chart.decimals = 2;
    ChartSeries income{QStringLiteral("收入"), {}};
    ChartSeries expense{QStringLiteral("支出"), {}};
    ChartSeries balance{QStringLiteral("结余"), {}};
    for (int m = 0; m < 12; ++m) {
        chart.categories << QStringLiteral("%1月").arg(m + 1);
        income.values << Money::yuanValue(months[size_t(m)].income);
        expense.values << Money::yuanValue(months[size_t(m)].expense);
        // Subtracted in whole 分, before conversion: 10000 less 12500 is -2500, so the line can
        // fall below zero.
        balance.values << Money::yuanValue(months[size_t(m)].income - months[size_t(m)].expense);
    }
    chart.bars << income << expense;
    chart.lines << balance;
    return chart;
}

} // namespace CompanyChart
