// SPDX-License-Identifier: GPL-2.0-or-later
#include "plateprefixguard.h"

#include "gbktext.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

PlatePrefixGuard::PlatePrefixGuard(QLineEdit* edit, std::function<QString()> prefix)
    : QObject(edit), m_edit(edit), m_prefix(std::move(prefix)), m_accepted(edit->text())
{
    // A user's change comes as textEdited before its textChanged; the program's as textChanged
    // alone. So textEdited still sees the last accepted text, and textChanged records what stands.
    connect(edit, &QLineEdit::textChanged, this, [this] { m_accepted = m_edit->text(); });
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_active)
            return;
        if (startsWithPrefix(text)) {
            dropDoubledPrefix(text);
            return;
        }
        const QString previous = m_accepted;
        const int caret = int(qMin(previous.size(), qsizetype(m_edit->cursorPosition())));
        m_edit->setText(previous);
        m_edit->setCursorPosition(caret);
    });
    edit->installEventFilter(this);
}

int PlatePrefixGuard::prefixLength(const QString& text) const
{
    return int(Gbk::charsInBytes(text, Gbk::byteLength(m_prefix ? m_prefix() : QString())));
}

// A whole plate typed or pasted after the prefix ("鲁A" + "鲁A46704") is that plate.
void PlatePrefixGuard::dropDoubledPrefix(const QString& text)
{
    const int prefix = prefixLength(text);
    if (prefix == 0 || !startsWithPrefix(text.mid(prefix)) || startsWithPrefix(m_accepted.mid(prefixLength(m_accepted))))
        return;
    const int caret = m_edit->cursorPosition();
    m_edit->setText(text.left(prefix) + text.mid(2 * prefix));
    m_edit->setCursorPosition(qMax(prefix, caret - prefix));
}

// Ctrl+A and Shift+Home take what follows the prefix, which is all the clerk may change.
bool PlatePrefixGuard::selectAfterPrefix(const QKeyEvent* key)
{
    const bool all = key->matches(QKeySequence::SelectAll);
    if (!all && !key->matches(QKeySequence::SelectStartOfLine) && !key->matches(QKeySequence::SelectStartOfDocument))
        return false;
    const QString text = m_edit->text();
    if (!startsWithPrefix(text))
        return false;
    const int prefix = prefixLength(text);
    if (all) {
        m_edit->setSelection(prefix, int(text.size()) - prefix);
        return true;
    }
    // Shift+Home: from the selection's anchor (or the caret) back to just after the prefix.
    const int caret = m_edit->cursorPosition();
    const int start = m_edit->selectionStart();
    const int anchor = !m_edit->hasSelectedText() ? caret : caret == start ? start + int(m_edit->selectedText().size()) : start;
    if (anchor > prefix)
        m_edit->setSelection(anchor, prefix - anchor);
    else
        m_edit->setCursorPosition(prefix);
    return true;
}

bool PlatePrefixGuard::startsWithPrefix(const QString& text) const
{
    const QByteArray prefix = Gbk::encode(m_prefix ? m_prefix() : QString());
    return Gbk::encode(text).startsWith(prefix);
}

void PlatePrefixGuard::placeCaretAfterPrefix()
{
    const QString text = m_edit->text();
    const qsizetype prefixBytes = Gbk::byteLength(m_prefix ? m_prefix() : QString());
    const int start = m_edit->hasSelectedText() ? m_edit->selectionStart() : m_edit->cursorPosition();
    // A stored plate of elsewhere has no prefix to keep the caret out of.
    if (Gbk::byteLength(text.left(start)) >= prefixBytes || !startsWithPrefix(text))
        return;
    m_edit->deselect();
    m_edit->setCursorPosition(int(Gbk::charsInBytes(text, prefixBytes)));
}

bool PlatePrefixGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (m_active && watched == m_edit && event->type() == QEvent::KeyPress
        && selectAfterPrefix(static_cast<QKeyEvent*>(event)))
        return true;
    if (m_active && watched == m_edit && event->type() == QEvent::KeyRelease)
        placeCaretAfterPrefix();
    return QObject::eventFilter(watched, event);
}
