// SPDX-License-Identifier: GPL-2.0-or-later
// Cells of an imported sheet become field values: any cell either converts or gives the
// conversion's own error, and a converted value written out as text reads back the same.
#include "cellconversion.h"
#include "errors.h"
#include "fuzzsupport.h"

#include <QDateTime>

namespace {

// A cell as a sheet reader hands it over: null, text, number, yes/no, date, date and time, time.
QVariant makeCell(FuzzInput& in)
{
    switch (in.byte() % 7) {
    case 0: return {};
    case 1: return bool(in.byte() & 1);
    case 2: return in.value<double>();
    case 3: return QDate::fromJulianDay(in.value<qint64>());
    case 4: {
        const QDate date = QDate::fromJulianDay(in.value<qint32>());
        return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(in.value<quint32>() % 86400000)));
    }
    case 5: return QTime::fromMSecsSinceStartOfDay(int(in.value<quint32>() % 86400000));
    default: return QString::fromUtf8(in.rest());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const QVariant cell = makeCell(in);
    using Type = Dataset::FieldType;
    for (Type type : {Type::Text, Type::Number, Type::Integer, Type::Date, Type::Boolean}) {
        QVariant value;
        try {
            value = CellConversion::toField(cell, type);
        } catch (const AppError&) {
            continue;
        }
        const QString text = CellConversion::toText(value, type);
        QVariant back;
        try {
            back = CellConversion::toField(text, type);
        } catch (const AppError& e) {
            fuzzCheck(false, "a value written as text reads back");
        }
        fuzzCheck(back == value, "a value written as text reads back the same");
    }
    return 0;
}
