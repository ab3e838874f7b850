#pragma once

#include <QString>

enum class ClerkRole { Admin, Clerk, Viewer };           // 管理员, 收费员, 查询员
struct ClerkIdentity {
    QString login;      // "" when the register has no accounts
    QString fullName;   // "" when the register has no accounts
    ClerkRole role = ClerkRole::Admin;
    bool accountsOn = false;
};
