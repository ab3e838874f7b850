// SPDX-License-Identifier: GPL-2.0-or-later
#include "appicons.h"

namespace AppIcons {

// Builds a new QIcon at each call from a picture in the Qt resources, so callers share no icon
// object.
QIcon car() { return QIcon(QStringLiteral(":/images/car16.svg")); }
QIcon pen() { return QIcon(QStringLiteral(":/images/pen16.svg")); }
QIcon help() { return QIcon(QStringLiteral(":/images/help16.svg")); }
QIcon chart() { return QIcon(QStringLiteral(":/images/chart16.svg")); }

} // namespace AppIcons
