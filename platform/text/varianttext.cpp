// SPDX-License-Identifier: GPL-2.0-or-later
#include "varianttext.h"

#include "dateformat.h"

#include <QDate>
#include <QDateTime>

namespace VariantText {

QString toText(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits: a sum of amounts such as 10.1 + 20.2 reads 30.3, not
        // the binary rounding residue.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate: return RegionalDate::toText(value.toDate());
    case QMetaType::QDateTime: return RegionalDate::toText(value.toDateTime().date());
    default: return value.toString();
    }
}

} // namespace VariantText
