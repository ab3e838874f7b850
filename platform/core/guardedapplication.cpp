// SPDX-License-Identifier: GPL-2.0-or-later
#include "guardedapplication.h"

#include "errors.h"
#include "messages.h"

#include <QDebug>
#include <QMetaObject>

// Runs actions so that a std::exception ends in an error box, or in silence for SilentStop. notify
// passes every event through runGuarded, and reportLater hands it an exception caught elsewhere.
bool runGuarded(const std::function<void()>& action)
{
    try {
        action();
        return true;
    } catch (const SilentStop&) {
    } catch (const std::exception& e) {
        Message::showDefaultError(errorText(e));
    }
    return false;
}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    // Stays false when the handler throws.
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

void reportLater(std::exception_ptr error)
{
    if (!error)
        return;
    // Also true when there is no application object at all.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        try {
            std::rethrow_exception(error);
        } catch (const SilentStop&) {
        } catch (const std::exception& e) {
            qWarning().noquote() << errorText(e);
        } catch (...) {
        }
        return;
    }
    // The captured exception_ptr keeps the exception alive until the queued call runs.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [error] { runGuarded([error] { std::rethrow_exception(error); }); },
        Qt::QueuedConnection);
}
