#include "boundwidgets.h"

#include "datasetmodel.h"
#include "guardedapplication.h"
#include "rtf.h"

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
    if (auto* edit = qobject_cast<QLineEdit*>(m_control))
        edit->setReadOnly(!writable());
    else if (auto* box = qobject_cast<QComboBox*>(m_control); box && box->lineEdit())
        box->lineEdit()->setReadOnly(!writable());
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
