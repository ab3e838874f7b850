// SPDX-License-Identifier: GPL-2.0-or-later
// The office's additions on 10,000 taxis and 1,000,000 fee rows, run through the real main
// window (every window created as at start-up, in a folder whose data.vhx is the bench file):
// - list build: RefreshVehicleList and a paint of the list, without the marks (the office's
//   handlers disconnected) and with them (until the worker's marks are applied and painted),
//   alternately; plus the GUI-thread part of the marks (applying them) alone. Goal: marks <= +10 %.
// - 到期提醒: showing the window (its statements, the grid) until painted. Goal: <= 0.5 s.
// - find as you type: each keystroke of "a12" until the list is laid out and painted. Goal: <= 50 ms.
// - backup: the menu command's copy (worker thread, event loop turning) against `sqlite3 FILE
//   ".backup COPY"`, alternately; the largest gap between ticks of a 100 ms timer meanwhile.
//   Goal: <= 2 times the command line, the clock ticking.
//   office_bench [--vehicles N] [--fees M] [--runs R] [--folder DIR]
#include "benchdata.h"
#include "data1.h"
#include "databackup.h"
#include "gbktext.h"
#include "mainwindow.h"
#include "officetools.h"
#include "programfolder.h"
#include "programwindows.h"
#include "renewalmarks.h"
#include "renewalswindow.h"
#include "taxisettings.h"
#include "vehiclelistview.h"
#include "vehiclesearch.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cstdio>

namespace {

double msSince(const QElapsedTimer& timer)
{
    return timer.nsecsElapsed() / 1e6;
}

void report(const char* name, std::vector<double> values, const char* goal)
{
    std::sort(values.begin(), values.end());
    std::printf("%-44s median %9.1f ms  (min %.1f, max %.1f)  %s\n", name, median(values), values.front(),
                values.back(), goal);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const BenchOptions options = parseBenchOptions(app, 7);
    const QString file = benchDataFile(options.folder, options.vehicles, options.fees);

    // The program's folder: data.vhx (the bench file), settings and the shipped list files.
    QTemporaryDir folder;
    QFile::link(file, folder.filePath("data.vhx"));
    const QDir shipped(QStringLiteral(PROGRAM_FILES));
    for (const QString& name : {QStringLiteral("mymc.txt"), QStringLiteral("model.txt"), QStringLiteral("ticket.txt")})
        QFile::copy(shipped.filePath(name), folder.filePath(name));
    QDir::setCurrent(folder.path());
    ProgramFolder::setPath(folder.path());
    TaxiSettingsStore::useFile(folder.filePath("settings.ini"));

    ProgramWindows windows;
    Tmainform* form = windows.mainform.get();
    OfficeTools* office = windows.office;
    form->resize(1280, 800);
    form->setAttribute(Qt::WA_DontShowOnScreen);
    // The login (empty password) is accepted as soon as it shows.
    QTimer login;
    QObject::connect(&login, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    login.start(10);
    QSignalSpy daily(office->backup, &DataBackup::dailyFinished);
    form->show();
    login.stop();
    // The start's integrity check and the day's copy run first, so they do not disturb the figures.
    if (!daily.wait(600000))
        qFatal("no daily copy");
    QApplication::processEvents();
    VehicleListView* list = form->ListView1;

    // --- list build, without and with the marks, alternately
    std::vector<double> plain, marked, applying;
    QSignalSpy applied(office, &OfficeTools::marksApplied);
    for (int run = 0; run < options.runs; ++run) {
        QObject::disconnect(form, &Tmainform::vehicleListRebuilt, office, nullptr);
        QElapsedTimer timer;
        timer.start();
        form->RefreshVehicleList();
        list->grab();
        plain.push_back(msSince(timer));

        QObject::connect(form, &Tmainform::vehicleListRebuilt, office, [office] {
            office->searchBox->listRebuilt();
            office->refreshMarks();
        });
        applied.clear();
        timer.restart();
        form->RefreshVehicleList();
        list->grab();
        if (!applied.wait(30000))
            qFatal("no marks");
        list->grab();
        marked.push_back(msSince(timer));
    }
    // The GUI thread's share of the marks: applying them to the items.
    std::vector<Renewals::Item> items = Renewals::due(windows.Data1->ADOConnection1, QDate::currentDate(), Renewals::Warning{},
                                                      ListFile::read(folder.filePath("mymc.txt")));
    const auto marks = Renewals::marksByPlate(items, QDate::currentDate());
    std::vector<double> query;
    for (int run = 0; run < options.runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        RenewalMarks::apply(list, {});
        RenewalMarks::apply(list, marks);
        applying.push_back(msSince(timer));
        timer.restart();
        Renewals::due(windows.Data1->ADOConnection1, QDate::currentDate(), Renewals::Warning{},
                      ListFile::read(folder.filePath("mymc.txt")));
        query.push_back(msSince(timer));
    }
    std::printf("%s: %d taxis, %zu due items on %d marked taxis\n", qPrintable(file), list->count(), items.size(),
                int(marks.size()));
    report("list build, Parts only", plain, "");
    report("list build + marks on screen (wall clock)", marked, "");
    report("  marks: applying on the GUI thread", applying, "");
    report("  marks: due statements (worker thread)", query, "");
    std::printf("%-44s %+.1f %% wall clock, %+.1f %% on the GUI thread (goal <= +10 %%)\n", "marks add",
                100.0 * (median(marked) / median(plain) - 1), 100.0 * median(applying) / median(plain));

    // --- 到期提醒
    std::vector<double> opening;
    for (int run = 0; run < options.runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        office->renewals->show();
        office->renewals->grab();
        opening.push_back(msSince(timer));
        office->renewals->hide();
    }
    report("到期提醒 opens", opening, "(goal <= 500 ms)");

    // --- find as you type
    std::vector<double> keystrokes;
    std::vector<double> clicksIn;
    double firstAfterRebuild = 0;
    for (int run = 0; run < options.runs; ++run) {
        office->searchBox->clear();
        form->RefreshVehicleList();  // the search texts are read again when the box takes the focus
        list->grab();
        {
            // The clerk clicks into the box before typing.
            QElapsedTimer timer;
            timer.start();
            QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
            QApplication::sendEvent(office->searchBox, &in);
            clicksIn.push_back(msSince(timer));
        }
        for (const char c : {'a', '1', '2'}) {
            QElapsedTimer timer;
            timer.start();
            QTest::keyClick(office->searchBox, c);
            list->grab();
            keystrokes.push_back(msSince(timer));
            if (c == 'a')
                firstAfterRebuild = std::max(firstAfterRebuild, keystrokes.back());
        }
    }
    std::printf("\"a12\" leaves %d plates\n", int(office->searchBox->shownPlates().size()));
    report("keystroke filters and paints", keystrokes, "(goal <= 50 ms)");
    report("click into the box after a rebuild", clicksIn, "");
    std::printf("%-44s max %9.1f ms\n", "  first keystroke after a rebuild", firstAfterRebuild);
    office->searchBox->clear();

    // --- backup against the sqlite3 command line
    QTemporaryDir copies;
    std::vector<double> ours, cli, gaps;
    QTimer clock;
    clock.setInterval(100);
    QElapsedTimer sinceTick;
    double largestGap = 0;
    QObject::connect(&clock, &QTimer::timeout, [&] {
        largestGap = std::max(largestGap, msSince(sinceTick));
        sinceTick.restart();
    });
    for (int run = 0; run < options.runs; ++run) {
        const QString target = copies.filePath(QStringLiteral("ours-%1.vhx").arg(run));
        clock.start();
        sinceTick.start();
        largestGap = 0;
        QElapsedTimer timer;
        timer.start();
        office->backup->backupTo(target);
        ours.push_back(msSince(timer));
        clock.stop();
        gaps.push_back(largestGap);
        QFile::remove(target);

        const QString theirs = copies.filePath(QStringLiteral("cli-%1.vhx").arg(run));
        timer.restart();
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {file, QStringLiteral(".backup '%1'").arg(theirs)});
        sqlite.waitForFinished(-1);
        if (sqlite.exitCode() != 0)
            qFatal("sqlite3 failed: %s", sqlite.readAllStandardError().constData());
        cli.push_back(msSince(timer));
        QFile::remove(theirs);
    }
    std::printf("data file %.0f MB\n", QFileInfo(file).size() / 1e6);
    report("backup (menu command, worker thread)", ours, "");
    report("sqlite3 .backup", cli, "");
    report("  largest gap between 100 ms ticks", gaps, "(the clock keeps ticking)");
    std::printf("%-44s %.2f (goal <= 2)\n", "backup ratio", median(ours) / median(cli));
    return 0;
}
