#pragma once

#include <QApplication>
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
