// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

class QApplication;

// What the upgrader sets up before its window shows: the icon, the menu entry it belongs to, and
// the Chinese desktop. Shared by the program and the session that times it.
namespace UpgraderStart {

void prepare(QApplication& app);

} // namespace UpgraderStart
