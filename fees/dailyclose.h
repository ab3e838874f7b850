// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// 日结: the payments taken in a period, per clerk (经手人) and fee kind, counted and summed in 分
// straight from the stored amounts, with the total; the receipt numbers they were given, the
// voided ones and the numbers missing from the register between them; and the cash counted
// against the total. Voided payments are in no count and no sum.
namespace DailyClose {

struct Line {
    QString clerk;   // as shown: the account's name with its login; empty when not recorded
    QString feeKind;
    qint64 count = 0;
    std::int64_t fen = 0;
    QString firstNumber; // lowest and highest 收据号 of the line's payments; empty when none has one
    QString lastNumber;
    qint64 unnumbered = 0; // payments booked before numbers
};

struct VoidedReceipts {
    QString clerk;
    QStringList numbers; // lowest first
};

struct Totals {
    QDate from;
    QDate to;
    std::vector<Line> lines; // ordered by clerk, then fee kind
    qint64 count = 0;
    std::int64_t fen = 0;
    std::vector<VoidedReceipts> voided; // by clerk
    // The serials of the register's numbering missing between the lowest and the highest number
    // of the period (per year): a receipt deleted or never stored. Runs read "A–B".
    QStringList gaps;
};

// The payments whose 缴费日期 lies in [from, to]; with `clerk` only those that login took.
Totals compute(const QSqlDatabase& db, const QDate& from, const QDate& to, const std::optional<QString>& clerk);

// The cash counted in the drawer as typed: nullopt while nothing is typed. Throws AppError with
// the reason, in Chinese, for what is no amount (the rules of a typed amount, Money::fenFromTyped).
std::optional<std::int64_t> cashFromTyped(const QString& typed);

// A period: one day, or "2024-05-18 至 2024-05-20".
QString periodText(const Totals& totals);
// The 收据号 cell of a line: "2027-000001–2027-000005", "（无号）", or both.
QString numbersText(const Line& line);
// "缺号：2027-000007、2027-000009"; empty without gaps.
QString gapsText(const Totals& totals);
// One line per clerk with voided receipts: "作废：王五（wang） 2027-000003、2027-000008".
QStringList voidedTexts(const Totals& totals);

// What the grid, the printout, the PDF and the spreadsheet show: a heading, the column names, one
// row per line and the total row, as texts; then the rows below the list (cash, difference,
// voided, gaps) for the spreadsheet.
QString heading(const Totals& totals);
QStringList columnNames();
std::vector<QStringList> rows(const Totals& totals);
std::vector<QStringList> footer(const Totals& totals, const std::optional<std::int64_t>& cashFen);

} // namespace DailyClose
