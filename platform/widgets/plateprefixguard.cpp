/*
 * Guards a line edit through two signals and an event filter. textEdited puts m_accepted back when
 * the user's change has lost the prefix, textChanged records the text that stands, and a key
 * release corrects the caret.
 */
#include "plateprefixguard.h"

#include "gbktext.h"

#include <QEvent>
#include <QLineEdit>

PlatePrefixGuard::PlatePrefixGuard(QLineEdit* edit, std::function<QString()> prefix)
    : QObject(edit), m_edit(edit), m_prefix(std::move(prefix)), m_accepted(edit->text())
{
    // A user's change comes as textEdited before its textChanged; the program's as textChanged
    // alone. So textEdited still sees the last accepted text, and textChanged records what stands.
    connect(edit, &QLineEdit::textChanged, this, [this] { m_accepted = m_edit->text(); });
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!m_active || startsWithPrefix(text))
            return;
        const QString previous = m_accepted;
        // The caret may lie beyond the end of the restored text, so it is capped; it is read
        // before setText(), which moves it.
        const int caret = int(qMin(previous.size(), qsizetype(m_edit->cursorPosition())));
        m_edit->setText(previous);
        m_edit->setCursorPosition(caret);
    });
    edit->installEventFilter(this);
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
    // Counts the bytes before the caret or selection: in 粤B123 a caret after 粤 has 2, the prefix
    // 粤B has 3, so the caret moves.
    if (Gbk::byteLength(text.left(start)) > prefixBytes)
        return;
    m_edit->deselect();
    m_edit->setCursorPosition(int(Gbk::charsInBytes(text, prefixBytes)));
}

bool PlatePrefixGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (m_active && watched == m_edit && event->type() == QEvent::KeyRelease)
        placeCaretAfterPrefix();
    return QObject::eventFilter(watched, event);
}
