// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// The login to a register on a database server whose clerks are the server's own logins. The
// program cannot read the register before it knows the clerk, so this comes before the register
// opens: the URL's connection is tried first; when it is refused for want of a password, or its
// register has accounts, the login dialog asks 操作员 and 密码 until the server takes them, and
// every connection of the program logs in as that clerk from then on.
namespace ClerkLogin {

// True when the program may go on (no server, no accounts, or a clerk signed in); false when the
// login was cancelled.
bool signInToServer(const QString& location);
// Back to the URL's own login (the program's windows are gone).
void signOut();

} // namespace ClerkLogin
