#include "guardedapplication.h"

#include "errors.h"
#include "messages.h"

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
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
