// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <QStringList>

class Dataset;
class DataGrid;
class DataSource;
class QWidget;

// What the tail-number and laid-up windows share: their grid on the shared query, which holds
// 车号, 车主姓名, 电话, 手机 of some vehicles, and the plain-text printout of those rows.
namespace OwnerList {

// A read-only grid showing whatever columns the query holds.
DataGrid* createGrid(DataSource* source, QWidget* parent);

// The heading, the column line and one line per row of the query (mobile before telephone).
QStringList printLines(const QString& heading, const Dataset& query);

// Prints the lines in the office's list font; false when nothing was printed.
bool print(const QStringList& lines, const QString& documentName);

} // namespace OwnerList
