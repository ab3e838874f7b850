// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "longwork.h"

#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>

// A plain-text printout: lines in one font, printed at once on the current printer without a
// dialog, filling the printable page with no margins of its own and running on to further pages.
namespace TextPrintout {

// The Song typeface of the office's lists, at a size in points.
QFont songFont(qreal points);

// False when nothing was printed (no printer; the reason has been shown). A picture, when given,
// follows the last line as wide as the page allows (its size from its dots per inch). `step`, when
// given, is told of each page; what it throws ends the printout, asking the printer to drop it.
bool print(const QStringList& lines, const QFont& font, const QString& documentName, const QImage& picture = {},
           const WorkStep& step = {});
// The same printout as a PDF file on A4; throws AppError when the file cannot be written. The file
// appears only whole.
void writePdf(const QString& path, const QStringList& lines, const QFont& font, const QString& documentName,
              const WorkStep& step = {});

} // namespace TextPrintout
