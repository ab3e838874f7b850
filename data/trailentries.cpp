/*
 * Lists the register's change records by building one select from the filter, with the clerk,
 * plate and dates bound as parameters, and returning each row as texts in the order of the column
 * names.
 */
#include "trailentries.h"

#include "sql.h"

namespace TrailEntries {

QStringList columnNames()
{
    return {QStringLiteral("时间"), QStringLiteral("操作员"), QStringLiteral("电脑"), QStringLiteral("表名"),
            QStringLiteral("动作"), QStringLiteral("车号"), QStringLiteral("旧值"), QStringLiteral("新值")};
}

std::vector<QStringList> read(const QSqlDatabase& db, const Filter& filter, int limit)
{
    // 时间 is text of the form YYYY-MM-DD HH:MM:SS: a day's entries lie between its date and the next.
    QString statement = QStringLiteral("select 时间, 操作员, 电脑, 表名, 动作, 车号, 旧值, 新值 from 操作记录"
                                       " where 时间 >= ? and 时间 < ?");
    // With both days 2024-03-01 the bounds are 2024-03-01 and 2024-03-02, so an entry at 23:59:59
    // is in and one at the next midnight is out.
    QVariantList params{filter.from.toString(Qt::ISODate), filter.to.addDays(1).toString(Qt::ISODate)};
    if (!filter.clerk.trimmed().isEmpty()) {
        statement += QStringLiteral(" and 操作员 = ?");
        params << filter.clerk.trimmed();
    }
    if (!filter.plate.trimmed().isEmpty()) {
        statement += QStringLiteral(" and 车号 like ? escape '\\'");
        params << QLatin1Char('%') + Sql::likeLiteral(filter.plate.trimmed()) + QLatin1Char('%');
    }
    // Entries written within the same second are ordered by rowid, the higher one first.
    statement += QStringLiteral(" order by 时间 desc, rowid desc limit %1").arg(limit);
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
