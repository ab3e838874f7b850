// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "errors.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// Engine errors as a user reads them: what happened and what to do, in Chinese, with the
// engine's own text on a second line for whoever gives support.
namespace SqlErrors {

// The message for SQLite result code `code` (extended codes are reduced to their primary code)
// with `engineText`, about the data file `file`.
QString describe(int code, const QString& engineText, const QString& file);

// The message for a database server's error with SQLSTATE `state` (empty when the link itself
// failed) and the server's text; `linkLost` when the connection to the server broke.
QString describeServer(const QString& state, const QString& serverText, bool linkLost);

// The error of a failed statement or open on `db`.
DatabaseError fromError(const QSqlError& error, const QSqlDatabase& db);
DatabaseError fromError(const QSqlError& error, const QString& file);

} // namespace SqlErrors
