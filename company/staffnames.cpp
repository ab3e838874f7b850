// SPDX-License-Identifier: GPL-2.0-or-later
#include "staffnames.h"

#include "dataset.h"

// Looks 姓名 up by field name, not position; a dataset that is closed or lacks the field gives an
// empty list.
QStringList readStaffNames(const Dataset& staff)
{
    QStringList names;
    const int field = staff.fieldIndex(QStringLiteral("姓名"));
    if (!staff.isOpen() || field < 0)
        return names;
    for (int row = 0; row < staff.recordCount(); ++row)
        names << staff.value(row, field).toString();
    return names;
}
