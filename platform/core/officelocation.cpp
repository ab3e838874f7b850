// SPDX-License-Identifier: GPL-2.0-or-later
#include "officelocation.h"

#include <QDir>
#include <QStandardPaths>

namespace OfficeLocation {

QString defaultPath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a home, documents would be the working folder itself.
    if (base.isEmpty() || QDir(base) == QDir::home())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral("出租车管理"));
}

} // namespace OfficeLocation
