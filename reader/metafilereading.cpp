// SPDX-License-Identifier: GPL-2.0-or-later
#include "metafilereading.h"

#include "frameout.h"
#include "metafilepicture.h"
#include "picturechecks.h"

#include <QFile>
#include <QtEndian>

namespace MetafileReading {

// Loads a metafile, has it drawn as WMF or EMF, and streams the pixels as one Image frame: width
// and height as little-endian 32-bit numbers, then the rows from the top. Each failure ends in
// refuse(), which does not return, so later steps can rely on the earlier ones.
void serve(FrameOut& out, const QString& path, bool enhanced)
{
    QFile file(path);
    if (file.size() > PictureChecks::maxMetafileBytes)
        out.refuse(QStringLiteral("文件太大"));
    if (!file.open(QIODevice::ReadOnly))
        out.refuse(QStringLiteral("无法读取文件（%1）").arg(file.errorString()));
    const QByteArray data = file.readAll();
    QString reason;
    QImage image = enhanced ? MetafilePicture::fromEmf(data, &reason) : MetafilePicture::fromWmf(data, &reason);
    if (image.isNull())
        out.refuse(reason.isEmpty() ? PictureChecks::brokenReason() : reason);
    // This format has four bytes a pixel, which lineBytes counts on.
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Line by line, so that the pixels are never held twice.
    const qint64 lineBytes = qint64(image.width()) * 4;
    // The announced length must equal what raw() sends below: 100 by 50 pixels make 8 + 400 * 50 =
    // 20008 bytes.
    out.begin(Frames::Type::Image, 8 + lineBytes * image.height());
    const quint32 size[2] = {qToLittleEndian(quint32(image.width())), qToLittleEndian(quint32(image.height()))};
    out.raw(reinterpret_cast<const char*>(size), sizeof size);
    for (int y = 0; y < image.height(); ++y)
        out.raw(reinterpret_cast<const char*>(image.constScanLine(y)), lineBytes);
    out.end();
}

} // namespace MetafileReading
