// SPDX-License-Identifier: GPL-2.0-or-later
#include "trailentries.h"

#include "clerkaccounts.h"
#include "sql.h"

namespace TrailEntries {

// Reads the change entries that match a filter as rows of text and names their columns. The
// headings here, the columns of the select and the eight values copied for a row stand in the same
// order and number, so a new column has to go into all three.
QStringList columnNames()
{
    return {QStringLiteral("时间"), QStringLiteral("操作员"), QStringLiteral("电脑"), QStringLiteral("表名"),
            QStringLiteral("动作"), QStringLiteral("车号"), QStringLiteral("旧值"), QStringLiteral("新值")};
}

std::vector<QStringList> read(const QSqlDatabase& db, const Filter& filter, int limit)
{
    // 时间 is text of the form YYYY-MM-DD HH:MM:SS: a day's entries lie between its date and the next.
    QString statement = QStringLiteral("select t.时间, ") + ClerkAccounts::shownClerk(QStringLiteral("t.操作员"), QStringLiteral("o"))
                        + QStringLiteral(", t.电脑, t.表名, t.动作, t.车号, t.旧值, t.新值"
                                       " from 操作记录 t left join 操作员 o on o.登录名 = t.操作员"
                                       " where t.时间 >= ? and t.时间 < ?");
    // As text, 2024-03-01 23:59:59 sorts before 2024-03-02, so a filter ending on 2024-03-01 binds
    // the next date and still takes that whole day.
    QVariantList params{filter.from.toString(Qt::ISODate), filter.to.addDays(1).toString(Qt::ISODate)};
    if (!filter.clerk.trimmed().isEmpty()) {
        statement += QStringLiteral(" and (t.操作员 = ? or o.姓名 = ?)");
        params << filter.clerk.trimmed() << filter.clerk.trimmed();
    }
    if (!filter.plate.trimmed().isEmpty()) {
        statement += QStringLiteral(" and t.车号 like ? escape '\\'");
        params << QLatin1Char('%') + Sql::likeLiteral(filter.plate.trimmed()) + QLatin1Char('%');
    }
    // The sort comes before the limit, so the oldest entries are the ones cut; entries of the same
    // second go by row number.
    statement += QStringLiteral(" order by t.时间 desc, t.rowid desc limit %1").arg(limit);
    std::vector<QStringList> out;
    QSqlQuery query = Sql::exec(db, statement, params);
    while (query.next()) {
        QStringList row;
        for (int i = 0; i < 8; ++i)
            row << query.value(i).toString();
        out.push_back(row);
    }
    return out;
}

} // namespace TrailEntries
