// SPDX-License-Identifier: GPL-2.0-or-later
#include "startuplog.h"

// Warning as the default threshold keeps the qCInfo steps silent.
Q_LOGGING_CATEGORY(startupLog, "taxi.startup", QtWarningMsg)
