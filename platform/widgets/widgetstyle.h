// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QChar>

class QLineEdit;
class QWidget;

// Window frames and edit looks that several windows share.
namespace WidgetStyle {

// A dialog whose title bar has only the close box.
void closeBoxOnly(QWidget* window);
// A dialog frame without any title-bar buttons.
void noTitleButtons(QWidget* window);
// A password edit that shows `mask` for every typed character.
void maskInput(QLineEdit* edit, QChar mask);

} // namespace WidgetStyle
