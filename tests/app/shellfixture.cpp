// SPDX-License-Identifier: GPL-2.0-or-later
#include "shellfixture.h"

#include "chinesedesktop.h"
#include "clerkchange.h"
#include "guardedapplication.h"
#include "logindialog.h"
#include "mainwindow.h"
#include "programfolder.h"
#include "windowmanners.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

// Runs the program inside a test folder: the constructor points ProgramFolder there, start()
// creates the windows, and the destructor takes both down. Modal dialogs are met by handlers given
// to the answerer beforehand, so a login has to be planned before the main window is shown. The
// free functions find menu items by their text and run a test class under the application.
Shell::Shell()
{
    ProgramFolder::setPath(folder.path());
}

Shell::~Shell()
{
    // The windows go while the program folder is still set; left to member destruction, they would
    // outlive the path.
    windows.reset();
    ProgramFolder::setPath({});
}

void Shell::planLogin(const QString& password)
{
    // The password is captured by value because the handler runs after this function has returned.
    answerer.handle([password](QWidget* w) {
        auto* dialog = qobject_cast<TPasswordDlg*>(w);
        QVERIFY2(dialog, "expected the login dialog");
        typeText(dialog->Password, password);
        dialog->OKBtn->click();
    });
}

void Shell::planClerkLogin(const QString& login, const QString& password)
{
    answerer.handle([login, password](QWidget* w) {
        auto* dialog = qobject_cast<TPasswordDlg*>(w);
        // A failed check records the failure but leaves only this handler, with the dialog still
        // unanswered.
        QVERIFY2(dialog && dialog->Clerk, "expected the login dialog with 操作员");
        typeText(dialog->Clerk, login);
        typeText(dialog->Password, password);
        dialog->OKBtn->click();
    });
}

void Shell::start(const QString& password)
{
    planLogin(password);
    startUnanswered();
}

void Shell::startUnanswered()
{
    windows = std::make_unique<ProgramWindows>();
    ClerkChange::wire(windows);
    windows->mainform->show();
}

Tmainform* Shell::mainform() const
{
    return windows->mainform.get();
}

void Shell::writeSettings(const QVariantMap& values)
{
    // The destructor of this local object writes out what is still unsaved, so a program started
    // afterwards reads the new values.
    QSettings settings(folder.settingsFile(), QSettings::IniFormat);
    for (auto it = values.begin(); it != values.end(); ++it)
        settings.setValue(it.key(), it.value());
}

void Shell::writeStoreSettings(QVariantMap values)
{
    // This replaces a "database" value the caller passed; the map is a copy, so the caller's own
    // stays unchanged.
    if (folder.onServer())
        values.insert(QStringLiteral("database"), folder.dataLocation());
    writeSettings(values);
}

QString Shell::storedSetting(const QString& name) const
{
    return QSettings(folder.settingsFile(), QSettings::IniFormat).value(name).toString();
}

QString withoutAccelerator(QString text)
{
    // Only a bracketed letter such as (&F) is removed; the ampersand in "O&K" would stay.
    static const QRegularExpression letter(QStringLiteral("\\(&.\\)"));
    return text.remove(letter);
}

QAction* menuItem(QWidget* mainform, const QString& menu, const QString& item)
{
    for (QAction* top : mainform->findChild<QMenuBar*>()->actions()) {
        if (withoutAccelerator(top->text()) != menu || !top->menu())
            continue;
        // Entries of submenus are not searched.
        for (QAction* action : top->menu()->actions())
            if (withoutAccelerator(action->text()) == item)
                return action;
    }
    return nullptr;
}

int runShellTests(QObject& tests, int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("出租车管理"));
    ChineseDesktop::install(app);
    WindowManners::install(app);
    return QTest::qExec(&tests, argc, argv);
}
