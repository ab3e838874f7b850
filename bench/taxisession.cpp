// SPDX-License-Identifier: GPL-2.0-or-later
// The program's start as a user meets it, for startup_bench: the same start as taxi's main(), the
// login answered at once (the settings are new: no password), "listed" printed as soon as the
// main window lists every plate of the register, and "painted" once the list has been drawn with
// them. Run in a folder holding data.vhx.
//   taxi_session --settings FILE
#include "chinesedesktop.h"
#include "guardedapplication.h"
#include "logindialog.h"
#include "mainwindow.h"
#include "programwindows.h"
#include "taxisettings.h"
#include "data1.h"
#include "vehiclelistview.h"

#include <QCommandLineParser>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Calls `painted` once a paint of the watched widget is done that began while `complete` held.
class FirstPaint : public QObject {
public:
    FirstPaint(std::function<bool()> complete, std::function<void()> painted, QObject* parent)
        : QObject(parent), m_complete(std::move(complete)), m_painted(std::move(painted))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen && m_complete()) {
            m_seen = true;
            // Queued: it runs once the paint in progress is done.
            QMetaObject::invokeMethod(this, m_painted, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_complete;
    std::function<void()> m_painted;
    bool m_seen = false;
};

} // namespace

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
    bool listed = false;
    const auto complete = [&] {
        const VehicleListView* list = windows->mainform->ListView1;
        return list->isVisible() && list->count() == windows->Data1->ADODataSet1->recordCount();
    };
    const auto sayListed = [&] {
        if (listed)
            return;
        listed = true;
        std::printf("listed %d\n", windows->mainform->ListView1->count());
        std::fflush(stdout);
        watch.stop();
    };
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* login = qobject_cast<TPasswordDlg*>(QApplication::activeModalWidget())) {
            login->OKBtn->click();
            return;
        }
        if (windows && complete())
            sayListed();
    });
    watch.start();
    windows = std::make_unique<ProgramWindows>();
    QWidget* viewport = windows->mainform->ListView1->viewport();
    viewport->installEventFilter(new FirstPaint(complete, [&] {
        sayListed();
        std::printf("painted\n");
        std::fflush(stdout);
        QApplication::quit();
    }, viewport));
    windows->mainform->setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    windows->mainform->showMaximized();
    return app.exec();
}
