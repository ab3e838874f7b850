// SPDX-License-Identifier: GPL-2.0-or-later
#include "metafilepicture.h"

#include "picturechecks.h"

#include <QPainter>
#include <QSvgRenderer>

namespace MetafilePicture {

QImage renderSvg(const QByteArray& svg, QSize size, QString* reason)
{
    // Tested before the image below allocates its pixels.
    if (!PictureChecks::fits(size)) {
        *reason = PictureChecks::tooLargeReason(size);
        return {};
    }
    QSvgRenderer renderer(svg);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The image is null when its memory could not be had; painting needs both to be good.
    if (!renderer.isValid() || image.isNull()) {
        *reason = PictureChecks::brokenReason();
        return {};
    }
    // What the metafile leaves undrawn stays transparent, as over a window's background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace MetafilePicture
