// SPDX-License-Identifier: GPL-2.0-or-later
#include "cellconversion.h"

#include "dateformat.h"
#include "errors.h"
#include "sheetreader.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <cmath>

namespace CellConversion {

namespace {

// Turns field values into cell text and cells back into typed values. Outward, textOf() picks the
// text by the field's type; inward, fieldOf() settles empty cells and plain text first, then hands
// the rest to toDate(), toNumber() or toYesNo(), which return a value or throw through refuse().
// The public functions and Converter both run these two and differ only in `form`: null leaves
// dates to the locale, while Converter passes the form it learned.
QString numberText(double number)
{
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

// Dates in the regional form, through `form` where it is usable and the year has four digits.
QString dateText(const QDate& date, const RegionalDateForm* form)
{
    if (form && form->usable() && date.year() >= 1000 && date.year() <= 9999)
        return form->toText(date);
    return RegionalDate::toText(date);
}

QDate parseRegional(const QString& text, const RegionalDateForm* form)
{
    // An invalid result from the learned form may mean only that the text is written another way,
    // such as 2024/1/5 where the form pads months and days; the locale's parser then has its turn.
    if (form) {
        const QDate date = form->parse(QStringView(text).trimmed());
        if (date.isValid())
            return date;
    }
    return RegionalDate::parse(text);
}

QString cellText(const QVariant& cell, const RegionalDateForm* form = nullptr)
{
    switch (cell.typeId()) {
    case QMetaType::Double: return numberText(cell.toDouble());
    case QMetaType::Bool: return cell.toBool() ? yesText() : noText();
    case QMetaType::QDate: return dateText(cell.toDate(), form);
    case QMetaType::QDateTime:
        // The time is written even at midnight: such a cell gives a text field its date followed
        // by 00:00:00.
        return dateText(cell.toDateTime().date(), form) + QLatin1Char(' ')
               + cell.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QTime: return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: break;
    }
    return cell.toString();
}

// Does not return, so the converters may end in a call to it without a value. The cell is quoted
// through cellText() without a learned form: 12.5 in an integer field gives “12.5”不是有效的整数.
[[noreturn]] void refuse(const QVariant& cell, const QString& what)
{
    throw AppError(QStringLiteral("“%1”不是有效的%2").arg(cellText(cell), what));
}

// The date a cell stands for, or an invalid date.
QDate dateOf(const QVariant& cell, const RegionalDateForm* form)
{
    switch (cell.typeId()) {
    case QMetaType::QDate: return cell.toDate();
    case QMetaType::QDateTime: return cell.toDateTime().date();
    case QMetaType::Double: {
        // Far beyond any date a field holds; also keeps the day count inside an integer.
        const double serial = cell.toDouble();
        if (!std::isfinite(serial) || std::abs(serial) > 1e7)
            return {};
        const QVariant date = dateFromSerial(serial);
        // The serial may come back as a date with a time; a date field keeps just the day.
        return date.typeId() == QMetaType::QDateTime ? date.toDateTime().date() : date.toDate();
    }
    case QMetaType::QString: {
        const QDate date = parseRegional(cell.toString(), form);
        // The last reading tried, after the learned form (where there is one) and the locale have
        // both failed.
        return date.isValid() ? date : ShortDate::parse(cell.toString());
    }
    default: return {};
    }
}

QVariant toDate(const QVariant& cell, const RegionalDateForm* form)
{
    // Only four-digit years are written out as they were read in.
    const QDate date = dateOf(cell, form);
    // Also false for the invalid date dateOf() returns when it can make nothing of the cell, so
    // both cases end in the same error.
    if (storableDate(date))
        return date;
    refuse(cell, QStringLiteral("日期"));
}

double toNumber(const QVariant& cell)
{
    // Infinities and NaN are no amount a field can store.
    if (cell.typeId() == QMetaType::Double && std::isfinite(cell.toDouble()))
        return cell.toDouble();
    if (cell.typeId() == QMetaType::Bool)
        return cell.toBool() ? 1 : 0;
    if (cell.typeId() == QMetaType::QString) {
        const QString text = cell.toString().trimmed();
        bool ok = false;
        // The C notation goes first, so 1.5 means the same in every region; only text it cannot
        // read, such as 1,5, is left to the separators of the system's locale.
        double number = text.toDouble(&ok);
        if (!ok)
            number = QLocale::system().toDouble(text, &ok);
        // Texts such as inf and nan parse successfully, so the result is checked here as well.
        if (ok && std::isfinite(number))
            return number;
    }
    refuse(cell, QStringLiteral("数值"));
}

bool toYesNo(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::Bool)
        return cell.toBool();
    // A number other than 0 is yes, so 2 is yes as a number, while the text “2” is in neither list
    // below and is refused.
    if (cell.typeId() == QMetaType::Double)
        return cell.toDouble() != 0;
    if (cell.typeId() == QMetaType::QString) {
        static const QStringList yes{yesText(), QStringLiteral("真"), QStringLiteral("true"), QStringLiteral("yes"),
                                     QStringLiteral("1"), QStringLiteral("-1")};
        static const QStringList no{noText(), QStringLiteral("假"), QStringLiteral("false"), QStringLiteral("no"),
                                    QStringLiteral("0")};
        const QString text = cell.toString().trimmed();
        if (yes.contains(text, Qt::CaseInsensitive))
            return true;
        if (no.contains(text, Qt::CaseInsensitive))
            return false;
    }
    refuse(cell, QStringLiteral("是/否值（应为“%1”或“%2”）").arg(yesText(), noText()));
}

QString textOf(const QVariant& value, Dataset::FieldType type, const RegionalDateForm* form)
{
    if (value.isNull())
        return {};
    switch (type) {
    case Dataset::FieldType::Date:
        // A value of another type than its field's leaves the switch and is written by its own
        // toString().
        if (value.typeId() == QMetaType::QDate)
            return dateText(value.toDate(), form);
        break;
    case Dataset::FieldType::Boolean: return value.toBool() ? yesText() : noText();
    case Dataset::FieldType::Number:
        // Plain digits at every size: 1e20 becomes 100000000000000000000, where QVariant's own
        // text would be 1e+20.
        if (value.typeId() == QMetaType::Double)
            return numberText(value.toDouble());
        break;
    case Dataset::FieldType::Integer:
    case Dataset::FieldType::Text: break;
    }
    return value.toString();
}

QVariant fieldOf(const QVariant& cell, Dataset::FieldType type, const RegionalDateForm* form)
{
    const bool text = cell.typeId() == QMetaType::QString;
    // The cast is valid only because `text` is tested first; it looks at the string in place,
    // without a copy. Text made of spaces is not empty here, and a number field refuses it.
    const bool empty = cell.isNull() || (text && static_cast<const QString*>(cell.constData())->isEmpty());
    if (empty)
        return type == Dataset::FieldType::Boolean ? QVariant(false) : QVariant();
    // Text for a text field is the cell itself, shared rather than copied: most of a sheet.
    if (text && type == Dataset::FieldType::Text)
        return cell;
    switch (type) {
    case Dataset::FieldType::Text: {
        // A value without text (a date no calendar text can show) is an empty field, like an empty cell.
        const QString text = cellText(cell, form);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    case Dataset::FieldType::Date: return toDate(cell, form);
    case Dataset::FieldType::Number: return toNumber(cell);
    case Dataset::FieldType::Integer: {
        // Infinities and NaN have been refused by now. 12.0 passes the test below and is stored as
        // 12, while 12.5 has a fraction and is refused.
        const double number = toNumber(cell);
        // 2^63 and beyond do not fit the integer the field holds.
        if (number != std::trunc(number) || std::abs(number) >= 9223372036854775808.0)
            refuse(cell, QStringLiteral("整数"));
        // The range test has to come before this cast: converting a double too large for the
        // integer is undefined.
        return qlonglong(number);
    }
    case Dataset::FieldType::Boolean: return toYesNo(cell);
    }
    return cell;
}

} // namespace

bool storableDate(const QDate& date)
{
    static const QDate first(1, 1, 1);
    static const QDate last(9999, 12, 31);
    // A valid QDate may still lie before year 1 or after 9999, hence the two bounds.
    return date.isValid() && date >= first && date <= last;
}

QString yesText()
{
    return QStringLiteral("是");
}

QString noText()
{
    return QStringLiteral("否");
}

QString toText(const QVariant& value, Dataset::FieldType type)
{
    return textOf(value, type, nullptr);
}

QVariant toField(const QVariant& cell, Dataset::FieldType type)
{
    return fieldOf(cell, type, nullptr);
}

QString Converter::toText(const QVariant& value, Dataset::FieldType type) const
{
    // No test for a usable form is needed here: dateText() turns to the locale where the form
    // could not be learned.
    return textOf(value, type, &m_dates);
}

QVariant Converter::toField(const QVariant& cell, Dataset::FieldType type) const
{
    return fieldOf(cell, type, &m_dates);
}

} // namespace CellConversion
