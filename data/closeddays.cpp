// SPDX-License-Identifier: GPL-2.0-or-later
#include "closeddays.h"

#include "sql.h"

namespace ClosedDays {

bool isClosed(const QSqlDatabase& db, const QDate& day)
{
    // A count gives one row even for an open day, so 0 reads as false.
    return Sql::scalar(db, QStringLiteral("select count(*) from 关账 where 日期 = ?"), {day}).toInt() > 0;
}

QDate lastClosed(const QSqlDatabase& db)
{
    const QVariant day = Sql::scalar(db, QStringLiteral("select max(日期) from 关账"));
    // The day may arrive as a QDate or as text, so both are taken. With no closed day max gives
    // null, whose empty string parses to an invalid date.
    return day.typeId() == QMetaType::QDate ? day.toDate() : QDate::fromString(day.toString(), Qt::ISODate);
}

void close(const QSqlDatabase& db, const QDate& day)
{
    // The register's own record notes who closed it (a row of 关账 added).
    Sql::exec(db, QStringLiteral("insert into 关账 (日期) select ? where not exists (select 1 from 关账 where 日期 = ?)"),
              {day, day});
}

void reopen(const QSqlDatabase& db, const QDate& day)
{
    Sql::exec(db, QStringLiteral("delete from 关账 where 日期 = ?"), {day});
}

QString refusal(const QDate& day)
{
    return QStringLiteral("%1 已关账，该日的缴费不能再增加、修改、删除或作废。如需更改，请管理员先反关账。")
        .arg(day.toString(Qt::ISODate));
}

} // namespace ClosedDays
