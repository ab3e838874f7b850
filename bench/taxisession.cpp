// The program's start as a user meets it, for startup_bench: the same start as taxi's main(), the
// login answered at once (the settings are new: no password), and "listed" printed as soon as the
// main window lists every plate of the register. Run in a folder holding data.vhx.
//   taxi_session --settings FILE
#include "chinesedesktop.h"
#include "guardedapplication.h"
#include "logindialog.h"
#include "mainwindow.h"
#include "programwindows.h"
#include "taxisettings.h"
#include "data1.h"

#include <QCommandLineParser>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("出租车管理"));
    ChineseDesktop::install(app);
    QCommandLineParser options;
    const QCommandLineOption settingsFile(QStringLiteral("settings"), QStringLiteral("settings file"), QStringLiteral("FILE"));
    options.addOption(settingsFile);
    options.process(app);
    TaxiSettingsStore::useFile(options.value(settingsFile));

    QTimer watch;
    watch.setInterval(1);
    std::unique_ptr<ProgramWindows> windows;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* login = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget())) {
            login->OKBtn->click();
            return;
        }
        if (!windows)
            return;
        auto* list = windows->mainform->findChild<QListWidget*>(QStringLiteral("ListView1"));
        if (list && list->isVisible() && list->count() == windows->Data1->ADODataSet1->recordCount()) {
            std::printf("listed %d\n", list->count());
            std::fflush(stdout);
            watch.stop();
            QApplication::quit();
        }
    });
    watch.start();
    windows = std::make_unique<ProgramWindows>();
    windows->mainform->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    windows->mainform->showMaximized();
    return app.exec();
}
