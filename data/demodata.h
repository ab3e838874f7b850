// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>

// Plausible rows for a demonstration file and for benchmarks; the same seed gives the same rows.
namespace DemoData {

struct Size {
    int vehicles = 36;
    int fees = 120;
    bool company = true;
    // 0: each taxi pays each fee kind monthly, back from this month, as far as the fee rows go.
    // N: the fee rows spread evenly over the last N months, so that any month's payments grow
    // with the table (the benchmarks' files).
    int spreadMonths = 0;
};

// The plate prefix the generated plates start with.
QString platePrefix();
QString plate(int index);

void fill(const QSqlDatabase& db, const Size& size);
// A new data file at `path` with the layout and `size` rows.
void createFile(const QString& path, const Size& size);

} // namespace DemoData
