#include "upgraderstart.h"

#include "chinesedesktop.h"

#include <QApplication>
#include <QIcon>

namespace UpgraderStart {

void prepare(QApplication& app)
{
    app.setWindowIcon(QIcon(QStringLiteral(":/images/taxi.svg")));
    app.setDesktopFileName(QStringLiteral("taxi-office-upgrader"));
    ChineseDesktop::install(app);
}

} // namespace UpgraderStart
