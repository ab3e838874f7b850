// SPDX-License-Identifier: GPL-2.0-or-later
#include "clerklogin.h"

#include "clerkaccounts.h"
#include "errors.h"
#include "logindialog.h"
#include "serverconnection.h"
#include "startuplog.h"
#include "storelocation.h"

#include <QLineEdit>
#include <QUuid>

namespace ClerkLogin {

namespace {

// Whether the server wants a clerk: the URL's login is refused, or the register lists clerks.
// When it wants none, the connection that asked stays open for the register.
bool serverAsksForClerk(const QString& location)
{
    const QString name = QStringLiteral("probe-") + QUuid::createUuid().toString(QUuid::Id128);
    bool asks = false;
    try {
        QSqlDatabase probe = Sql::openServer(location, name);
        try {
            asks = ClerkAccounts::accountsOn(probe);
        } catch (const DatabaseError&) {
            asks = true;  // a login that may not even read the list of clerks
        }
        if (!asks) {
            Sql::keepOpen(probe, location, QString());
            return false;
        }
        probe.close();
    } catch (const Sql::LoginRefused&) {
        asks = true;
    } catch (const DatabaseError&) {
        // Not a matter of logins: opening the register says what is wrong.
    }
    QSqlDatabase::removeDatabase(name);
    return asks;
}

} // namespace

bool signInToServer(const QString& location)
{
    signOut();
    if (!StoreLocation::isServer(location) || !serverAsksForClerk(location))
        return true;
    TPasswordDlg dialog([&location](const QString& login, const QString& password) {
        switch (ClerkAccounts::checkLogin(location, QSqlDatabase(), login, password, ClerkAccounts::Trial::Keep)) {
        case ClerkAccounts::Check::Ok: return TPasswordDlg::Verdict::Ok;
        case ClerkAccounts::Check::Disabled: return TPasswordDlg::Verdict::Disabled;
        case ClerkAccounts::Check::Wrong: break;
        }
        return TPasswordDlg::Verdict::Wrong;
    });
    qCInfo(startupLog) << "login shown";
    if (dialog.exec() != QDialog::Accepted)
        return false;
    Sql::signInAs(dialog.login().toLower(), dialog.Password->text());
    return true;
}

void signOut()
{
    Sql::signInAs(QString(), QString());
}

} // namespace ClerkLogin
