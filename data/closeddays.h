// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// Closed days (关账). Once a day is closed its payments cannot be added, changed, deleted or
// voided; the register's own triggers refuse it on both stores, whoever writes. Closing and
// reopening (反关账) are an administrator's and recorded in 操作记录.
namespace ClosedDays {

bool isClosed(const QSqlDatabase& db, const QDate& day);
// The latest closed day, invalid when none.
QDate lastClosed(const QSqlDatabase& db);

// Closing a day closed already, or reopening one that is open, changes nothing.
void close(const QSqlDatabase& db, const QDate& day);
void reopen(const QSqlDatabase& db, const QDate& day);

// The sentence a refused change of a closed day's payments shows.
QString refusal(const QDate& day);

// What the register's own triggers say when a write reaches a closed day's payment anyway.
inline constexpr char16_t kRegisterRefusal[] = u"该日已关账，其缴费不能再增加、修改、删除或作废。如需更改，请管理员先反关账。";

} // namespace ClosedDays
