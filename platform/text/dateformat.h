// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The program's short date format: one process-wide format through which dates become text.
// Tokens may be of any letter case ("YYYY-MM-DD" and "yyyy-M-d" both work); all are year first.
namespace ShortDate {

void setFormat(const QString& format);
QString format();
QString toText(const QDate& date);
// Reads a date typed by a user or written by the program: the current format, ISO, and
// year-first forms with any separators ("2005-3-1", "2005/03/01", "2005年3月1日").
QDate parse(const QString& text);

} // namespace ShortDate

// The computer's regional short date format (the default locale), used where the platform turns a date into text.
namespace RegionalDate {

QString toText(const QDate& date);
// Reads a date written by toText; an invalid date when the text is not in that form.
QDate parse(const QString& text);

} // namespace RegionalDate

// A date as the stores hand it back: a date (the server), a date and time, or ISO text (a data
// file); an invalid date for anything else.
namespace StoredDate {

QDate of(const QVariant& value);

} // namespace StoredDate
