// SPDX-License-Identifier: GPL-2.0-or-later
#include "regionaldateform.h"

#include "dateformat.h"

#include <QStringList>

namespace {

// The runs of digits in `text` and what lies between them; false unless there are three runs.
bool split(QStringView text, QStringView (&numbers)[3], QStringView (&between)[2])
{
    qsizetype i = 0;
    for (int n = 0; n < 3; ++n) {
        const qsizetype start = i;
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9')
            ++i;
        if (i == start)
            return false;
        numbers[n] = text.mid(start, i - start);
        if (n == 2)
            return i == text.size();
        const qsizetype separatorStart = i;
        while (i < text.size() && !(text[i] >= u'0' && text[i] <= u'9'))
            ++i;
        between[n] = text.mid(separatorStart, i - separatorStart);
    }
    return false;
}

int number(QStringView digits)
{
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

} // namespace

RegionalDateForm::RegionalDateForm()
{
    // Year, month and day told apart by their values; 1 and 2 show whether they are padded.
    const QDate probe(2033, 11, 22);
    QStringView numbers[3], between[2];
    const QString probeText = RegionalDate::toText(probe);
    if (!split(probeText, numbers, between))
        return;
    for (int n = 0; n < 3; ++n) {
        if (numbers[n] == u"2033")
            m_order[n] = Year;
        else if (numbers[n] == u"11")
            m_order[n] = Month;
        else if (numbers[n] == u"22")
            m_order[n] = Day;
        else
            return;
    }
    m_separators[0] = between[0].toString();
    m_separators[1] = between[1].toString();
    m_padded = RegionalDate::toText(QDate(2033, 1, 2)).contains(QStringLiteral("01"));
    // Used only where the learned form writes and reads the probes exactly as the locale does.
    m_usable = true;
    m_usable = toText(probe) == probeText && toText(QDate(2033, 1, 2)) == RegionalDate::toText(QDate(2033, 1, 2))
               && parse(probeText) == probe;
}

QString RegionalDateForm::toText(const QDate& date) const
{
    if (!date.isValid())
        return {};
    QString text;
    text.reserve(12);
    for (int n = 0; n < 3; ++n) {
        switch (m_order[n]) {
        case Year: text += QString::number(date.year()).rightJustified(4, u'0'); break;
        case Month: text += m_padded ? QString::number(date.month()).rightJustified(2, u'0') : QString::number(date.month()); break;
        case Day: text += m_padded ? QString::number(date.day()).rightJustified(2, u'0') : QString::number(date.day()); break;
        }
        if (n < 2)
            text += m_separators[n];
    }
    return text;
}

QDate RegionalDateForm::parse(QStringView text) const
{
    QStringView numbers[3], between[2];
    if (!m_usable || !split(text, numbers, between) || between[0] != m_separators[0] || between[1] != m_separators[1])
        return {};
    int year = 0, month = 0, day = 0;
    for (int n = 0; n < 3; ++n) {
        const qsizetype digits = numbers[n].size();
        // Exactly the digits the form writes; any other text is left to the locale.
        const bool fits = m_order[n] == Year ? digits == 4
                          : m_padded         ? digits == 2
                                             : digits <= 2 && !(digits == 2 && numbers[n][0] == u'0');
        if (!fits)
            return {};
        (m_order[n] == Year ? year : m_order[n] == Month ? month : day) = number(numbers[n]);
    }
    return QDate(year, month, day);
}
