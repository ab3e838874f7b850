// SPDX-License-Identifier: GPL-2.0-or-later
#include "helpwindow.h"

#include "errors.h"
#include "gbktext.h"
#include "guardedapplication.h"
#include "programfolder.h"
#include "rtf.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTextEdit>
#include <QVBoxLayout>

// Shows the manual in a read-only text view with a find bar below it. The constructor only builds
// the widgets; the text is loaded by showEvent(), so each show reads the file again. Shortcuts,
// buttons and Enter in the find box all lead to findNext(), which keeps its place in the view's
// own text cursor. Closing the find bar with Esc goes through eventFilter(), which sees the key
// before the box does.
Thelp::Thelp(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Thelp"));
    setWindowTitle(QStringLiteral("软件帮助"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    setWindowState(Qt::WindowMaximized);

    RichEdit1 = new QTextEdit;
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setAccessibleName(QStringLiteral("使用说明"));
    RichEdit1->setReadOnly(true);
    // Must follow setReadOnly(), which sets the interaction flags itself and would undo the
    // keyboard selection added here.
    RichEdit1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    RichEdit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont songti(QStringLiteral("宋体"));
    songti.setPixelSize(14);
    RichEdit1->setFont(songti);

    // Creates FindBar, so it has to run before the layout below takes it in.
    buildFindBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(RichEdit1);
    layout->addWidget(FindBar);
    resize(800, 600);
}

void Thelp::buildFindBar()
{
    FindBar = new QWidget;
    FindBar->setObjectName(QStringLiteral("FindBar"));
    FindEdit = new QLineEdit;
    FindEdit->setObjectName(QStringLiteral("FindEdit"));
    // Lets eventFilter() catch Esc; left to the dialog, that key would close the whole window.
    FindEdit->installEventFilter(this);
    auto* label = new QLabel(QStringLiteral("查找(&F)："));
    label->setBuddy(FindEdit);
    FindNextButton = new QPushButton(QStringLiteral("下一个"));
    FindNextButton->setObjectName(QStringLiteral("FindNextButton"));
    FindNextButton->setToolTip(QStringLiteral("F3"));
    FindPreviousButton = new QPushButton(QStringLiteral("上一个"));
    FindPreviousButton->setObjectName(QStringLiteral("FindPreviousButton"));
    FindPreviousButton->setToolTip(QStringLiteral("Shift+F3"));
    for (QPushButton* b : {FindNextButton, FindPreviousButton})
        b->setAutoDefault(false);  // Enter in the box finds; it presses no button besides
    FindStatus = new QLabel;
    FindStatus->setObjectName(QStringLiteral("FindStatus"));
    auto* row = new QHBoxLayout(FindBar);
    row->setContentsMargins(6, 4, 6, 4);
    row->addWidget(label);
    row->addWidget(FindEdit, 1);
    row->addWidget(FindNextButton);
    row->addWidget(FindPreviousButton);
    row->addWidget(FindStatus, 1);
    FindBar->hide();

    const auto next = [this] { findNext(); };
    const auto previous = [this] { findNext(QTextDocument::FindBackward); };
    // The shortcuts belong to the dialog and not to the find box, so they also work while the
    // focus is in the manual or the bar is hidden.
    connectGuarded(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this, [this] { openFind(); });
    connectGuarded(new QShortcut(QKeySequence(Qt::Key_F3), this), &QShortcut::activated, this, next);
    connectGuarded(new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this), &QShortcut::activated, this, previous);
    connectGuarded(FindEdit, &QLineEdit::returnPressed, this, next);
    connectGuarded(FindNextButton, &QPushButton::clicked, this, next);
    connectGuarded(FindPreviousButton, &QPushButton::clicked, this, previous);
    // "Not found" applies to the old search text, so it goes as soon as the user edits it.
    // textEdited is not sent when the program sets the text.
    connect(FindEdit, &QLineEdit::textEdited, FindStatus, &QLabel::clear);
}

void Thelp::openFind()
{
    FindBar->show();
    FindEdit->setFocus();
    // Selects the previous search text, so typing replaces it while Enter repeats it.
    FindEdit->selectAll();
}

bool Thelp::findNext(QTextDocument::FindFlags direction)
{
    const QString wanted = FindEdit->text();
    if (wanted.isEmpty()) {
        openFind();  // F3 before anything was asked: there is nothing to find yet
        return false;
    }
    QTextDocument* manual = RichEdit1->document();
    // The cursor still has the last match selected. A forward search starts after that selection
    // and a backward one before it, so repeated calls step from match to match. If the user clicks
    // elsewhere in the text, the search goes on from there.
    QTextCursor found = manual->find(wanted, RichEdit1->textCursor(), direction);
    if (found.isNull()) {
        // Round the end (or the start, going back) to the other side.
        QTextCursor from(manual);
        if (direction.testFlag(QTextDocument::FindBackward))
            from.movePosition(QTextCursor::End);
        // Searches the whole document from its far end. A text that occurs only once is therefore
        // found again at every call, and null here means it does not occur at all.
        found = manual->find(wanted, from, direction);
    }
    if (found.isNull()) {
        FindStatus->setText(QStringLiteral("找不到"));
        return false;
    }
    FindStatus->clear();
    // Selects the match, which both marks it for the reader and sets the starting point for the
    // next search.
    RichEdit1->setTextCursor(found);
    RichEdit1->ensureCursorVisible();
    return true;
}

bool Thelp::eventFilter(QObject* watched, QEvent* event)
{
    // Esc in the find box closes the box, not the manual.
    if (watched == FindEdit && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        FindBar->hide();
        RichEdit1->setFocus();
        // True ends the handling of the key here, so it does not travel on to the dialog.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Thelp::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    loadManual();
}

void Thelp::loadManual()
{
    // The working folder's own manual first (an office's), then the one installed with the program.
    const QString name = QStringLiteral("Readme.txt");
    // A bare name is looked up in the current working directory, which need not be the program's
    // folder.
    QFile file(QFile::exists(name) ? name : ProgramFolder::file(name));
    // Thrown before the view is touched, so a manual loaded earlier stays on show.
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件 Readme.txt：%1").arg(file.errorString()));
    const QByteArray bytes = file.readAll();
    // The format is told by the content and not by the name, so a Readme.txt may hold RTF;
    // anything else is taken as GBK plain text.
    if (Rtf::isRtf(bytes))
        Rtf::read(bytes, *RichEdit1->document());
    else
        RichEdit1->setPlainText(Gbk::decode(bytes));
}
