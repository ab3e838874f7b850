// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The period a payment covers (起计日 to 止计日, both days included): the next one proposed from a
// taxi's last payment of the kind, and the stored period a new one would overlap. Voided payments
// count for neither.
namespace FeePeriod {

struct Span {
    QDate start;
    QDate end;
};

// The next period after `last` (the stored one that ends latest): from the day after it ended, as
// long as it was; from today when there is none or it ended more than a year ago. A period of whole
// calendar months (the 1st to a month's end) is followed by as many calendar months, another by as
// many days. Without a usable last period: today to 30 days on.
Span next(const std::optional<Span>& last, const QDate& today);

// The stored period of the taxi and kind that ends latest; nullopt when none was paid.
std::optional<Span> latest(const QSqlDatabase& db, const QString& plate, const QString& feeKind);

// A stored period that `wanted` shares days with: the one it shares most with, of those the one
// that ends latest.
struct Overlap {
    Span stored;
    int days = 0; // the days both periods share
};
std::optional<Overlap> overlapping(const QSqlDatabase& db, const QString& plate, const QString& feeKind, const Span& wanted);

// "鲁A12137 的规费已交至 2026-02-28，本次从 2026-02-15 起，重叠 14 天。仍要保存吗？"
QString overlapQuestion(const QString& plate, const QString& feeKind, const Overlap& overlap, const QDate& start);

} // namespace FeePeriod
