// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>

// The engine's guards against what a file from elsewhere brings along, set on a SQLite connection
// before it reads such a file: no function of the file's schema (a view, a trigger, a default)
// runs unless the engine knows it harmless, and no statement can rewrite the schema or damage the
// file on purpose.
namespace EngineDefence {

void apply(const QSqlDatabase& db);

} // namespace EngineDefence
