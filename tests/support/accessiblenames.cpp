// SPDX-License-Identifier: GPL-2.0-or-later
#include "accessiblenames.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMultiHash>
#include <QRegularExpression>
#include <QSet>
#include <QWidget>
#include <functional>

namespace {

QString describe(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

// What a listener tells words apart by: letters and digits, without the accelerator letter
// ("选择(&S)…" and "选择..." sound alike).
QString spoken(QString text)
{
    static const QRegularExpression mnemonic(QStringLiteral("\\(&.\\)|&(?=.)"));
    text.remove(mnemonic);
    text.removeIf([](QChar c) { return !c.isLetterOrNumber(); });
    return text;
}

} // namespace

// What a screen reader would announce badly in `window`, walking its accessibility tree as a
// reader does: a control that takes the focus with no name, a combo box named by the value it
// holds (or its edit unnamed), a button read as something else than it says (a label beside it),
// and two controls of the window whose names sound alike.
QStringList badlyNamed(QWidget* window)
{
    QStringList found;
    QMultiHash<QString, QString> named;    // by name
    QMultiHash<QString, QString> buttons;  // by what a listener hears
    QSet<QString> labels;
    for (const QLabel* label : window->findChildren<QLabel*>())
        if (label->window() == window)
            labels.insert(spoken(label->text()));
    labels.remove(QString());
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* face) {
        for (int i = 0; i < face->childCount(); ++i) {
            QAccessibleInterface* child = face->child(i);
            auto* w = child ? qobject_cast<QWidget*>(child->object()) : nullptr;
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            // A control that hands its focus on (a tab widget to its tab bar) is read as that one;
            // a combo box's own edit is read with the box.
            const bool ownEdit = qobject_cast<QComboBox*>(w->parentWidget());
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
                const QString name = child->text(QAccessible::Name);
                auto* box = qobject_cast<QComboBox*>(w);
                auto* button = qobject_cast<QAbstractButton*>(w);
                const QString says = button ? spoken(button->text()) : QString();
                if (name.isEmpty() || (box && w->accessibleName().isEmpty()))
                    found << QStringLiteral("无名：%1").arg(describe(w));
                else if (!says.isEmpty() && spoken(name) != says && labels.contains(spoken(name)))
                    found << QStringLiteral("按钮“%1”读作标签“%2”：%3").arg(button->text(), name, describe(w));
                else if (button)
                    buttons.insert(spoken(name), QStringLiteral("%1“%2”").arg(describe(w), name));
                else if (!ownEdit)
                    named.insert(name, describe(w));
                if (box && box->lineEdit() && box->lineEdit()->accessibleName().isEmpty())
                    found << QStringLiteral("无名：%1 的编辑框").arg(describe(w));
            }
            walk(child);
        }
    };
    walk(QAccessible::queryAccessibleInterface(window));
    for (const QString& name : named.uniqueKeys())
        if (named.count(name) > 1)
            found << QStringLiteral("同名“%1”：%2").arg(name, QStringList(named.values(name)).join(u'、'));
    for (const QString& heard : buttons.uniqueKeys())
        if (buttons.count(heard) > 1)
            found << QStringLiteral("同名按钮：%1").arg(QStringList(buttons.values(heard)).join(u'、'));
    return found;
}
