// SPDX-License-Identifier: GPL-2.0-or-later
#include "oldfile.h"

#include "accessoldfile.h"
#include "errors.h"
#include "sqliteoldfile.h"

#include <QFile>

namespace {

enum class Format { Unknown, Sqlite, Access };

Format formatOf(const QByteArray& header)
{
    // The literal keeps its written NUL, so sixteen bytes must match.
    if (header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return Format::Sqlite;
    // Jet 3 and Jet 4 files, and Access 2007 files after them, name their engine at byte 4.
    const QByteArray engine = header.mid(4, 15);
    // Both names are fifteen characters, the length cut out above. A shorter header yields a
    // shorter piece and falls through to Unknown.
    if (engine == "Standard Jet DB" || engine == "Standard ACE DB")
        return Format::Access;
    return Format::Unknown;
}

} // namespace

std::unique_ptr<OldFile> OldFile::open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    // Enough for both tests, which look no further than byte 19; an empty file gives an empty
    // header and ends in the AppError below.
    const QByteArray header = file.read(32);
    file.close();
    switch (formatOf(header)) {
    case Format::Sqlite: return std::make_unique<SqliteOldFile>(path);
    case Format::Access: return std::make_unique<AccessOldFile>(path);
    case Format::Unknown: break;
    }
    throw AppError(QStringLiteral("文件“%1”不是可识别的数据文件。").arg(path));
}
