// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// Windows metafiles drawn into images: each is checked record by record (so that a truncated
// or garbled file never reaches the converting library), turned into SVG and rendered at its
// natural size. On failure: a null image and a short reason in *reason.
namespace MetafilePicture {

QImage fromWmf(const QByteArray& data, QString* reason);
QImage fromEmf(const QByteArray& data, QString* reason);

// Draws SVG text into a transparent image of the given size, which must pass PictureChecks.
QImage renderSvg(const QByteArray& svg, QSize size, QString* reason);

} // namespace MetafilePicture
