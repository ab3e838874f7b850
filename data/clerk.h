// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// Who is at the keyboard.
enum class ClerkRole { Admin, Clerk, Viewer };           // 管理员, 收费员, 查询员
struct ClerkIdentity {
    QString login;      // "" when the register has no accounts
    QString fullName;   // "" when the register has no accounts
    ClerkRole role = ClerkRole::Admin;
    bool accountsOn = false;
};
