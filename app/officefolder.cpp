// SPDX-License-Identifier: GPL-2.0-or-later
#include "officefolder.h"

#include "errors.h"
#include "officelocation.h"
#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OfficeFolder {

// Decides which folder holds the office's data and makes it ready for use. choose() picks the
// path; prepare() then creates or checks the folder, copies in what it lacks from the program
// folder, and last makes it the current folder and tells ProgramFolder. Failures in prepare() are
// thrown as AppError with a text for the clerk.
static const QString dataFileName = QStringLiteral("data.vhx");

QString defaultPath()
{
    return OfficeLocation::defaultPath();
}

// The option goes before the settings, and both before any folder found by looking. Relative paths
// are resolved against the folder current at the call, so this belongs before prepare(), which
// changes it.
QString choose(const QString& fromOption, const QString& fromSettings)
{
    if (!fromOption.isEmpty())
        return QDir(fromOption).absolutePath();
    if (!fromSettings.isEmpty())
        return QDir(fromSettings).absolutePath();
    const QString programFolder = QCoreApplication::applicationDirPath();
    // An empty result means the program's own folder, and only if data.vhx is already there and
    // the folder can be written to; otherwise the default path is used.
    if (QFileInfo(programFolder).isWritable() && QDir(programFolder).exists(dataFileName))
        return {};
    return defaultPath();
}

// Copies through a temporary name, so that a start broken off halfway leaves no half file, and
// leaves the copy writable by the clerk whatever the installed file's mode.
static void copyIn(const QString& from, const QString& to)
{
    const QString partial = to + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a .part file left by a broken-off start would make every
    // later copy fail.
    QFile::remove(partial);
    QFile source(from);
    if (!source.copy(partial))
        throw AppError(QStringLiteral("无法把 %1 复制到数据文件夹“%2”。请确认当前用户可以写入这个文件夹，并且磁盘没有满。\n%3")
                           .arg(QFileInfo(from).fileName(), QDir::toNativeSeparators(QFileInfo(to).absolutePath()),
                                source.errorString()));
    QFile::setPermissions(partial, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // The rename does not replace an existing file either; prepare() calls this only for names the
    // folder lacks.
    if (!QFile::rename(partial, to)) {
        QFile::remove(partial);
        throw AppError(QStringLiteral("无法建立文件 %1").arg(QDir::toNativeSeparators(to)));
    }
}

// Both paths are made comparable first, so a trailing slash or a ".." makes no difference. Links
// are not resolved.
static bool isDefault(const QString& path)
{
    return QDir::cleanPath(QDir(path).absolutePath()) == QDir::cleanPath(defaultPath());
}

QString missingFolderText(const QString& path)
{
    return QStringLiteral("找不到数据文件夹“%1”。网络盘未连接？请连接后再启动程序。\n"
                          "如果数据文件夹已经换了地方，请改正 --folder 选项或设置中的 folder。")
        .arg(QDir::toNativeSeparators(QDir(path).absolutePath()));
}

bool prepare(const QString& path)
{
    const QString shown = QDir::toNativeSeparators(path);
    if (!QFileInfo(path).isDir()) {
        // Only the default folder is created when missing. Any other may be on a drive that is not
        // connected, and creating it would start the clerk on empty data.
        if (!isDefault(path))
            throw AppError(missingFolderText(path));
        if (!QDir().mkpath(path))
            throw AppError(QStringLiteral("无法建立数据文件夹 %1").arg(shown));
    }
    const QDir office(path);
    const QDir program(ProgramFolder::path());
    for (const char* name : listFiles) {
        const QString list = QString::fromLatin1(name);
        // Lists the office already has are kept, with their changes; one that the program folder
        // lacks too is passed over without an error.
        if (!office.exists(list) && program.exists(list))
            copyIn(program.filePath(list), office.filePath(list));
    }
    bool madeData = false;
    if (!office.exists(dataFileName)) {
        if (!program.exists(QString::fromLatin1(emptyDataFile)))
            throw AppError(QStringLiteral("%1 中没有数据文件 data.vhx，程序文件夹中也没有空白数据文件 %2。")
                               .arg(shown, QString::fromLatin1(emptyDataFile)));
        // The blank file takes the name data.vhx on the way. Existing data never gets here, and
        // the result is true only when this copy was made.
        copyIn(program.filePath(QString::fromLatin1(emptyDataFile)), office.filePath(dataFileName));
        madeData = true;
    }
    // Comes after the copying, so a failure there leaves the current folder unchanged.
    if (!QDir::setCurrent(path))
        throw AppError(QStringLiteral("无法进入数据文件夹 %1").arg(shown));
    ProgramFolder::setOfficePath(path);
    return madeData;
}

QString newDataText(const QString& path)
{
    return QStringLiteral("已建立新的数据文件，数据保存在：\n%1\n\n"
                          "车辆、缴费等数据（data.vhx）和列表文件都在这个文件夹中，请定期备份。\n"
                          "在这里放入修改过的报表模板（如收据 dypj.frf），程序会优先使用。")
        .arg(QDir::toNativeSeparators(QDir(path).filePath(dataFileName)));
}

} // namespace OfficeFolder
