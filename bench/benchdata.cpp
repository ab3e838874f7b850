#include "benchdata.h"

#include "demodata.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>

QString benchDataFile(const QString& folder, int vehicles, int fees)
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("data-%1-%2.vhx").arg(vehicles).arg(fees));
    if (QFileInfo::exists(path))
        return path;
    QElapsedTimer timer;
    timer.start();
    // Made under another name first, so an interrupted run leaves no half-filled file behind.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    DemoData::createFile(partial, {vehicles, fees, true});
    QFile::rename(partial, path);
    std::printf("generated %s in %.1f s\n", qPrintable(path), timer.elapsed() / 1000.0);
    return path;
}
