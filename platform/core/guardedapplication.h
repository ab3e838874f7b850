#pragma once

#include <QApplication>
#include <exception>
#include <functional>

// An application whose event handlers may throw: a silent stop ends the action quietly, any
// other error is shown in the default error box, and the program goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `action` the way the event loop runs a handler; returns false when it stopped early.
bool runGuarded(const std::function<void()>& action);

// For code that must not throw (a destructor): `error` is shown the way runGuarded shows it, as
// soon as the event loop runs again. Without a widget application it is only logged.
void reportLater(std::exception_ptr error);
