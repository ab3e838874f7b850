// SPDX-License-Identifier: GPL-2.0-or-later
#include "boundwidgets.h"

#include "datasetmodel.h"
#include "guardedapplication.h"
#include "rtf.h"

#include <QKeyEvent>
#include <QToolTip>

namespace {

// The edit a bound control types into: itself, or a combo box's own.
QLineEdit* editOf(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    auto* box = qobject_cast<QComboBox*>(control);
    return box ? box->lineEdit() : nullptr;
}

} // namespace

FieldLink::FieldLink(QWidget* control, DataSource* source, const QString& field, std::function<QString()> read,
                     std::function<void(const QString&)> show)
    : QObject(control), m_control(control), m_source(source), m_field(field), m_read(std::move(read)),
      m_show(std::move(show))
{
    Dataset* d = source->dataset();
    connect(d, &Dataset::currentChanged, this, &FieldLink::refresh);
    connect(d, &Dataset::rowsReset, this, &FieldLink::refresh);
    connect(d, &Dataset::stateChanged, this, &FieldLink::refresh);
    connect(d, &Dataset::rowChanged, this, [this](int row) {
        if (row == m_source->dataset()->currentRow())
            refresh();
    });
    connect(d, &Dataset::fieldChanged, this, [this](int f) {
        if (f == m_source->dataset()->fieldIndex(m_field))
            refresh();
    });
    // Text typed and not yet written (a date still being typed) goes in before the row is stored
    // or left; a value that does not convert keeps the row, and the box takes the focus to mend it.
    connect(d, &Dataset::collectingEdits, this, [this] {
        try {
            write();
        } catch (...) {
            if (m_control)
                m_control->setFocus();
            throw;
        }
    });
    control->installEventFilter(this);
    refresh();
}

bool FieldLink::writable() const
{
    const Dataset* d = m_source->dataset();
    return d->isEditing() || (m_source->autoEdit() && d->isOpen() && d->canModify());
}

bool FieldLink::takesText() const
{
    const Dataset* d = m_source->dataset();
    const int f = d->fieldIndex(m_field);
    return f >= 0 && d->fieldType(f) == Dataset::FieldType::Text;
}

void FieldLink::refresh()
{
    if (!m_control || m_showing)
        return;
    Dataset* d = m_source->dataset();
    const int f = d->fieldIndex(m_field);
    const QString text = f >= 0 ? DatasetTableModel::displayText(d->fieldValue(f), d->fieldType(f)) : QString();
    m_showing = true;
    m_show(text);
    m_showing = false;
    showReadOnly(!writable());
}

QString FieldLink::readOnlyHint() const
{
    const Dataset* d = m_source->dataset();
    if (d->canModify())
        return QStringLiteral("只读：按 修改(✎) 开始修改");
    return d->restriction().isEmpty() ? QStringLiteral("只读") : QStringLiteral("只读：") + d->restriction();
}

void FieldLink::showReadOnly(bool readOnly)
{
    QLineEdit* edit = editOf(m_control);
    if (!edit)
        return;
    edit->setReadOnly(readOnly);
    if (readOnly == m_lookReadOnly) {
        if (readOnly)
            m_control->setToolTip(readOnlyHint());  // the rights may have changed
        return;
    }
    m_lookReadOnly = readOnly;
    if (readOnly) {
        m_palette = edit->palette();
        m_toolTip = m_control->toolTip();
        // The background of a disabled edit, as the style draws one, with the text as dark as ever.
        QPalette greyed = m_palette;
        for (auto group : {QPalette::Active, QPalette::Inactive})
            greyed.setColor(group, QPalette::Base, m_palette.color(QPalette::Disabled, QPalette::Base));
        edit->setPalette(greyed);
        m_control->setToolTip(readOnlyHint());
    } else {
        edit->setPalette(m_palette);
        m_control->setToolTip(m_toolTip);
    }
}

// Typing into a read-only box is not lost without a word: the box says how to start editing.
bool FieldLink::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_control || event->type() != QEvent::KeyPress || !m_lookReadOnly)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool typing = !key->text().isEmpty() && key->text()[0].isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    const bool deleting = key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    if (typing || deleting)
        QToolTip::showText(m_control->mapToGlobal(QPoint(0, m_control->height())), readOnlyHint(), m_control);
    return false;
}

void FieldLink::write()
{
    if (m_showing || !m_control)
        return;
    Dataset* d = m_source->dataset();
    const int f = d->fieldIndex(m_field);
    if (f < 0)
        return;
    const QString text = m_read();
    if (text == DatasetTableModel::displayText(d->fieldValue(f), d->fieldType(f)))
        return;
    if (!m_source->beginEdit()) {
        refresh();
        return;
    }
    m_showing = true; // the buffer change must not put the cursor back while the user types
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{m_showing};
    d->setFieldValue(f, d->valueFromText(f, text));
}

void DbLineEdit::bind(DataSource* source, const QString& field)
{
    delete m_link;
    m_link = new FieldLink(this, source, field, [this] { return text(); },
                           [this](const QString& t) {
                               if (t != text())
                                   setText(t);
                           });
    // Text goes in as it changes (typed, or put back by a guard of the box); dates and numbers
    // once the user leaves the box, or when the row is stored or left. The kind is asked at each
    // change: the box may be bound before its dataset opens.
    connect(this, &QLineEdit::textChanged, m_link, [this] {
        if (m_link->takesText())
            runGuarded([this] { m_link->write(); });
    });
    connect(this, &QLineEdit::editingFinished, m_link, [this] {
        if (!runGuarded([this] { m_link->write(); }))
            setFocus();
    });
}

DbComboBox::DbComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
}

void DbComboBox::bind(DataSource* source, const QString& field)
{
    delete m_link;
    m_link = new FieldLink(this, source, field, [this] { return currentText(); },
                           [this](const QString& t) {
                               if (t != currentText())
                                   setCurrentText(t);
                           });
    connect(this, &QComboBox::currentTextChanged, m_link, [this] { runGuarded([this] { m_link->write(); }); });
}

DbRichEdit::DbRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(true);
}

void DbRichEdit::bind(DataSource* source, const QString& field)
{
    m_source = source;
    m_field = field;
    Dataset* d = source->dataset();
    connect(d, &Dataset::currentChanged, this, &DbRichEdit::refresh);
    connect(d, &Dataset::rowsReset, this, &DbRichEdit::refresh);
    connect(d, &Dataset::stateChanged, this, [this](Dataset::State state) {
        if (state == Dataset::State::Browse)
            refresh(); // a cancel shows the stored text again
    });
    connect(d, &Dataset::collectingEdits, this, [this] {
        if (document()->isModified())
            writeToField();
    });
    refresh();
}

void DbRichEdit::writeToField()
{
    Dataset* d = m_source->dataset();
    m_writing = true;
    struct Reset { bool& flag; ~Reset() { flag = false; } } reset{m_writing};
    d->setFieldValue(m_field, Rtf::saveField(*document()));
    document()->setModified(false);
}

void DbRichEdit::refresh()
{
    if (m_writing || !m_source)
        return;
    Dataset* d = m_source->dataset();
    const int f = d->fieldIndex(m_field);
    Rtf::loadField(f >= 0 ? d->fieldValue(f).toString() : QString(), *document());
    document()->setModified(false);
}
