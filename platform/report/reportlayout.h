// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "longwork.h"
#include "reporttemplate.h"

#include <QList>
#include <QVariant>
#include <utility>

class Dataset;

// A page ready to draw: objects placed in millimetres from the paper's top-left corner, their
// expressions replaced by values, and the stamp drawn across the page over all of them.
struct PreparedPage {
    QSizeF size;
    QVector<ReportText> texts;
    QVector<ReportLine> lines;
    QVector<ReportPicture> pictures;
    QString stamp; // empty: none
};

// The datasets a report draws on, by the names its templates use, in the order they were given.
using ReportDatasets = QList<std::pair<QString, const Dataset*>>;

// The text of a field value: dates through the program's short date format, numbers plainly.
QString reportValueText(const QVariant& value);

// Lays the bands of every page out on as many pages as the data band needs: title on the
// first page, page header and footer on each, one data band per row, summary after the last.
// `paperSize`, when valid, replaces the size of every template page. `step`, when given, is told
// of each data row. Throws AppError when a data band names a dataset that was not given.
QVector<PreparedPage> prepareReport(const ReportTemplate& report, const ReportDatasets& datasets,
                                    const QSizeF& paperSize = {}, const WorkStep& step = {});
