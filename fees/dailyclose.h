#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

// 日结: the payments taken in a period, per clerk (经手人) and fee kind, counted and summed in 分
// straight from the stored amounts, with the total.
namespace DailyClose {

struct Line {
    QString clerk;   // login as recorded; empty for payments without a record of who took them
    QString feeKind;
    qint64 count = 0;
    std::int64_t fen = 0;
};

struct Totals {
    QDate from;
    QDate to;
    std::vector<Line> lines; // ordered by clerk, then fee kind
    qint64 count = 0;
    std::int64_t fen = 0;
};

// The payments whose 缴费日期 lies in [from, to]; with `clerk` only those that login took.
Totals compute(const QSqlDatabase& db, const QDate& from, const QDate& to, const std::optional<QString>& clerk);

// What a printout, the PDF and the spreadsheet show: a heading, the column names, one row per
// line and the total row, as texts.
QString heading(const Totals& totals);
QStringList columnNames();
std::vector<QStringList> rows(const Totals& totals);

} // namespace DailyClose
