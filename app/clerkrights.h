// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "clerk.h"

#include <QString>

class ProgramWindows;

// What each role may do, decided in one place for the menus, the windows' buttons and the shared
// datasets. 管理员: everything. 收费员: fees and receipts, vehicle records and side records (no
// deleting a taxi or a payment), queries, printouts. 查询员: read and print only.
namespace ClerkRights {

enum class Action {
    Read,             // queries, statistics, the records on show
    Print,
    Payment,          // booking a fee, editing a payment
    DeletePayment,
    EditVehicle,      // vehicle records and their side records
    DeleteVehicle,
    OwnerChange,
    Export,
    Backup,
    CompanyBooks,     // editing the company's own books
    Import,
    Restore,
    Options,
    ListFiles,
    Clerks,           // 操作员…
    Trail,            // 操作记录…
    CloseDay,         // 关账, 反关账 in 日结
    OwnPassword,
};

bool allowed(ClerkRole role, Action action);
// Why `action` is refused, for the tooltip of what is disabled.
QString refusal(Action action);

// Disables, with the reason as tooltip, whatever `clerk` may not use in the program's menus and
// windows, and restricts the shared datasets (and so every grid, navigator and bound box on them).
// A register without accounts leaves everything as it is.
void apply(ProgramWindows& windows, const ClerkIdentity& clerk);

} // namespace ClerkRights
