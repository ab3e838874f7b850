// SPDX-License-Identifier: GPL-2.0-or-later
#include "ownerlist.h"

#include "datagrid.h"
#include "dataset.h"
#include "textprintout.h"

namespace OwnerList {

// Gives vehicle windows a common grid and turns a query's rows into lines of text for printing.
// printLines() only reads the Dataset and builds the list; print() passes finished lines on with
// the font.
DataGrid* createGrid(DataSource* source, QWidget* parent)
{
    auto* grid = new DataGrid(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setAccessibleName(QStringLiteral("车辆"));
    grid->setDataSource(source);
    grid->setGridReadOnly(true);
    return grid;
}

QStringList printLines(const QString& heading, const Dataset& query)
{
    QStringList lines{heading, QStringLiteral("车号      车主姓名     手机        电话")};
    const QString blanks = QStringLiteral("   ");
    // Fields are found by name, so the order of columns in the select does not matter.
    auto text = [&query](int row, const char* field) {
        return query.value(row, query.fieldIndex(QString::fromUtf8(field))).toString();
    };
    // With no rows the list keeps just its two opening lines.
    for (int row = 0; row < query.recordCount(); ++row)
        lines << text(row, "车号") + blanks + text(row, "车主姓名") + blanks + text(row, "手机") + blanks
                     + text(row, "电话") + QStringLiteral("  ");
    return lines;
}

bool print(const QStringList& lines, const QString& documentName)
{
    return TextPrintout::print(lines, TextPrintout::songFont(10.5), documentName);
}

} // namespace OwnerList
