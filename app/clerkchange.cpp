// SPDX-License-Identifier: GPL-2.0-or-later
#include "clerkchange.h"

#include "errors.h"
#include "guardedapplication.h"
#include "mainwindow.h"
#include "messages.h"
#include "programwindows.h"

#include <QGuiApplication>
#include <QPointer>

namespace ClerkChange {

namespace {

// While one clerk's windows are gone and the next one's are being built, no window is open: that
// is no reason to end the program.
class NoQuitMeanwhile {
public:
    NoQuitMeanwhile() : m_was(QGuiApplication::quitOnLastWindowClosed()) { QGuiApplication::setQuitOnLastWindowClosed(false); }
    ~NoQuitMeanwhile() { QGuiApplication::setQuitOnLastWindowClosed(m_was); }
    NoQuitMeanwhile(const NoQuitMeanwhile&) = delete;
    NoQuitMeanwhile& operator=(const NoQuitMeanwhile&) = delete;

private:
    bool m_was;
};

void changeNow(std::unique_ptr<ProgramWindows>& windows)
{
    NoQuitMeanwhile meanwhile;
    const QRect place = windows->mainform->geometry();
    const bool maximized = windows->mainform->isMaximized();
    // As at the program's end; a refused edit keeps the window and the clerk.
    if (!windows->mainform->close())
        return;
    windows.reset();
    try {
        windows = std::make_unique<ProgramWindows>();
    } catch (const SilentStop&) {
        QCoreApplication::quit();  // the login was cancelled
        return;
    } catch (const std::exception& e) {
        Message::showDefaultError(errorText(e));
        QCoreApplication::exit(1);
        return;
    }
    wire(windows);
    Tmainform& form = *windows->mainform;
    form.setGeometry(place);
    // The login is asked as the window first shows; a cancelled one closes it, ending the program.
    if (maximized)
        form.showMaximized();
    else
        form.show();
}

} // namespace

void wire(std::unique_ptr<ProgramWindows>& windows)
{
    QPointer<Tmainform> asking = windows->mainform.get();
    windows->mainform->changeClerk = [&windows, asking] {
        // The main window whose menu asks goes with the rest: only once its menu is done.
        QMetaObject::invokeMethod(
            qApp, [&windows, asking] {
                if (asking && windows && windows->mainform.get() == asking)
                    runGuarded([&windows] { changeNow(windows); });
            },
            Qt::QueuedConnection);
    };
}

} // namespace ClerkChange
