// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

class QCoreApplication;

// Qt's own texts in Chinese (standard buttons, command-line help, the kinds of entries in the
// file dialog) and, on a machine with no locale chosen at all, Chinese dates and times. Needs no
// window system.
namespace ChineseLanguage {

void install(QCoreApplication& app);

} // namespace ChineseLanguage
