// SPDX-License-Identifier: GPL-2.0-or-later
#include "dateformat.h"

#include <QLocale>
#include <QRegularExpression>

namespace ShortDate {

namespace {
// Converts dates to and from text in three separate ways. ShortDate uses this one shared format,
// which toText() and parse() translate for Qt on every call, so setFormat() takes effect at once.
// RegionalDate asks the default locale each time instead, and StoredDate sorts out the types a
// stored value may have.
QString g_format = QStringLiteral("yyyy-M-d");

// Month is 'm' in the office's format strings and 'M' for Qt; day and year only change case.
QString toQtFormat(const QString& format)
{
    // "YYYY-MM-DD" becomes "yyyy-MM-dd"; separators and other characters pass through.
    QString out;
    out.reserve(format.size());
    for (QChar c : format) {
        const QChar lower = c.toLower();
        if (lower == QLatin1Char('m'))
            out += QLatin1Char('M');
        else if (lower == QLatin1Char('y') || lower == QLatin1Char('d'))
            out += lower;
        else
            out += c;
    }
    return out;
}
} // namespace

void setFormat(const QString& format)
{
    g_format = format;
}

QString format()
{
    return g_format;
}

QString toText(const QDate& date)
{
    return date.isValid() ? date.toString(toQtFormat(g_format)) : QString();
}

QDate parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    QDate date = QDate::fromString(trimmed, toQtFormat(g_format));
    if (date.isValid())
        return date;
    // Separators are required, so "20050301" does not match. One character may follow the day, and
    // anything after a blank is ignored: "2005年3月1日 08:30" gives 2005, 3 and 1. Numbers that make
    // no date, such as month 13, fall through to the locale's format.
    static const QRegularExpression yearFirst(
        QStringLiteral("^(\\d{4})\\D{1,3}(\\d{1,2})\\D{1,3}(\\d{1,2})\\D?(?:\\s.*)?$"));
    const auto m = yearFirst.match(trimmed);
    if (m.hasMatch())
        date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) {
        date = QLocale().toDate(trimmed, QLocale::ShortFormat);
        // A year read as 5 becomes 2005; years from 100 on stand as read.
        if (date.isValid() && date.year() < 100)
            date = date.addYears(2000);
    }
    return date;
}

} // namespace ShortDate

namespace RegionalDate {

namespace {
// A two-digit year would lose the century on the way back in: always four digits.
QString regionalFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // "M/d/yy" becomes "M/d/yyyy". Without the test, a format that has "yyyy" already would end up
    // with eight letters.
    if (!format.contains(QLatin1String("yyyy")))
        format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}
} // namespace

QString toText(const QDate& date)
{
    if (!date.isValid())
        return {};
    return QLocale().toString(date, regionalFormat());
}

QDate parse(const QString& text)
{
    return QLocale().toDate(text.trimmed(), regionalFormat());
}

} // namespace RegionalDate

namespace StoredDate {

QDate of(const QVariant& value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    // The first ten characters are the date part: "2005-03-01T08:30:00" is cut to "2005-03-01".
    return QDate::fromString(value.toString().left(10), Qt::ISODate);
}

} // namespace StoredDate
