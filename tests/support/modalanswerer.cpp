// SPDX-License-Identifier: GPL-2.0-or-later
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QTest>

// Polls every 10 ms for an active modal window and carries out the plans the test queued
// beforehand. The timer also fires inside the nested event loop of a modal exec(), which is how
// poll() runs while the test's own code is blocked. answer() wraps a button press as a handle()
// plan; poll() records a message box, takes the next plan and queues it. m_busyWith marks the
// window being dealt with, so that later ticks don't spend another plan on it.
ModalAnswerer::ModalAnswerer()
{
    m_timer.setInterval(10);
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    m_timer.start();
}

ModalAnswerer::~ModalAnswerer() = default;

ModalAnswerer& ModalAnswerer::answer(QMessageBox::StandardButton button)
{
    // The kind of window and the button are checked only when the plan runs. On a mismatch the
    // window is closed with a warning, so that the blocked caller isn't left waiting.
    return handle([this, button](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box) {
            qWarning("ModalAnswerer: expected a message box, got %s", w->metaObject()->className());
            w->close();
            return;
        }
        QAbstractButton* b = box->button(button);
        if (!b) {
            qWarning("ModalAnswerer: the box \"%s\" has no such button", qPrintable(box->text()));
            box->close();
            return;
        }
        b->click();
    });
}

ModalAnswerer& ModalAnswerer::handle(std::function<void(QWidget*)> action)
{
    m_plans << std::move(action);
    return *this;
}

ModalAnswerer& ModalAnswerer::handleProgress(std::function<void(QWidget*)> action)
{
    m_progressPlans << std::move(action);
    return *this;
}

QStringList ModalAnswerer::texts() const
{
    QStringList out;
    for (const Shown& s : m_shown)
        out << s.text;
    return out;
}

void ModalAnswerer::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == m_busyWith || !modal->isVisible())
        return;
    // A progress dialog goes away by itself; a user answers nothing there unless planned.
    if (qobject_cast<QProgressDialog*>(modal)) {
        // m_busyWith isn't set here, so a progress dialog still up at the next tick takes the next
        // progress plan as well.
        if (!m_progressPlans.isEmpty())
            QMetaObject::invokeMethod(this, [plan = m_progressPlans.takeFirst(), target = QPointer<QWidget>(modal)] {
                // The dialog may be gone by the time the queued call runs; the QPointer is null
                // then and the plan is dropped.
                if (target)
                    plan(target);
            }, Qt::QueuedConnection);
        return;
    }
    // Recorded before a plan is looked for, so unplanned boxes appear in shown() too. Other kinds
    // of window leave no record.
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        m_shown << Shown{box->text(), box->windowTitle(), box->icon(), box->standardButtons()};
    if (m_plans.isEmpty()) {
        qWarning("ModalAnswerer: nothing planned for %s \"%s\"; closing it", modal->metaObject()->className(),
                 qPrintable(modal->windowTitle()));
        // Marked as busy so that the next tick doesn't queue a second reject while this one is
        // pending.
        m_busyWith = modal;
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
        return;
    }
    auto plan = m_plans.takeFirst();
    // A window opened while another one's action runs is answered inside it; the outer window
    // stays in the hands of its own action afterwards.
    QPointer<QWidget> outer(m_busyWith);
    m_busyWith = modal;
    QPointer<QWidget> target(modal);
    // Queued, so the nested exec() of the modal window runs the action instead of blocking it.
    QMetaObject::invokeMethod(this, [this, plan, target, outer] {
        if (target)
            plan(target);
        // If the action for box A opens box B, `outer` is A while B is answered, and A is marked
        // busy again afterwards. It becomes null if A has been destroyed meanwhile.
        m_busyWith = outer;
    }, Qt::QueuedConnection);
}

void typeText(QWidget* widget, const QString& text)
{
    // The text in the event is what gets inserted; the key code is unknown because characters such
    // as Chinese ones have no key of their own.
    for (QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
