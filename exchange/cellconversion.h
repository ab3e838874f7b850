// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "dataset.h"
#include "regionaldateform.h"

#include <QDate>
#include <QString>
#include <QVariant>

// How field values become spreadsheet cells and back: every value goes out as text, and a cell
// read back is turned into its field's type.
namespace CellConversion {

// Whether `date` lies in the years 1 to 9999, the dates a field stores; by its day number, not
// its calendar parts: a sheet has hundreds of thousands of dates.
bool storableDate(const QDate& date);

// The words a yes/no field is written as.
QString yesText();
QString noText();

// The text of a field value: empty for an empty field, dates in the regional short date format,
// yes/no as words, numbers as plain decimals, text as it is.
QString toText(const QVariant& value, Dataset::FieldType type);

// The value a cell gives its field: an empty cell an empty field (no, for a yes/no field).
// Throws AppError saying why when the cell does not fit the field's type.
QVariant toField(const QVariant& cell, Dataset::FieldType type);

// The same conversions for a whole sheet: the regional date form is learned once, not asked of
// the locale for every date.
class Converter {
public:
    QString toText(const QVariant& value, Dataset::FieldType type) const;
    QVariant toField(const QVariant& cell, Dataset::FieldType type) const;

private:
    RegionalDateForm m_dates;
};

} // namespace CellConversion
