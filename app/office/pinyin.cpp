// SPDX-License-Identifier: GPL-2.0-or-later
#include "pinyin.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>

namespace {

bool hasHan(const QString& text)
{
    for (const QChar c : text)
        if (c.script() == QChar::Script_Han)
            return true;
    return false;
}

// Made once: ICU builds its Han table in tens of milliseconds. Null when ICU lacks the rules;
// the search then finds names as typed only.
icu::Transliterator* hanToLatin()
{
    static const std::unique_ptr<icu::Transliterator> transliterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance("Han-Latin; Latin-ASCII; Lower", UTRANS_FORWARD, status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return transliterator.get();
}

} // namespace

const PinyinSpellings::Spelling& PinyinSpellings::of(const QString& name)
{
    const auto known = m_known.constFind(name);
    if (known != m_known.constEnd())
        return *known;
    Spelling spelling;
    if (icu::Transliterator* transliterator = hasHan(name) ? hanToLatin() : nullptr) {
        icu::UnicodeString text(reinterpret_cast<const UChar*>(name.utf16()), int32_t(name.size()));
        transliterator->transliterate(text);
        // One syllable a word: "zhang wei".
        const QString latin = QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()), text.length());
        for (const QString& syllable : latin.split(u' ', Qt::SkipEmptyParts)) {
            spelling.full += syllable;
            spelling.initials += syllable.front();
        }
    }
    return *m_known.insert(name, spelling);
}
