// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QComboBox>
#include <QStringList>

// Replaces the items of an editable drop-down box while keeping what its edit shows.
inline void replaceItemsKeepingText(QComboBox* box, const QStringList& items)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(items);
    box->setEditText(text);
}
