// SPDX-License-Identifier: GPL-2.0-or-later
#include "upgraderstart.h"

#include "chinesedesktop.h"
#include "windowmanners.h"

#include <QApplication>
#include <QIcon>

namespace UpgraderStart {

// Gives the application its icon and desktop file name, then installs the Chinese desktop and the
// window manners on that same object.
void prepare(QApplication& app)
{
    app.setWindowIcon(QIcon(QStringLiteral(":/images/taxi.svg")));
    app.setDesktopFileName(QStringLiteral("taxi-office-upgrader"));
    ChineseDesktop::install(app);
    WindowManners::install(app);
}

} // namespace UpgraderStart
