// SPDX-License-Identifier: GPL-2.0-or-later
#include "safetynoteswindow.h"

#include "boundwidgets.h"
#include "data1.h"
#include "guardedapplication.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// Page captions and the fields they edit. The second page shows 备注 and the third 违章记录:
// files written by earlier versions keep their notes that way round.
struct Page {
    // The blanks pad the tab's text; createPage() trims them for the accessible name.
    const char16_t* caption;
    const char16_t* field;
};
constexpr Page kPages[] = {{u" 安全情况 ", u"安全情况"}, {u" 违章记录 ", u"备注"}, {u" 备注 ", u"违章记录"}};
} // namespace

// Builds the pages in the order of kPages. createPage() also appends its editor to m_editors, so a
// tab's index, its kPages entry and its editor share one number.
TForm1::TForm1(TData1& data, QWidget* parent) : QDialog(parent), m_data(data)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("安全与违章"));
    auto* layout = new QVBoxLayout(this);
    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    for (int i = 0; i < int(std::size(kPages)); ++i)
        m_pages->addTab(createPage(QString::fromUtf16(kPages[i].field), i), QString::fromUtf16(kPages[i].caption));
    layout->addWidget(m_pages);
    resize(640, 460);
}

QWidget* TForm1::createPage(const QString& field, int index)
{
    auto* page = new QWidget(this);
    // Object names count from 1: index 0 gives TabSheet1, RichEdit1, ModifyButton1 and
    // SaveButton1.
    page->setObjectName(QStringLiteral("TabSheet%1").arg(index + 1));
    auto* layout = new QVBoxLayout(page);
    auto* editor = new DbRichEdit(page);
    editor->setObjectName(QStringLiteral("RichEdit%1").arg(index + 1));
    editor->setAccessibleName(QString::fromUtf16(kPages[index].caption).trimmed());
    QFont bold = editor->font();
    bold.setBold(true);
    editor->setFont(bold);
    editor->setLineWrapMode(QTextEdit::NoWrap);
    // The three editors share one data source and differ only in the field, so they always concern
    // the same vehicle.
    editor->bind(m_data.DataSource1, field);
    m_editors << editor;
    layout->addWidget(editor, 1);

    auto* buttons = new QHBoxLayout;
    auto* modify = new QPushButton(QStringLiteral("修改"), page);
    modify->setObjectName(QStringLiteral("ModifyButton%1").arg(index + 1));
    auto* save = new QPushButton(QStringLiteral("保存"), page);
    save->setObjectName(QStringLiteral("SaveButton%1").arg(index + 1));
    for (QPushButton* b : {modify, save})
        b->setAutoDefault(false);
    // The record enters editing before the box is unlocked; if edit() throws, the text stays
    // read-only. The check lets a second page be unlocked while the first is still being edited.
    connectGuarded(modify, &QPushButton::clicked, this, [this, editor] {
        Dataset& vehicles = *m_data.ADODataSet1;
        if (!vehicles.isEditing())
            vehicles.edit();
        editor->setReadOnly(false);
        editor->setFocus();
    });
    connectGuarded(save, &QPushButton::clicked, this, [this, editor] {
        // The typed text has to reach the field before post(), or the record would be stored
        // without it. The box is locked last, so after a failed post the user can go on typing.
        editor->writeToField(); // refused when the vehicle is not being edited
        m_data.ADODataSet1->post();
        editor->setReadOnly(true);
    });
    buttons->addStretch();
    buttons->addWidget(modify);
    buttons->addWidget(save);
    layout->addLayout(buttons);
    return page;
}

DbRichEdit* TForm1::editorOfPage(int page) const
{
    // value() returns a null pointer for a page out of range, where indexing would be an error.
    return m_editors.value(page);
}

void TForm1::showOnPage(int page)
{
    // Comes before exec(), which returns only when the window is closed.
    m_pages->setCurrentIndex(page);
    exec();
}

void TForm1::showEvent(QShowEvent* event)
{
    // The current vehicle may have changed since the last show, so each box is read again and
    // locked until 修改 is pressed. as_const keeps the loop from detaching the Qt list.
    for (DbRichEdit* editor : std::as_const(m_editors)) {
        editor->refresh();
        editor->setReadOnly(true);
    }
    QDialog::showEvent(event);
}

void TForm1::done(int result)
{
    // Text typed after "修改" is kept even when the window is closed without "保存".
    if (m_data.ADODataSet1->state() == Dataset::State::Edit && !runGuarded([this] { m_data.ADODataSet1->post(); }))
        return;
    // Reached when no edit was open or its post succeeded. A failed post returns earlier, so the
    // window stays open with the typed text.
    QDialog::done(result);
}
