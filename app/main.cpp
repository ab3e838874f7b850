// SPDX-License-Identifier: GPL-2.0-or-later
#include "chinesedesktop.h"
#include "clerkchange.h"
#include "commandline.h"
#include "errors.h"
#include "guardedapplication.h"
#include "mainwindow.h"
#include "messages.h"
#include "officefolder.h"
#include "programwindows.h"
#include "startplaces.h"
#include "storelocation.h"
#include "taxisettings.h"
#include "windowmanners.h"

#include <QCommandLineParser>
#include <QIcon>
#include <QScreen>
#include <QTimer>

namespace {

// Starts the program: reads the command line, settles the folder and the database, creates the
// windows and runs the event loop. The option objects are shared, since describe() registers them
// with a parser and main() uses the same objects to look up the values. The places are settled
// before the windows are created, and a failure in either step ends the program before the main
// window is shown.
const QCommandLineOption settingsOption(QStringLiteral("settings"), QStringLiteral("设置保存在 INI 文件 FILE 中（也可用环境变量 TAXI_SETTINGS 指定）。"),
                                        QStringLiteral("FILE"));
const QCommandLineOption databaseOption(QStringLiteral("database"),
                                        QStringLiteral("数据保存在数据库服务器上：URL 形如 postgresql://服务器/数据库（密码写在 ~/.pgpass 中）。"
                                                       "不写时使用工作文件夹中的 data.vhx。"),
                                        QStringLiteral("URL"));
const QCommandLineOption folderOption(QStringLiteral("folder"), QStringLiteral("数据文件夹：data.vhx、列表文件和修改过的报表模板放在 DIR 中。"),
                                      QStringLiteral("DIR"));

// Used for two parsers: it is handed to answerHelpAndVersion and called again for the parser in
// main(), so both know the same options. The first use comes before the application object exists,
// so only static QCoreApplication setters may be called here.
void describe(QCommandLineParser& options)
{
    QCoreApplication::setApplicationName(QStringLiteral("taxi"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAXI_VERSION));
    options.setApplicationDescription(QStringLiteral(
        "出租车管理：车辆登记、缴费和收据、查询统计。\n"
        "程序文件夹可写并有 data.vhx 时在其中工作；否则使用数据文件夹（默认为文档中的“出租车管理”）。"));
    options.addHelpOption();
    options.addVersionOption();
    options.addOption(settingsOption);
    options.addOption(folderOption);
    options.addOption(databaseOption);
}

} // namespace

int main(int argc, char** argv)
{
    CommandLine::answerHelpAndVersion(argc, argv, describe);
    GuardedApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("出租车管理"));
    app.setWindowIcon(QIcon(QStringLiteral(":/images/taxi.svg")));
    app.setDesktopFileName(QStringLiteral("taxi-office"));
    ChineseDesktop::install(app);
    WindowManners::install(app);

    QCommandLineParser options;
    describe(options);
    // process() itself ends the program with a message when it meets an unknown option, so the
    // code below sees valid options only.
    options.process(app);
    if (options.isSet(databaseOption))
        TaxiSettingsStore::useDatabase(options.value(databaseOption));

    // Declared after `app`, so the windows are destroyed before the application object on each way
    // out of main(), as Qt requires of widgets.
    std::unique_ptr<ProgramWindows> windows;
    StartPlaces::Office office;
    try {
        office = StartPlaces::settle(options.value(settingsOption), options.value(folderOption));
        windows = std::make_unique<ProgramWindows>();
    } catch (const SilentStop&) {
        return 0;  // the login was cancelled
    } catch (const std::exception& e) {
        // The event loop has not started and there is no main window, so the error is shown on its
        // own and the exit code 1 reports the failure.
        Message::showDefaultError(errorText(e));
        return 1;
    }
    ClerkChange::wire(windows);
    // A desktop without a window manager ignores "maximised": fill the screen by hand as well.
    windows->mainform->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    // The first show runs Tmainform::FormShow, and with it the login, before this call returns.
    windows->mainform->showMaximized();
    // Told once, over the main window after the login; a refused login has closed it by then.
    // With the register on a server the new data file in the folder is not the one in use.
    if (office.newData && !StoreLocation::isServer(TaxiSettingsStore::dataLocation()))
        QTimer::singleShot(0, windows->mainform.get(), [&windows, folder = office.folder] {
            if (windows->mainform->isVisible())
                Message::info(OfficeFolder::newDataText(folder), QStringLiteral("数据文件夹"));
        });
    // `windows` stays in scope while the loop runs, which the delayed message above needs, as it
    // captures the pointer by reference.
    return app.exec();
}
