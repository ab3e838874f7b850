// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

class QCoreApplication;

// Makes a plain Linux desktop look as the office expects: "宋体" drawn with an installed
// Song/Ming font, standard buttons in Chinese (确定, 取消, 是, 否).
namespace ChineseDesktop {

void install(QCoreApplication& app);

} // namespace ChineseDesktop
