// SPDX-License-Identifier: GPL-2.0-or-later
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProgramFolder {

// Finds side files through two folder settings kept for the whole process. chosen and office
// return references to their statics, so the setters assign through them, and an empty string
// means not set.
static QString& chosen()
{
    static QString folder;
    return folder;
}

static QString& office()
{
    static QString folder;
    return folder;
}

QString path()
{
    return chosen().isEmpty() ? QCoreApplication::applicationDirPath() : chosen();
}

QString file(const QString& name)
{
    if (!office().isEmpty()) {
        const QString adjusted = QDir(office()).filePath(name);
        // Looked up on every call, so a file added to the office folder counts from the next call.
        if (QFileInfo::exists(adjusted))
            return adjusted;
    }
    return QDir(path()).filePath(name);
}

QString writableFile(const QString& name)
{
    // Does not ask whether the file exists, and file() finds what is written here first.
    return QDir(office().isEmpty() ? path() : office()).filePath(name);
}

void setPath(const QString& folder)
{
    chosen() = folder;
}

QString officePath()
{
    return office();
}

void setOfficePath(const QString& folder)
{
    office() = folder;
}

} // namespace ProgramFolder
