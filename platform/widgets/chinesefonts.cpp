// SPDX-License-Identifier: GPL-2.0-or-later
#include "chinesefonts.h"

#include <QFont>
#include <QStringList>

namespace ChineseFonts {

// Registers the same two fonts, in order of preference, as substitutes for each Chinese and Latin
// spelling of the Windows Song names.
void install()
{
    const QStringList song = {QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW")};
    for (const QString& name : {QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("SimSun"),
                                QStringLiteral("NSimSun")})
        QFont::insertSubstitutions(name, song);
}

} // namespace ChineseFonts
