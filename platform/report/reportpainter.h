// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "longwork.h"
#include "reportlayout.h"

#include <QPageLayout>

class QPrinter;

// The paper of a prepared page, with no margins.
QPageLayout pageLayoutOf(const PreparedPage& page);

// Draws prepared pages on a printer, each page on paper of its own size with no margins of
// the printer's. A printer that cannot change paper while printing (the preview) must be given
// the first page's paper beforehand. `step`, when given, is told of each page; a step that throws
// (取消) asks the printer to drop the job. Throws AppError when the printer cannot be painted on.
void paintReport(QPrinter& printer, const QVector<PreparedPage>& pages, const WorkStep& step = {});
