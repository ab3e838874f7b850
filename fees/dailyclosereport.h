// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "dailyclose.h"
#include "printing.h"
#include "reportlayout.h"

#include <QDateTime>
#include <cstdint>
#include <optional>

// The 日结单 on A4, as the office files it: the company, the title, the period, the table of
// clerks and fee kinds with the receipt numbers and the total under its columns, the cash counted
// and the difference, the voided and the missing numbers, the two signatures and the print time.
// Laid out here rather than in a template: its rows and lists run as long as the day was.
namespace DailyCloseReport {

struct Sheet {
    DailyClose::Totals totals;
    QString company;
    std::optional<std::int64_t> cashFen; // nullopt: left blank, to be written by hand
    bool closed = false;                 // the one day shown is closed (关账)
};

// The pages of the sheet stating `printedAt` as its print time.
QVector<PreparedPage> pages(const Sheet& sheet, const QDateTime& printedAt);
// The sheet as printed when it is drawn.
Printing::Draw form(Sheet sheet);

} // namespace DailyCloseReport
