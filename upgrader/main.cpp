// SPDX-License-Identifier: GPL-2.0-or-later
// Copies an old installation's data into a new one.
#include "commandline.h"
#include "guardedapplication.h"
#include "upgraderstart.h"
#include "upgraderwindow.h"

#include <QCommandLineParser>

static void describe(QCommandLineParser& options)
{
    QCoreApplication::setApplicationName(QStringLiteral("upgrader"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAXI_VERSION));
    options.setApplicationDescription(QStringLiteral(
        "导入老版本数据：把老版本安装文件夹中 data.vhx 的数据复制到新版本的 data.vhx 中，"
        "或复制到数据库服务器上（新版本安装位置填写 postgresql://用户名@服务器/数据库名）。"));
    options.addHelpOption();
    options.addVersionOption();
}

int main(int argc, char** argv)
{
    // Runs before the application object exists. `describe` is passed as a function and called
    // again below, so both parsers offer the same options and text.
    CommandLine::answerHelpAndVersion(argc, argv, describe);
    GuardedApplication app(argc, argv);
    UpgraderStart::prepare(app);
    QCommandLineParser options;
    describe(options);
    // Qt ends the process here on an option it does not know, so the window is built only after
    // the arguments have been accepted.
    options.process(app);
    TForm1 window;
    window.show();
    return app.exec();
}
