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

QString numberText(double number)
{
    return QString::number(number, 'f', QLocale::FloatingPointShortest);
}

QString cellText(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::Double: return numberText(cell.toDouble());
    case QMetaType::Bool: return cell.toBool() ? yesText() : noText();
    case QMetaType::QDate: return RegionalDate::toText(cell.toDate());
    case QMetaType::QDateTime:
        return RegionalDate::toText(cell.toDateTime().date()) + QLatin1Char(' ')
               + cell.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QTime: return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
    default: break;
    }
    return cell.toString();
}

[[noreturn]] void refuse(const QVariant& cell, const QString& what)
{
    throw AppError(QStringLiteral("“%1”不是有效的%2").arg(cellText(cell), what));
}

QVariant toDate(const QVariant& cell)
{
    switch (cell.typeId()) {
    case QMetaType::QDate: return cell;
    case QMetaType::QDateTime: return cell.toDateTime().date();
    case QMetaType::Double: {
        const QVariant date = dateFromSerial(cell.toDouble());
        return date.typeId() == QMetaType::QDateTime ? QVariant(date.toDateTime().date()) : date;
    }
    case QMetaType::QString: {
        QDate date = RegionalDate::parse(cell.toString());
        if (!date.isValid())
            date = ShortDate::parse(cell.toString());
        if (date.isValid())
            return date;
        break;
    }
    default: break;
    }
    refuse(cell, QStringLiteral("日期"));
}

double toNumber(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::Double)
        return cell.toDouble();
    if (cell.typeId() == QMetaType::Bool)
        return cell.toBool() ? 1 : 0;
    if (cell.typeId() == QMetaType::QString) {
        const QString text = cell.toString().trimmed();
        bool ok = false;
        double number = text.toDouble(&ok);
        if (!ok)
            number = QLocale::system().toDouble(text, &ok);
        if (ok)
            return number;
    }
    refuse(cell, QStringLiteral("数值"));
}

bool toYesNo(const QVariant& cell)
{
    if (cell.typeId() == QMetaType::Bool)
        return cell.toBool();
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

} // namespace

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
    if (value.isNull())
        return {};
    switch (type) {
    case Dataset::FieldType::Date:
        if (value.typeId() == QMetaType::QDate)
            return RegionalDate::toText(value.toDate());
        break;
    case Dataset::FieldType::Boolean: return value.toBool() ? yesText() : noText();
    case Dataset::FieldType::Number:
        if (value.typeId() == QMetaType::Double)
            return numberText(value.toDouble());
        break;
    case Dataset::FieldType::Integer:
    case Dataset::FieldType::Text: break;
    }
    return value.toString();
}

QVariant toField(const QVariant& cell, Dataset::FieldType type)
{
    const bool empty = cell.isNull() || (cell.typeId() == QMetaType::QString && cell.toString().isEmpty());
    if (empty)
        return type == Dataset::FieldType::Boolean ? QVariant(false) : QVariant();
    switch (type) {
    case Dataset::FieldType::Text: return cellText(cell);
    case Dataset::FieldType::Date: return toDate(cell);
    case Dataset::FieldType::Number: return toNumber(cell);
    case Dataset::FieldType::Integer: {
        const double number = toNumber(cell);
        if (number != std::trunc(number))
            refuse(cell, QStringLiteral("整数"));
        return qlonglong(number);
    }
    case Dataset::FieldType::Boolean: return toYesNo(cell);
    }
    return cell;
}

} // namespace CellConversion
