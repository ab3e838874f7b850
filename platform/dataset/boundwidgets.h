// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "dataset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QTextEdit>

// What a single-value control needs to follow one field of the current row and write into the
// edit buffer: with automatic edit off, the control stays read-only until the dataset edits. A
// read-only control looks it (greyed as a read-only edit), and says how to start editing in its
// tooltip and when the clerk types into it.
class FieldLink : public QObject {
    Q_OBJECT
public:
    FieldLink(QWidget* control, DataSource* source, const QString& field, std::function<QString()> read,
              std::function<void(const QString&)> show);
    // The control's text goes into the buffer; starts editing when automatic edit allows it.
    void write();
    void refresh();
    // Whether the field takes text as it is typed; other kinds are read once the text is complete.
    bool takesText() const;
    DataSource* source() const { return m_source; }
    QString field() const { return m_field; }
    // What a read-only control says: how to start editing, or why it cannot be.
    QString readOnlyHint() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool writable() const;
    void showReadOnly(bool readOnly);

    QPointer<QWidget> m_control;
    DataSource* m_source;
    QString m_field;
    std::function<QString()> m_read;
    std::function<void(const QString&)> m_show;
    bool m_showing = false;
    bool m_lookReadOnly = false;
    QPalette m_palette;  // the edit's own, while it looks read-only
    QString m_toolTip;   // the control's own, likewise
};

class DbLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DbLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}
    void bind(DataSource* source, const QString& field);
    FieldLink* link() const { return m_link; }

private:
    FieldLink* m_link = nullptr;
};

// An editable drop-down bound to a field; its items are suggestions, any typed text is kept.
class DbComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DbComboBox(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    FieldLink* link() const { return m_link; }

private:
    FieldLink* m_link = nullptr;
};

// A rich-text box bound to a text field holding RTF; a value that is not RTF shows as plain text.
// Its content goes into the field as RTF when the row is posted after the user changed it.
class DbRichEdit : public QTextEdit {
    Q_OBJECT
public:
    explicit DbRichEdit(QWidget* parent = nullptr);
    void bind(DataSource* source, const QString& field);
    // Writes the box's content into the field now; refused unless the dataset is editing.
    void writeToField();
    void refresh();

private:
    DataSource* m_source = nullptr;
    QString m_field;
    bool m_writing = false;
};
