// SPDX-License-Identifier: GPL-2.0-or-later
#include "textreplace.h"

// Walks the matches from left to right, copying the text between them unchanged and inserting the
// callback's result literally.
QString replaceMatches(const QString& text, const QRegularExpression& pattern,
                       const std::function<QString(const QRegularExpressionMatch&)>& replacement)
{
    QString out;
    qsizetype last = 0;
    for (auto it = pattern.globalMatch(text); it.hasNext();) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        out += replacement(match);
        last = match.capturedEnd();
    }
    // With no match, this copies the whole text.
    out += QStringView(text).mid(last);
    return out;
}
