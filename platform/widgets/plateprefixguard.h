// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QLineEdit;

// Keeps a prefix at the start of a line edit's text. A change by the user (typing, deleting,
// cutting, pasting, an input method's commit) that leaves the text without the prefix is undone;
// text set by the program is never undone. A whole plate typed or pasted after the prefix does
// not double it ("鲁A" and "鲁A46704" give "鲁A46704"). Ctrl+A and Shift+Home select what follows
// the prefix; after each key release a caret inside the prefix moves to just after it. Lengths
// count GBK bytes, as plates do. The prefix is read at each use.
class PlatePrefixGuard : public QObject {
    Q_OBJECT
public:
    PlatePrefixGuard(QLineEdit* edit, std::function<QString()> prefix);

    void setActive(bool active) { m_active = active; }
    bool isActive() const { return m_active; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool startsWithPrefix(const QString& text) const;
    // The prefix's length in characters at the start of `text`.
    int prefixLength(const QString& text) const;
    void dropDoubledPrefix(const QString& text);
    bool selectAfterPrefix(const QKeyEvent* key);
    void placeCaretAfterPrefix();

    QPointer<QLineEdit> m_edit;
    std::function<QString()> m_prefix;
    QString m_accepted;
    bool m_active = true;
};
