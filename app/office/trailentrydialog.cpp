// SPDX-License-Identifier: GPL-2.0-or-later
#include "trailentrydialog.h"

#include "guardedapplication.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The record's values ("字段=值; 字段=值") run long; the other fields fit on a line.
bool isValues(const QString& name)
{
    return name == u"旧值" || name == u"新值";
}

} // namespace

// Lays out one row for each name and pairs it with the field at the same position, so both lists
// have to be in the same order. The names decide how many rows there are.
TTrailEntry::TTrailEntry(const QStringList& names, const QStringList& fields, QWidget* parent)
    : QDialog(parent), m_names(names), m_fields(fields)
{
    setObjectName(QStringLiteral("TrailEntry"));
    setWindowTitle(QStringLiteral("操作记录明细"));
    auto* form = new QFormLayout;
    for (int i = 0; i < m_names.size(); ++i) {
        const QString& name = m_names[i];
        // value() gives an empty text past the end of the list, so an entry with fewer fields than
        // names shows blank rows.
        const QString value = m_fields.value(i);
        QWidget* field;
        if (isValues(name)) {
            auto* box = new QPlainTextEdit(value, this);
            box->setReadOnly(true);
            // Set after setReadOnly, which chooses interaction flags itself. Selection by keyboard
            // lets part of a long value be marked without the mouse.
            box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            box->setTabChangesFocus(true);
            field = box;
        } else {
            auto* line = new QLineEdit(value, this);
            line->setReadOnly(true);
            // Setting a text leaves the cursor at its end; moved to the start, it makes a value
            // wider than the line show its beginning.
            line->setCursorPosition(0);
            field = line;
        }
        field->setObjectName(QStringLiteral("field%1").arg(i));
        field->setAccessibleName(name);
        form->addRow(name + QStringLiteral("："), field);
    }
    auto* buttons = new QDialogButtonBox(this);
    copyButton = buttons->addButton(QStringLiteral("复制(&C)"), QDialogButtonBox::ActionRole);
    copyButton->setObjectName(QStringLiteral("copyButton"));
    closeButton = buttons->addButton(QStringLiteral("关闭"), QDialogButtonBox::RejectRole);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // Push buttons in a dialog are auto-default, so Enter in a field would press one of them, for
    // instance replacing what is on the clipboard.
    for (QPushButton* b : {copyButton, closeButton})
        b->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(640, 480);

    connectGuarded(copyButton, &QPushButton::clicked, this, [this] { QGuiApplication::clipboard()->setText(text()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Goes by the names as the form does: a missing field still gives its line, "name：" with nothing
// after it, and fields beyond the last name are left out. The last line has no line break after
// it.
QString TTrailEntry::text() const
{
    QStringList lines;
    for (int i = 0; i < m_names.size(); ++i)
        lines << m_names[i] + QStringLiteral("：") + m_fields.value(i);
    return lines.join(u'\n');
}
