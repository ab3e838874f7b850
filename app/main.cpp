#include "chinesedesktop.h"
#include "errors.h"
#include "guardedapplication.h"
#include "mainwindow.h"
#include "messages.h"
#include "programwindows.h"
#include "taxisettings.h"

#include <QCommandLineParser>
#include <QScreen>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("出租车管理"));
    ChineseDesktop::install(app);

    QCommandLineParser options;
    options.addHelpOption();
    const QCommandLineOption settingsFile(QStringLiteral("settings"),
                                          QStringLiteral("Keep the settings in FILE instead of the usual place."),
                                          QStringLiteral("FILE"));
    options.addOption(settingsFile);
    options.process(app);
    if (options.isSet(settingsFile))
        TaxiSettingsStore::useFile(options.value(settingsFile));

    std::unique_ptr<ProgramWindows> windows;
    try {
        windows = std::make_unique<ProgramWindows>();
    } catch (const std::exception& e) {
        Message::showDefaultError(errorText(e));
        return 1;
    }
    // A desktop without a window manager ignores "maximised": fill the screen by hand as well.
    windows->mainform->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    windows->mainform->showMaximized();
    return app.exec();
}
