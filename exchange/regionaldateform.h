// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

// The regional short date form as plain digits and separators ("2005/3/1", "01.03.2005"),
// learned once from RegionalDate so a whole sheet of dates is written and read without a trip
// through the locale for each. Where the form is anything else (month names, other digits) it is
// not usable and the callers take RegionalDate's own way.
class RegionalDateForm {
public:
    RegionalDateForm();

    bool usable() const { return m_usable; }
    // The same text as RegionalDate::toText.
    QString toText(const QDate& date) const;
    // The date of a text in exactly this form, else an invalid date.
    QDate parse(QStringView text) const;

private:
    enum Field { Year, Month, Day };
    Field m_order[3] = {Day, Month, Year};
    QString m_separators[2];
    bool m_padded = false;
    bool m_usable = false;
};
