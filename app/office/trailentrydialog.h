// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

// One entry of 操作记录 whole: every field, the old and new values in full, all selectable, and
// 复制 puts the whole entry on the clipboard as "name：value" lines.
class TTrailEntry : public QDialog {
    Q_OBJECT
public:
    // `fields` are the entry's texts in the order of `names`.
    TTrailEntry(const QStringList& names, const QStringList& fields, QWidget* parent = nullptr);

    // The entry as the clipboard gets it.
    QString text() const;

    QPushButton* copyButton;
    QPushButton* closeButton;

private:
    QStringList m_names;
    QStringList m_fields;
};
