#include "oldfile.h"

#include "accessoldfile.h"
#include "errors.h"
#include "sqliteoldfile.h"

#include <QFile>

namespace {

enum class Kind { Unknown, Sqlite, Access };

Kind kindOf(const QByteArray& header)
{
    if (header.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return Kind::Sqlite;
    // Jet 3 and Jet 4 files, and Access 2007 files after them, name their engine at byte 4.
    const QByteArray engine = header.mid(4, 15);
    if (engine == "Standard Jet DB" || engine == "Standard ACE DB")
        return Kind::Access;
    return Kind::Unknown;
}

} // namespace

std::unique_ptr<OldFile> OldFile::open(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取文件“%1”：%2").arg(path, file.errorString()));
    const QByteArray header = file.read(32);
    file.close();
    switch (kindOf(header)) {
    case Kind::Sqlite: return std::make_unique<SqliteOldFile>(path);
    case Kind::Access: return std::make_unique<AccessOldFile>(path);
    case Kind::Unknown: break;
    }
    throw AppError(QStringLiteral("文件“%1”不是可识别的数据文件。").arg(path));
}
