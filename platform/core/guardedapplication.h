// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QApplication>
#include <exception>
#include <functional>
#include <type_traits>

// An application whose event handlers may throw: a silent stop ends the action quietly, any
// other error is shown in the default error box, and the program goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs `action` the way the event loop runs a handler; returns false when it stopped early.
bool runGuarded(const std::function<void()>& action);

// Connects `signal` to `slot` so that the slot runs as the event loop runs a handler: an error it
// throws is shown in the default error box (a silent stop ends it quietly) and never crosses Qt's
// own frames, which Qt leaves undefined. Every button, menu item, shortcut and timer connects so.
// `slot` is a member function of `context` or a callable, taking the signal's arguments or none.
template <typename Sender, typename Signal, typename Context, typename Slot>
QMetaObject::Connection connectGuarded(const Sender* sender, Signal signal, Context* context, Slot slot)
{
    return QObject::connect(sender, signal, context, [context, slot](const auto&... args) mutable {
        runGuarded([&] {
            if constexpr (std::is_member_function_pointer_v<Slot>) {
                if constexpr (std::is_invocable_v<Slot&, Context*, decltype(args)...>)
                    std::invoke(slot, context, args...);
                else
                    std::invoke(slot, context);
            } else if constexpr (std::is_invocable_v<Slot&, decltype(args)...>)
                std::invoke(slot, args...);
            else
                std::invoke(slot);
        });
    });
}

// For code that must not throw (a destructor): `error` is shown the way runGuarded shows it, as
// soon as the event loop runs again. Without a widget application it is only logged.
void reportLater(std::exception_ptr error);
