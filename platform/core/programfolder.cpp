#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>

namespace ProgramFolder {

static QString& chosen()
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
    return QDir(path()).filePath(name);
}

void setPath(const QString& folder)
{
    chosen() = folder;
}

} // namespace ProgramFolder
