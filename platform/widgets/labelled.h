// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QLabel>

// A label that names its control: the control carries the label's text as its accessible name,
// and the label's mnemonic (if any) moves the focus there.
inline QLabel* labelFor(const QString& text, QWidget* control, QWidget* parent = nullptr)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(control);
    control->setAccessibleName(text.trimmed());
    return label;
}
