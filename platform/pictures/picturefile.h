// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// Picture files chosen by the user (an owner's photo), recognised by their extension.
namespace PictureFile {

// The known extensions, lower case, without dots: jpg jpeg bmp ico emf wmf.
QStringList extensions();

// A file dialog filter: all known pictures together, then each kind on its own.
QString dialogFilter();

// Loads a picture file by its extension at its natural size (metafiles at 96 dots per inch).
// A null image when it cannot, and the reason, fit to show the user, in *error.
QImage load(const QString& path, QString* error = nullptr);

} // namespace PictureFile
