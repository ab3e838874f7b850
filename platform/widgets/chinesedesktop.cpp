// SPDX-License-Identifier: GPL-2.0-or-later
#include "chinesedesktop.h"

#include "chineselanguage.h"
#include "chinesefonts.h"

namespace ChineseDesktop {

// Registers the font substitutions, then hands the application to the language installer.
void install(QCoreApplication& app)
{
    ChineseFonts::install();
    ChineseLanguage::install(app);
}

} // namespace ChineseDesktop
