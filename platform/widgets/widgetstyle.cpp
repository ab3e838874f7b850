// SPDX-License-Identifier: GPL-2.0-or-later
#include "widgetstyle.h"

#include <QLineEdit>

namespace WidgetStyle {

void closeBoxOnly(QWidget* window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

void noTitleButtons(QWidget* window)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

void maskInput(QLineEdit* edit, QChar mask)
{
    edit->setEchoMode(QLineEdit::Password);
    // The mask character is the style's choice unless a style sheet names it.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: %1; }").arg(mask.unicode()));
}

} // namespace WidgetStyle
