// SPDX-License-Identifier: GPL-2.0-or-later
#include "feechart.h"

#include "dateformat.h"
#include "dataset.h"
#include "errors.h"
#include "money.h"
#include "receiptnumbers.h"
#include "sql.h"

#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace FeeChart {

namespace {

const QString kNow = QStringLiteral("本期");
const QString kBefore = QStringLiteral("上年同期");
// Up to this many days the line has a point per day; beyond, one per month.
constexpr qint64 kDailyDays = 62;

// A row's amount in 分; one that cannot be read counts nothing and is noted in `totals`. A number
// read from the data file is taken as it is stored, without a QVariant per row.
std::int64_t fenOf(const Dataset& rows, int row, int amount, Totals& totals)
{
    try {
        if (const std::optional<double> stored = rows.storedNumber(row, amount))
            return Money::fenFromStored(*stored);
        const QVariant value = rows.value(row, amount);
        return value.isNull() ? 0 : Money::fenFromStored(value);
    } catch (const AppError& e) {
        if (totals.unreadable++ == 0)
            totals.firstUnreadable = e.text();
        return 0;
    }
}

void add(Totals& totals, const QString& kind, const QDate& day, std::int64_t fen)
{
    totals.byKind[kind] += fen;
    if (day.isValid())
        totals.byDay[day] += fen;
}

double yuan(std::int64_t fen)
{
    return Money::yuanValue(fen);
}

QDate monthOf(const QDate& day)
{
    return QDate(day.year(), day.month(), 1);
}

} // namespace

Totals fromRows(const Dataset& rows)
{
    Totals totals;
    const int amount = rows.fieldIndex(QStringLiteral("金额"));
    const int kind = rows.fieldIndex(QStringLiteral("费别"));
    const int paid = rows.fieldIndex(QStringLiteral("缴费日期"));
    if (amount < 0 || kind < 0 || paid < 0)
        return totals;
    // The listing comes by day and kind (the order of the index it is read through): runs of
    // equal keys are summed first and put in the maps once per run.
    QString runKind;
    std::int64_t kindRun = 0;
    QDate runDay;
    std::int64_t dayRun = 0;
    // A row's kind and day are made only where they differ from the row before.
    for (int row = 0; row < rows.recordCount(); ++row) {
        const std::int64_t fen = fenOf(rows, row, amount, totals);
        if (row == 0 || !rows.sameValue(row - 1, row, kind)) {
            const QString rowKind = rows.value(row, kind).toString();
            if (row > 0)
                totals.byKind[runKind] += kindRun;
            runKind = rowKind;
            kindRun = 0;
        }
        kindRun += fen;
        if (row > 0 && rows.sameValue(row - 1, row, paid)) {
            dayRun += fen;
            continue;
        }
        const QDate day = StoredDate::of(rows.value(row, paid));
        if (day != runDay) {
            if (runDay.isValid())
                totals.byDay[runDay] += dayRun;
            runDay = day;
            dayRun = 0;
        }
        dayRun += fen;
    }
    if (rows.recordCount() > 0)
        totals.byKind[runKind] += kindRun;
    if (runDay.isValid())
        totals.byDay[runDay] += dayRun;
    return totals;
}

Totals yearBefore(const QSqlDatabase& db, const QString& condition, QVariantList params)
{
    Totals totals;
    if (params.size() < 2)
        return totals;
    params[0] = params[0].toDate().addYears(-1);
    params[1] = params[1].toDate().addYears(-1);
    // Summed by the engine through the index on (缴费日期, 费别, 金额), no table row read (the
    // voided receipts are looked up by the row key the index holds); a day's sum of amounts in 分
    // is exact to well below a 分, so it is rounded once.
    QSqlQuery query = Sql::exec(db,
                                QStringLiteral("select 缴费日期, 费别, Sum(金额) from 买费 f where (%1) and %2 "
                                               "group by 缴费日期, 费别")
                                    .arg(condition, ReceiptNumbers::notVoided(QStringLiteral("f"))),
                                params);
    while (query.next()) {
        const QDate day = StoredDate::of(query.value(0));
        add(totals, query.value(1).toString(), day.isValid() ? day.addYears(1) : day,
            std::llround(query.value(2).toDouble() * 100));
    }
    return totals;
}

ChartContent kindChart(const Totals& now, const Totals& before)
{
    ChartContent content;
    content.title = QStringLiteral("各收费项目合计");
    content.unit = QStringLiteral("元");
    content.categoryName = QStringLiteral("费别");
    content.decimals = 2;
    QStringList kinds = now.byKind.keys();
    std::stable_sort(kinds.begin(), kinds.end(),
                     [&now](const QString& a, const QString& b) { return now.byKind.value(a) > now.byKind.value(b); });
    for (auto it = before.byKind.begin(); it != before.byKind.end(); ++it)
        if (!now.byKind.contains(it.key()))
            kinds << it.key();
    ChartSeries current{kNow, {}};
    ChartSeries earlier{kBefore, {}};
    for (const QString& kind : kinds) {
        content.categories << (kind.isEmpty() ? QStringLiteral("(无)") : kind);
        current.values << yuan(now.byKind.value(kind));
        earlier.values << yuan(before.byKind.value(kind));
    }
    content.bars << current;
    if (!before.isEmpty())
        content.bars << earlier;
    return content;
}

ChartContent timeChart(const Totals& now, const Totals& before, const QDate& first, const QDate& last)
{
    ChartContent content;
    content.unit = QStringLiteral("元");
    content.decimals = 2;
    const bool daily = first.daysTo(last) < kDailyDays;
    content.title = daily ? QStringLiteral("每日收费合计") : QStringLiteral("每月收费合计");
    content.categoryName = daily ? QStringLiteral("日期") : QStringLiteral("月份");
    QDate from;
    QDate to;
    for (const Totals* totals : {&now, &before}) {
        if (totals->byDay.isEmpty())
            continue;
        const QDate firstPaid = std::max(first, totals->byDay.firstKey());
        const QDate lastPaid = std::min(last, totals->byDay.lastKey());
        from = from.isValid() ? std::min(from, firstPaid) : firstPaid;
        to = to.isValid() ? std::max(to, lastPaid) : lastPaid;
    }
    if (!from.isValid() || from > to)
        return content;
    // One slot per day or month from `from` to `to`.
    auto slotOf = [&](const QDate& day) {
        return daily ? int(from.daysTo(day))
                     : (day.year() - from.year()) * 12 + day.month() - from.month();
    };
    const int points = slotOf(to) + 1;
    for (int i = 0; i < points; ++i) {
        const QDate day = daily ? from.addDays(i) : monthOf(from).addMonths(i);
        content.categories << (daily ? day.toString(QStringLiteral("M-d")) : day.toString(QStringLiteral("yyyy-M")));
    }
    auto series = [&](const QString& name, const Totals& totals) {
        ChartSeries s{name, QVector<double>(points, 0.0)};
        std::vector<std::int64_t> fen(size_t(points), 0);
        for (auto it = totals.byDay.begin(); it != totals.byDay.end(); ++it) {
            const int slot = slotOf(it.key());
            if (slot >= 0 && slot < points)
                fen[size_t(slot)] += it.value();
        }
        for (int i = 0; i < points; ++i)
            s.values[i] = yuan(fen[size_t(i)]);
        return s;
    };
    content.lines << series(kNow, now);
    if (!before.isEmpty())
        content.lines << series(kBefore, before);
    return content;
}

} // namespace FeeChart
