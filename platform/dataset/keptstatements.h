// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace Sql {

// As scalar(), for a statement a connection runs again and again (a payment's): on a data file
// it stays compiled between runs. Compiling a change to one of the register's recorded tables
// compiles its triggers with it, which costs the engine more than running them. The row is read
// and the statement reset before this returns, so it holds no lock on the file. On the server it
// is scalar() itself.
QVariant scalarKept(const QSqlDatabase& db, const QString& statement, const QVariantList& params = {});

} // namespace Sql
