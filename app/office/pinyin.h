// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QHash>
#include <QString>

// How a clerk may type a Chinese name with Latin letters: its full pinyin without tones or spaces
// ("zhangwei") and its initials ("zw"), as ICU's Han-Latin transliteration reads it. Spellings are
// kept per name, so a register read again costs only the names not seen before.
class PinyinSpellings {
public:
    struct Spelling {
        QString full;
        QString initials;
    };

    // Empty spellings for a name without Chinese characters.
    const Spelling& of(const QString& name);

private:
    QHash<QString, Spelling> m_known;
};
