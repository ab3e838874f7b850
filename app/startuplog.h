// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QLoggingCategory>

// The steps of a start (office folder, login shown), silent unless switched on with
// QT_LOGGING_RULES="taxi.startup.info=true"; the package check waits for them.
Q_DECLARE_LOGGING_CATEGORY(startupLog)
