// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The register's record of who changed what (操作记录) and of who took each payment (缴费经手).
// Both are written by the store itself, by triggers inside the writing transaction, so no path of
// the program (nor a plain statement on its connection) can skip them. In a data file the
// triggers name the clerk and the computer through taxi_clerk() and taxi_computer(), which only
// this program's connections have: another tool (the sqlite3 shell) can read the register, but its
// writes to a recorded table fail with "no such function". On the server they name the login
// (session_user) and the computer the program puts into the connection's application_name.
namespace Trail {

// The tables whose every insert, update and delete is recorded, where the layout has them.
const QStringList& recordedTables();
// The one column whose value a record never shows, only that it changed.
inline constexpr char16_t kHiddenColumn[] = u"密码";

// The triggers of a data file, as CREATE TRIGGER statements (run after the rows of a bulk copy).
QStringList fileStatements();
// The trigger functions, triggers and grants of a server database (after its tables).
QStringList serverStatements();
// The statement a payment's trigger writes its 经手人 with (NEW the payment, `app` a variable
// holding the connection's application_name), for a register that records 经手人 alone.
QString serverHandlerInsert();
// The group roles' rights on the two records: again whenever the roles are made, which may be
// after the records (accounts turned on later).
QStringList serverGrants();

// Gives a register made before the trail its tables and triggers, in one transaction (or the
// caller's), and does nothing to one that has them. On the server this needs the database's
// owner; any other login gets DatabaseError.
void install(const QSqlDatabase& db);

// One entry the program writes for a step that is recorded as a whole (an import, an upgrade).
void record(const QSqlDatabase& db, const QString& table, const QString& action, const QString& what);

// The row-by-row records off for a bulk step, within the caller's transaction; resume() before
// the commit turns them on again, and so does the end of the pause's scope when no error is
// leaving it (a transaction rolled back turns them on by itself). In a data
// file the triggers are dropped and made again; on the server a setting of the transaction is
// honoured only for the database's owner or an administrator's login.
class Pause {
public:
    explicit Pause(const QSqlDatabase& db);
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;
    void resume();

private:
    QSqlDatabase m_db;
    bool m_paused = true;
    int m_exceptions; // errors already in flight when the pause began
};

// A restore replaces the register's rows, not its history: the data file `target` (the rows about
// to replace the register) takes the record of changes of the register at `current` in place of
// its own, plus one entry `what` for the restore. Its own connection, usable from any thread.
// Throws DatabaseError.
void carryOver(const QString& target, const QString& current, const QString& what);

// Who took the payment whose row key in 买费 is `feeKey`, as recorded (the account's full name
// where it has one, else the login); empty when not recorded.
QString handlerOf(const QSqlDatabase& db, qint64 feeKey);

// Who took the payments a bulk step replaced is not known: their rows of 缴费经手 go with them.
void forgetHandlers(const QSqlDatabase& db);

} // namespace Trail
