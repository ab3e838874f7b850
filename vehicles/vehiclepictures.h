// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QColor>
#include <QPixmap>

// The window's own pictures, drawn rather than shipped: a taxi, and the captioned picture buttons.
namespace VehiclePictures {

QPixmap taxi(const QSize& size);
// A rounded tile with a large sign character over its caption.
QPixmap captioned(const QString& sign, const QString& caption, const QColor& colour);

} // namespace VehiclePictures
