// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QStringList>

class QWidget;

// What a screen reader would announce badly in `window`, walking its accessibility tree as a
// reader does: a control that takes the focus with no name, a combo box named by the value it
// holds (or its edit unnamed), a button read as a label's text instead of its own, two controls of
// the window with one name, and two buttons that sound alike ("选择…", "选择(&S)..."). Empty when
// the window reads well.
QStringList badlyNamed(QWidget* window);
