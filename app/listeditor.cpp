// SPDX-License-Identifier: GPL-2.0-or-later
#include "listeditor.h"

#include "gbktext.h"
#include "guardedapplication.h"
#include "programfolder.h"
#include "widgetstyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Edits one text list at a time in a modal dialog of fixed size. The title passed to editList is
// kept in Label1 and works as the key: it picks the file to load, and the save button reads it
// back to pick the file to write. Changes live in Memo1 alone until they are saved, so closing the
// dialog leaves the file as it was last written.
Talist::Talist(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Talist"));
    setWindowTitle(QStringLiteral("系统设置"));
    WidgetStyle::closeBoxOnly(this);

    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = Label1->font();
    titleFont.setBold(true);
    titleFont.setItalic(true);
    titleFont.setUnderline(true);
    Label1->setFont(titleFont);
    Label1->setStyleSheet(QStringLiteral("color: blue;"));

    BitBtn1 = new QPushButton(QStringLiteral("保 存"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("关 闭"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connectGuarded(BitBtn1, &QPushButton::clicked, this, &Talist::BitBtn1Click);
    connectGuarded(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Memo1 = new QPlainTextEdit;
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setAccessibleName(QStringLiteral("列表"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    layout->addWidget(Memo1);
    setFixedSize(320, 420);
}

QString Talist::fileForTitle(const QString& title)
{
    // Titles other than the two tested here fall through to ticket.txt, so a new list needs its
    // own test, or saving it would overwrite the ticket values.
    if (title == modelsTitle)
        return QStringLiteral("model.txt");
    if (title == feeKindsTitle)
        return QStringLiteral("mymc.txt");
    return QStringLiteral("ticket.txt");
}

void Talist::editList(const QString& title)
{
    Label1->setText(title);
    Memo1->setAccessibleName(title);  // the title names the list being edited
    const QStringList entries = ListFile::load(ProgramFolder::file(fileForTitle(title)));
    // Entries A and B show as "A\nB\n", which leaves an empty line at the end for typing the next
    // entry.
    Memo1->setPlainText(entries.isEmpty() ? QString() : entries.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    exec();
}

void Talist::BitBtn1Click()
{
    // One entry per line of the box; a final line break adds no empty entry.
    QStringList lines = Memo1->toPlainText().split(QLatin1Char('\n'));
    // split() returns at least one piece even for an empty box, so last() is valid. Just one empty
    // piece is dropped; blank lines elsewhere are passed on as empty entries.
    if (lines.last().isEmpty())
        lines.removeLast();
    ListFile::write(ProgramFolder::writableFile(fileForTitle(Label1->text())), lines);
}
