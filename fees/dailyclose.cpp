/*
 * Totals the fees of a date range per clerk and fee kind, and turns the result into a heading,
 * column names and text rows for display. Amounts stay whole numbers of 分 until rows() formats
 * them.
 */
#include "dailyclose.h"

#include "money.h"
#include "sql.h"

namespace DailyClose {

// Both dates are inclusive. The left joins keep fees that have no clerk recorded; these come out
// under an empty clerk name.
Totals compute(const QSqlDatabase& db, const QDate& from, const QDate& to, const std::optional<QString>& clerk)
{
    // Each amount is rounded once to the 分 by the engine, as a receipt states it, then summed
    // as whole numbers: the sums are exact.
    QString statement = QStringLiteral(
        "select coalesce(nullif(o.姓名, '') || '（' || h.经手人 || '）', h.经手人, ''), coalesce(f.费别, ''), count(*),"
        " sum(cast(round(f.金额 * 100) as bigint))"
        " from 买费 f left join 缴费经手 h on h.行号 = f.rowid left join 操作员 o on o.登录名 = h.经手人"
        " where f.缴费日期 >= ? and f.缴费日期 <= ?");
    QVariantList params{from, to};
    if (clerk) {
        // Matches the login name, not the displayed label. A fee without a clerk has null here, so
        // this filter drops it.
        statement += QStringLiteral(" and h.经手人 = ?");
        params << *clerk;
    }
    // Groups by the first two selected expressions. The label carries the login name, so two
    // clerks sharing a display name stay on separate lines.
    statement += QStringLiteral(" group by 1, 2 order by 1, 2");
    Totals totals{from, to, {}, 0, 0};
    QSqlQuery query = Sql::exec(db, statement, params);
    while (query.next()) {
        Line line{query.value(0).toString(), query.value(1).toString(), query.value(2).toLongLong(),
                  query.value(3).toLongLong()};
        totals.count += line.count;
        totals.fen += line.fen;
        totals.lines.push_back(line);
    }
    return totals;
}

QString heading(const Totals& totals)
{
    const QString period = totals.from == totals.to
                               ? totals.from.toString(Qt::ISODate)
                               : totals.from.toString(Qt::ISODate) + QStringLiteral(" 至 ") + totals.to.toString(Qt::ISODate);
    return QStringLiteral("日结 %1").arg(period);
}

QStringList columnNames()
{
    return {QStringLiteral("经手人"), QStringLiteral("费别"), QStringLiteral("笔数"), QStringLiteral("金额")};
}

std::vector<QStringList> rows(const Totals& totals)
{
    std::vector<QStringList> out;
    for (const Line& line : totals.lines)
        out.push_back({line.clerk.isEmpty() ? QStringLiteral("（未记录）") : line.clerk, line.feeKind,
                       QString::number(line.count), Money::yuanText(line.fen)});
    // Added even when there are no lines, so an empty period still gives one row with a count of
    // 0.
    out.push_back({QStringLiteral("合计"), QString(), QString::number(totals.count), Money::yuanText(totals.fen)});
    return out;
}

} // namespace DailyClose
