// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Makes the Windows font names of templates and windows ("宋体", "SimSun") resolve to an
// installed Song/Ming font. AR PL UMing is chosen because PDFs drawn with it give their text
// back intact; Noto CJK does not. Safe to call more than once.
namespace ChineseFonts {

void install();

} // namespace ChineseFonts
