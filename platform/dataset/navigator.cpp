// SPDX-License-Identifier: GPL-2.0-or-later
#include "navigator.h"

#include "guardedapplication.h"

#include <QHBoxLayout>

namespace {
// One button of the bar. The name becomes the object name, by which the button can be looked up,
// and the hint is the default tooltip that setHints() may replace.
struct ButtonLook {
    Navigator::Button button;
    const char16_t* glyph;
    const char16_t* hint;
    const char16_t* action;  // in the button's accessible name
    const char* name;
};
// The order counts twice: buttons are laid out in it, and setHints() matches its texts to it by
// position. updateButtons() uses the map entry of each of these buttons without a check, so a row
// can't be dropped here alone.
constexpr ButtonLook kLooks[] = {
    {Navigator::First, u"|◀", u"第一条", u"第一个", "First"},     {Navigator::Prior, u"◀", u"上一条", u"上一个", "Prior"},
    {Navigator::Next, u"▶", u"下一条", u"下一个", "Next"},       {Navigator::Last, u"▶|", u"最后一条", u"最后一个", "Last"},
    {Navigator::Insert, u"＋", u"插入", u"增加", "Insert"},    {Navigator::Delete, u"－", u"删除", u"删除", "Delete"},
    {Navigator::Edit, u"✎", u"修改", u"修改", "Edit"},         {Navigator::Post, u"✔", u"保存", u"保存", "Post"},
    {Navigator::Cancel, u"✘", u"取消", u"取消", "Cancel"},     {Navigator::Refresh, u"↻", u"刷新", u"刷新", "Refresh"},
};
} // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const ButtonLook& look : kLooks) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(look.name));
        b->setText(QString::fromUtf16(look.glyph));
        b->setMinimumSize(28, 26);
        b->setAutoRaise(false);
        const Button which = look.button;
        // Both lambdas copy `which`, since the click comes long after this loop has ended.
        connect(b, &QToolButton::clicked, this, [this, which] { runGuarded([this, which] { press(which); }); });
        layout->addWidget(b);
        m_buttons.insert(which, b);
    }
    QStringList hints;
    for (const ButtonLook& look : kLooks)
        hints << QString::fromUtf16(look.hint);
    // Runs once the buttons exist, because it looks each one up, and before updateButtons(), which
    // takes its tooltips from m_hints.
    setHints(hints);
    layout->addStretch();
    updateButtons();
}

void Navigator::setDataSource(DataSource* source)
{
    // Drops the connections from the previous dataset to this bar; otherwise its signals would go
    // on triggering updates, and setting the same source again would double them.
    if (m_source)
        disconnect(m_source->dataset(), nullptr, this, nullptr);
    m_source = source;
    // The source must not be null: it is used at once, here and for the connections below.
    Dataset* d = source->dataset();
    connect(d, &Dataset::currentChanged, this, &Navigator::updateButtons);
    connect(d, &Dataset::rowsReset, this, &Navigator::updateButtons);
    connect(d, &Dataset::stateChanged, this, &Navigator::updateButtons);
    connect(d, &Dataset::rowRemoved, this, &Navigator::updateButtons);
    connect(d, &Dataset::rowInserted, this, &Navigator::updateButtons);
    connect(d, &Dataset::rightsChanged, this, &Navigator::updateButtons);
    updateButtons();
}

void Navigator::setVisibleButtons(const QList<Button>& buttons)
{
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setVisible(buttons.contains(it.key()));
}

void Navigator::setHints(const QStringList& hints)
{
    // Hints beyond the table are ignored, and a shorter list leaves the later buttons as they
    // were: three hints change First, Prior and Next.
    for (int i = 0; i < hints.size() && i < int(std::size(kLooks)); ++i) {
        QToolButton* b = m_buttons.value(kLooks[i].button);
        b->setToolTip(hints[i]);
        // Remembered besides the tooltip, because updateButtons() may cover the tooltip with the
        // reason for a restriction and needs the hint to put it back.
        m_hints.insert(kLooks[i].button, hints[i]);
    }
    // Without a subject the accessible names are the tooltips, so they must be renewed after
    // these.
    nameButtons();
}

void Navigator::setSubject(const QString& subject)
{
    m_subject = subject;
    nameButtons();
}

void Navigator::nameButtons()
{
    for (const ButtonLook& look : kLooks) {
        QToolButton* b = m_buttons.value(look.button);
        // With a subject the name tells apart several bars in one window: subject X gives "X：第一个"
        // for First.
        b->setAccessibleName(m_subject.isEmpty() ? b->toolTip()
                                                 : m_subject + u'：' + QString::fromUtf16(look.action));
    }
}

void Navigator::press(Button b)
{
    if (!m_source)
        return;
    Dataset* d = m_source->dataset();
    switch (b) {
    case First: d->first(); break;
    case Prior: d->prior(); break;
    case Next: d->next(); break;
    case Last: d->last(); break;
    case Insert: d->insert(); break;
    case Delete: d->remove(); break;
    case Edit: d->edit(); break;
    case Post: d->post(); break;
    case Cancel: d->cancel(); break;
    case Refresh: d->refresh(); break;
    }
    // Reached when the dataset call has returned; an exception from it skips the signal, so
    // listeners hear of completed operations.
    emit clicked(b);
}

void Navigator::updateButtons()
{
    Dataset* d = m_source ? m_source->dataset() : nullptr;
    const bool open = d && d->isOpen();
    const bool editing = open && d->isEditing();
    const bool hasRows = open && !d->isEmpty();
    // -1 stands for no current row, also when there is no dataset or it is closed.
    const int row = open ? d->currentRow() : -1;
    const bool atFirst = row <= 0;
    // A row of -1 counts as both first and last, which turns off the four moves. With 3 records,
    // row 0 turns off First and Prior, and row 2 turns off Next and Last.
    const bool atLast = row < 0 || row >= d->recordCount() - 1;
    const bool modifiable = open && d->canModify();
    m_buttons[First]->setEnabled(open && !atFirst);
    m_buttons[Prior]->setEnabled(open && !atFirst);
    m_buttons[Next]->setEnabled(open && !atLast);
    m_buttons[Last]->setEnabled(open && !atLast);
    // Needs no rows, so a first record can be inserted into an empty dataset. Delete depends on
    // canDelete(), a right separate from canModify().
    m_buttons[Insert]->setEnabled(modifiable);
    m_buttons[Delete]->setEnabled(open && d->canDelete() && hasRows);
    m_buttons[Edit]->setEnabled(modifiable && hasRows && !editing);
    m_buttons[Post]->setEnabled(editing);
    m_buttons[Cancel]->setEnabled(editing);
    m_buttons[Refresh]->setEnabled(open);
    // A button the person at the keyboard may not use says why.
    const QString why = d ? d->restriction() : QString();
    // The reason is shown just where the button's own right is missing and the dataset gives one;
    // otherwise the normal hint returns, so a regained right clears the old reason.
    for (Button b : {Insert, Delete, Edit})
        m_buttons[b]->setToolTip(!why.isEmpty() && !(b == Delete ? d->canDelete() : d->canModify()) ? why : m_hints.value(b));
}

// Asks the datasets in the order given. An exception from one checkBrowseMode() ends the loop, so
// those after it are left as they are, and the result is what runGuarded() returns. The list must
// hold no null pointer.
bool leaveRecordsForClosing(std::initializer_list<Dataset*> datasets)
{
    return runGuarded([&] {
        for (Dataset* dataset : datasets)
            dataset->checkBrowseMode();
    });
}
