// SPDX-License-Identifier: GPL-2.0-or-later
#include "ownerchange.h"

#include "sql.h"

namespace OwnerChange {

// The selected columns stand in the order of Owner's members, because the result is filled by
// position; a column moved here without its member would put, say, a phone number into the
// address.
std::optional<Owner> currentOwner(const QSqlDatabase& db, const QString& plate)
{
    QSqlQuery query = Sql::exec(db, QStringLiteral("select 车主姓名, 车主性别, 电话, 手机, 身份证号, 住址 from 车辆 where 车号 = ?"),
                                {plate});
    if (!query.next())
        return std::nullopt;
    return Owner{query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                 query.value(3).toString(), query.value(4).toString(), query.value(5).toString()};
}

// `previous` is written to the history as the caller gives it and is not read again here. The
// update reaches each 车辆 row that has the plate.
void apply(const QSqlDatabase& db, const QString& plate, const Owner& previous, const Owner& next, const QDate& day)
{
    // Empty boxes are stored as empty text, not as missing values.
    auto text = [](const QString& s) { return QVariant(s.isNull() ? QStringLiteral("") : s); };
    Transaction transaction(db);
    // This column list has its own order, with 身份证号 before the phones, so the values follow it and
    // not the order of Owner. `day` fills both 起日 and 止日.
    Sql::exec(db,
              QStringLiteral("insert into 历任车主 (车号, 车主姓名, 性别, 起日, 止日, 身份证号, 电话, 手机, 住址) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {text(plate), text(previous.name), text(previous.sex), day, day, text(previous.idNumber),
               text(previous.phone), text(previous.mobile), text(previous.address)});
    Sql::exec(db,
              QStringLiteral("update 车辆 set 车主姓名 = ?, 车主性别 = ?, 电话 = ?, 手机 = ?, 身份证号 = ?, 住址 = ? "
                             "where 车号 = ?"),
              {text(next.name), text(next.sex), text(next.phone), text(next.mobile), text(next.idNumber),
               text(next.address), text(plate)});
    transaction.commit();
}

} // namespace OwnerChange
