// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>

class QApplication;
class QWidget;

// What every window of a program does each time it appears, so that no window has to repeat it:
// - it fits the screen's free area (an office laptop at 125 % leaves about 1093×576 of it) with
//   the frame the window manager puts around it, fitted again once that frame is known;
// - its controls carry their labels' texts as names for screen readers, an editable combo box's
//   own edit included, so a box is not announced by the value it holds;
// - its date boxes are left with one Tab; the arrow keys still move between year, month and day;
// - its date boxes take a date typed whole after a click ("20261001", "2026-10-1"; DateTyping).
namespace WindowManners {

void install(QApplication& app);

// The pieces, for windows shown without install().
void fitToScreen(QWidget* window);
void nameByLabels(QWidget* window);
void leaveDatesOnTab(QWidget* window);
void takeTypedDates(QWidget* window);

// A label's text as a control's name: without mnemonic, spaces and the closing colon.
QString nameFromLabel(QString text);

} // namespace WindowManners
