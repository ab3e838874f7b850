// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <QtGlobal>

// What refuses a picture, and the reasons shown for it. A file claiming absurd dimensions is
// refused before its pixels are allocated, so that one bad file cannot take the program's memory.
namespace PictureChecks {

inline constexpr int maxSide = 16384;
inline constexpr qint64 maxPixels = 64LL * 1024 * 1024;
// Metafiles are read whole and turned into SVG text several times their size.
inline constexpr qint64 maxMetafileBytes = 32LL * 1024 * 1024;

inline bool fits(QSize size)
{
    return size.width() > 0 && size.height() > 0 && size.width() <= maxSide && size.height() <= maxSide
        && qint64(size.width()) * size.height() <= maxPixels;
}

inline QString brokenReason()
{
    return QStringLiteral("文件已损坏，或不是这种格式的图片");
}

inline QString tooLargeReason(QSize size)
{
    return QStringLiteral("图片太大（%1×%2 像素）").arg(size.width()).arg(size.height());
}

} // namespace PictureChecks
