// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "modalanswerer.h"
#include "programwindows.h"
#include "testfolder.h"

#include <QAction>
#include <QPointer>
#include <memory>

class QApplication;
class Tmainform;

// The program as it starts, in a folder of its own: data.vhx, settings file and list files.
class Shell {
public:
    Shell();
    ~Shell();

    TestFolder folder;
    ModalAnswerer answerer;
    std::unique_ptr<ProgramWindows> windows;

    // Creates every window and shows the main window, answering the login with `password`.
    void start(const QString& password = {});
    // Creates the windows and shows the main window; the login is left to plans made before.
    void startUnanswered();
    Tmainform* mainform() const;

    // Plans typing `password` into the login dialog and pressing its OK button.
    void planLogin(const QString& password);
    // The same with accounts: `login` as 操作员, then `password`.
    void planClerkLogin(const QString& login, const QString& password);
    void writeSettings(const QVariantMap& values);
    // The same, and the register's server where the folder's register is on one.
    void writeStoreSettings(QVariantMap values);
    QString storedSetting(const QString& name) const;
};

// The child of `parent` of type T named `name`; a window without it ends the test run.
template <typename T>
T* child(const QObject* parent, const QString& name = {})
{
    T* found = parent->findChild<T*>(name);
    if (!found)
        qFatal("no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

// A menu text without its accelerator letter: "车辆缴费(&F)" is "车辆缴费".
QString withoutAccelerator(QString text);
// The menu item `item` of the main menu `menu`, named without accelerator letters.
QAction* menuItem(QWidget* mainform, const QString& menu, const QString& item);

// Runs a test class under the application that shows uncaught errors in the default error box.
int runShellTests(QObject& tests, int argc, char** argv);
