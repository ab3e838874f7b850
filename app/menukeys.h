// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

class QMenuBar;

// Accelerator letters of the main menu, given once every part of the program has added its items:
// Alt with a menu's letter opens the menu, an item's letter then runs the item. Items without a
// letter here keep their text and are reached with the arrow keys.
namespace MenuKeys {

void assign(QMenuBar* bar);

} // namespace MenuKeys
