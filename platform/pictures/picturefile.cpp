// SPDX-License-Identifier: GPL-2.0-or-later
#include "picturefile.h"

#include "childreader.h"
#include "errors.h"
#include "picturechecks.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>
#include <cstring>

namespace {

// Turns a path into an image, or into a reason the user can read. The extension picks a row of one
// table, and the row picks the route: Qt decodes raster formats here, while metafiles come back
// from a child reader as raw pixels. Both routes report failure as a null image and a short
// fragment, which load() wraps in a sentence naming the file; an AppError skips that wrapping, its
// text being complete. The extension list and the dialog filter come from the same table.
struct Kind {
    const char* extension;
    const char* title;
    const char* rasterFormat; // the Qt image format; none for metafiles
};

// In the order the file dialog lists them.
constexpr Kind kinds[] = {
    {"jpg", "JPEG 图像", "jpeg"},
    {"jpeg", "JPEG 图像", "jpeg"},
    {"bmp", "位图", "bmp"},
    {"ico", "图标", "ico"},
    {"emf", "增强型图元文件", nullptr},
    {"wmf", "图元文件", nullptr},
};

QString unreadableReason(const QString& detail)
{
    return QStringLiteral("无法读取文件（%1）").arg(detail);
}

// Only the part after the last dot counts, in any case: "A.JPG" finds jpg, "a.bmp.txt" finds
// nothing. The result points into the static table, so nobody frees it.
const Kind* kindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    for (const Kind& kind : kinds)
        if (suffix == QLatin1String(kind.extension))
            return &kind;
    return nullptr;
}

// Qt shows a bitmap cut short with its missing rows blank; Windows refuses it, and so do we.
// The file header gives the whole file's size (0 when the writer left it out).
bool bitmapCutShort(const QString& path)
{
    QFile file(path);
    // A file that won't open is not called cut short, which leaves QImageReader to report the
    // device error.
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(6);
    // Bytes 2 to 5 hold the size: 1000 claimed in a file of 600 bytes is cut short, while a 0
    // passes.
    return header.size() == 6 && header.startsWith("BM")
        && qFromLittleEndian<quint32>(header.constData() + 2) > quint64(file.size());
}

QImage loadRaster(const QString& path, const Kind& kind, QString* reason)
{
    if (qstrcmp(kind.rasterFormat, "bmp") == 0 && bitmapCutShort(path)) {
        *reason = PictureChecks::brokenReason();
        return {};
    }
    QImageReader reader(path, kind.rasterFormat);
    // The extension decides the format, as it does for metafiles.
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    // An invalid size means the dimensions aren't known before decoding; read() then decides.
    if (size.isValid() && !PictureChecks::fits(size)) {
        *reason = PictureChecks::tooLargeReason(size);
        return {};
    }
    QImage image = reader.read();
    if (image.isNull())
        *reason = reader.error() == QImageReader::DeviceError ? unreadableReason(reader.errorString())
                                                              : PictureChecks::brokenReason();
    return image;
}

// The converting libraries trust the file: they draw in the child, which sends the pixels back.
QImage loadMetafile(const QString& path, const Kind& kind, QString* reason)
{
    QFile file(path);
    if (file.size() > PictureChecks::maxMetafileBytes) {
        *reason = QStringLiteral("文件太大");
        return {};
    }
    // Opened only to get the system's reason when reading is impossible; the child receives the
    // path, not this handle.
    if (!file.open(QIODevice::ReadOnly)) {
        *reason = unreadableReason(file.errorString());
        return {};
    }
    file.close();
    ChildReader child(QLatin1String(kind.extension), path);
    QByteArray payload;
    try {
        payload = child.expect(Frames::Type::Image);
    } catch (const ChildRefusal& refusal) {
        *reason = refusal.text();
        return {};
    }
    // The payload is width and height, 4 bytes each, then the pixels. The reads below count on
    // fail() not returning.
    if (payload.size() < 8)
        child.fail();
    // Clearing the top bit keeps both sides from turning negative as int.
    const QSize size(int(qFromLittleEndian<quint32>(payload.constData()) & 0x7fffffff),
                     int(qFromLittleEndian<quint32>(payload.constData() + 4) & 0x7fffffff));
    // The length must match exactly, or the copy below could read past the payload: 100×50 needs 8
    // + 20000 bytes.
    if (!PictureChecks::fits(size) || payload.size() - 8 != qint64(size.width()) * size.height() * 4)
        child.fail();
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        *reason = PictureChecks::tooLargeReason(size);
        return {};
    }
    const qsizetype lineBytes = qsizetype(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(image.scanLine(y), payload.constData() + 8 + y * lineBytes, size_t(lineBytes));
    return image;
}

QImage loadKnown(const QString& path, QString* reason)
{
    const Kind* kind = kindOf(path);
    // Tested before existence, so an unknown extension is the reason given even for a missing
    // file.
    if (!kind) {
        *reason = QStringLiteral("不是可以显示的图片类型（%1）").arg(PictureFile::extensions().join(QStringLiteral("、")));
        return {};
    }
    const QFileInfo info(path);
    if (!info.exists()) {
        *reason = QStringLiteral("文件不存在");
        return {};
    }
    if (!info.isFile()) {
        *reason = QStringLiteral("不是文件");
        return {};
    }
    return kind->rasterFormat ? loadRaster(path, *kind, reason) : loadMetafile(path, *kind, reason);
}

} // namespace

namespace PictureFile {

QStringList extensions()
{
    QStringList list;
    for (const Kind& kind : kinds)
        list << QLatin1String(kind.extension);
    return list;
}

QString dialogFilter()
{
    QStringList patterns;
    for (const Kind& kind : kinds)
        patterns << QStringLiteral("*.") + QLatin1String(kind.extension);
    QStringList filters{QStringLiteral("所有图片 (%1)").arg(patterns.join(u' '))};
    for (const Kind& kind : kinds)
        filters << QStringLiteral("%1 (*.%2)").arg(QString::fromUtf8(kind.title), QLatin1String(kind.extension));
    return filters.join(QStringLiteral(";;"));
}

QImage load(const QString& path, QString* error)
{
    QString reason;
    QImage image;
    try {
        image = loadKnown(path, &reason);
    } catch (const AppError& e) {
        // The reader said nothing usable, or did not live to say it: the message names the file.
        if (error)
            *error = e.text();
        return {};
    }
    // The sentence adds its own full stop, so reasons must come without one.
    if (image.isNull() && error)
        *error = QStringLiteral("无法显示图片“%1”：%2。").arg(QDir::toNativeSeparators(path), reason);
    return image;
}

} // namespace PictureFile
