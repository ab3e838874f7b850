/*
 * Defines the start-up log category, which by default passes only warnings and above.
 */
#include "startuplog.h"

Q_LOGGING_CATEGORY(startupLog, "taxi.startup", QtWarningMsg)
