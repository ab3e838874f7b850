// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

// A demo database of the given size on the server `server` names (a URL whose role may create
// databases), made once and kept for later runs; returns its URL.
QString benchServerDatabase(const QString& server, int vehicles, int fees);

// The URL with its database replaced by `name`.
QString withDatabase(const QString& url, const QString& name);
