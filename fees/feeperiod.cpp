// SPDX-License-Identifier: GPL-2.0-or-later
#include "feeperiod.h"

#include "receiptnumbers.h"
#include "sql.h"

#include <QSqlQuery>
#include <algorithm>

namespace FeePeriod {

namespace {

// Added to the first day, which itself counts: from 2026-03-01 the period runs to 2026-03-31, 31
// days.
constexpr int kDefaultDays = 30;

// A data file keeps dates as ISO text, the server as dates.
QDate dateOf(const QVariant& value)
{
    return value.typeId() == QMetaType::QDate ? value.toDate() : QDate::fromString(value.toString(), Qt::ISODate);
}

// 2026-01-01 to 2026-02-28 qualifies; ending on 2026-02-27 it would not.
bool wholeMonths(const Span& span)
{
    return span.start.day() == 1 && span.end.day() == span.end.daysInMonth() && span.start <= span.end;
}

// Both end months count, hence the + 1: November 2025 to January 2026 gives 12 + 1 - 11 + 1 = 3.
int monthsOf(const Span& span)
{
    return (span.end.year() - span.start.year()) * 12 + span.end.month() - span.start.month() + 1;
}

// Plate and kind are the first two values to bind; those of `condition` follow.
QString storedPeriods(const QString& condition)
{
    return QStringLiteral("select f.起计日, f.止计日 from 买费 f where f.车号 = ? and f.费别 = ? and ") + condition
           + QStringLiteral(" and ") + ReceiptNumbers::notVoided(QStringLiteral("f"));
}

} // namespace

Span next(const std::optional<Span>& last, const QDate& today)
{
    const bool usable = last && last->start.isValid() && last->end.isValid() && last->start <= last->end;
    if (!usable)
        return {today, today.addDays(kDefaultDays)};
    // A period that ended exactly a year ago is still continued.
    const QDate start = last->end < today.addYears(-1) ? today : last->end.addDays(1);
    // 2026-02-01 to 2026-02-28 is one month, so 2026-03-01 to 2026-03-31 follows.
    if (wholeMonths(*last))
        return {start, start.addMonths(monthsOf(*last)).addDays(-1)};
    // 2026-01-15 to 2026-02-13 spans 29 days, so from 2026-02-14 the next ends on 2026-03-15.
    return {start, start.addDays(last->start.daysTo(last->end))};
}

std::optional<Span> latest(const QSqlDatabase& db, const QString& plate, const QString& feeKind)
{
    // Rows without 止计日 are left out, as a null might sort ahead of the real dates.
    QSqlQuery query = Sql::exec(db,
                                storedPeriods(QStringLiteral("f.止计日 is not null"))
                                    + QStringLiteral(" order by f.止计日 desc, f.起计日 desc limit 1"),
                                {plate, feeKind});
    if (!query.next())
        return std::nullopt;
    return Span{dateOf(query.value(0)), dateOf(query.value(1))};
}

std::optional<Overlap> overlapping(const QSqlDatabase& db, const QString& plate, const QString& feeKind, const Span& wanted)
{
    // Two periods meet when each starts no later than the other ends, so the wanted end is bound
    // before the wanted start.
    QSqlQuery query = Sql::exec(db, storedPeriods(QStringLiteral("f.起计日 <= ? and f.止计日 >= ?")),
                                {plate, feeKind, wanted.end, wanted.start});
    std::optional<Overlap> found;
    while (query.next()) {
        const Span stored{dateOf(query.value(0)), dateOf(query.value(1))};
        if (!stored.start.isValid() || !stored.end.isValid())
            continue;
        // Stored to 2026-02-28 and wanted from 2026-02-15: 13 days apart, 14 shared.
        const int days = int(std::max(stored.start, wanted.start).daysTo(std::min(stored.end, wanted.end))) + 1;
        // A stored period that ends before it starts can get this far and shares no days.
        if (days <= 0)
            continue;
        if (!found || days > found->days || (days == found->days && stored.end > found->stored.end))
            found = Overlap{stored, days};
    }
    return found;
}

// `start` is the first day of the new period, not of the overlap.
QString overlapQuestion(const QString& plate, const QString& feeKind, const Overlap& overlap, const QDate& start)
{
    return QStringLiteral("%1 的%2已交至 %3，本次从 %4 起，重叠 %5 天。仍要保存吗？")
        .arg(plate, feeKind, overlap.stored.end.toString(Qt::ISODate), start.toString(Qt::ISODate))
        .arg(overlap.days);
}

} // namespace FeePeriod
