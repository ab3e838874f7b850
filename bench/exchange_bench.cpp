// SPDX-License-Identifier: GPL-2.0-or-later
// Times the export and the import of the vehicle register at several sizes, each side by side
// with its reference, alternately within one run (median and spread of R runs):
// - export (VehicleSheet::write, as the menu entry runs it) against a bare libxlsxwriter loop in
//   this process writing the same cells, made into UTF-8 before the clock starts. Goal: <= 1.2.
// - import (progress window, the sheet streamed into the register's transaction, the reload of
//   the vehicle dataset: what the import window does before its closing message) against
//   LibreOffice converting the same file to CSV. LibreOffice is measured warm: a throwaway
//   conversion first builds its profile and fills the page cache, and each run converts both the
//   file and an empty workbook. Its conversion is the median of the file's runs less the median of
//   the empty one's (its start-up and shut-down, which the import does not pay); the raw time is
//   shown beside it. The difference of two process runs means something only where the
//   conversion outweighs the start-up and its spread, so the goal is judged only there (100,000
//   rows and up on this machine). Goal: at least 5 times faster.
//   exchange_bench [--sizes 1000,10000,100000] [--runs 7] [--folder DIR] [--no-libreoffice] [--only-import]
//   (--only-import: the file is written once, then only the import runs: for a profiler; it also
//   times what the import window does before it: the count pass before the question, and the
//   copy of the data file kept first)
#include "benchdata.h"
#include "data1.h"
#include "cellconversion.h"
#include "progresswindow.h"
#include "registerreplacement.h"
#include "vehiclesheet.h"
#include "xlsxsheetwriter.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <vector>
#include <xlsxwriter.h>

namespace {

double secondsOf(const std::function<void()>& action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.nsecsElapsed() / 1e9;
}

// Processor time of the whole process, every thread, user and system.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// "median [min–max]" of a side's runs.
struct Spread {
    std::vector<double> runs;
    double median() const { return ::median(runs); }
    QString text() const
    {
        const auto [low, high] = std::minmax_element(runs.begin(), runs.end());
        return QStringLiteral("%1 s [%2–%3]").arg(median(), 0, 'f', 3).arg(*low, 0, 'f', 3).arg(*high, 0, 'f', 3);
    }
};

// The cells the export writes, as UTF-8.
std::vector<std::vector<std::string>> cellsOf(const Dataset& vehicles)
{
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> heading;
    for (const QString& name : vehicles.fieldNames())
        heading.push_back(name.toStdString());
    rows.push_back(heading);
    for (int r = 0; r < vehicles.recordCount(); ++r) {
        std::vector<std::string> row;
        for (int f = 0; f < vehicles.fieldCount(); ++f)
            row.push_back(CellConversion::toText(vehicles.value(r, f), vehicles.fieldType(f)).toStdString());
        rows.push_back(std::move(row));
    }
    return rows;
}

void bareWrite(const std::vector<std::vector<std::string>>& rows, const QString& path)
{
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "车辆档案");
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            if (!rows[r][c].empty())
                worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows[r][c].c_str(), nullptr);
    workbook_close(workbook);
}

class LibreOffice {
public:
    explicit LibreOffice(const QString& folder)
        : m_program(QStandardPaths::findExecutable(QStringLiteral("soffice"))), m_folder(folder)
    {
    }
    bool available() const { return !m_program.isEmpty(); }
    double convert(const QString& file) const
    {
        return secondsOf([&] {
            QProcess::execute(m_program, {QStringLiteral("-env:UserInstallation=file://") + m_folder + QStringLiteral("/lo-profile"),
                                          QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                                          QStringLiteral("--outdir"), m_folder + QStringLiteral("/csv"), file});
        });
    }

private:
    QString m_program;
    QString m_folder;
};

struct Options {
    QList<int> sizes;
    int runs;
    QString folder;
    bool libreOffice;
    bool onlyImport;
};

Options parseOptions(const QApplication& app)
{
    QCommandLineParser parser;
    const QCommandLineOption sizes("sizes", "register sizes", "N,N,...", "1000,10000,100000");
    const QCommandLineOption runs("runs", "runs of each side", "R", "7");
    const QCommandLineOption folder("folder", "data folder", "DIR", QDir::temp().filePath("taxi-bench"));
    const QCommandLineOption noLibreOffice("no-libreoffice", "skip the LibreOffice reference");
    const QCommandLineOption onlyImport("only-import", "write the file once, then time the import alone");
    parser.addHelpOption();
    parser.addOptions({sizes, runs, folder, noLibreOffice, onlyImport});
    parser.process(app);
    Options options{{}, parser.value(runs).toInt(), parser.value(folder),
                    !parser.isSet(noLibreOffice) && !parser.isSet(onlyImport), parser.isSet(onlyImport)};
    for (const QString& size : parser.value(sizes).split(QLatin1Char(',')))
        options.sizes << size.toInt();
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Dates as the program writes them on a machine with no locale chosen.
    if (QLocale::system().language() == QLocale::C)
        QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const Options options = parseOptions(app);
    const QString work = QDir(options.folder).filePath(QStringLiteral("exchange"));
    QDir().mkpath(work + QStringLiteral("/csv"));
    LibreOffice office(work);
    const bool withOffice = options.libreOffice && office.available();
    if (options.libreOffice && !withOffice)
        std::printf("soffice not found (LibreOffice, scripts/install-deps.sh): the import is timed without its reference\n");
    const QString empty = work + QStringLiteral("/empty.xlsx");
    {
        XlsxSheetWriter writer(empty, QStringLiteral("车辆档案"));
        writer.addRow({QStringLiteral("车号")});
        writer.finish();
    }
    if (withOffice)
        office.convert(empty); // builds the profile; not timed

    std::printf("%d runs per side, sides alternated; median s [min-max]\n", options.runs);
    for (const int size : options.sizes) {
        const QString dataFile = benchDataFile(options.folder, size, 0);
        TData1 data(dataFile);
        Dataset& vehicles = *data.ADODataSet1;
        const QString ours = work + QStringLiteral("/export-%1.xlsx").arg(size);
        const QString bare = work + QStringLiteral("/bare-%1.xlsx").arg(size);
        const auto cells = cellsOf(vehicles);

        Spread exported, bareWritten, imported, readOnly, converted, convertedEmpty;
        const auto exportOurs = [&] { exported.runs.push_back(secondsOf([&] { VehicleSheet::write(vehicles, ours); })); };
        const auto exportBare = [&] { bareWritten.runs.push_back(secondsOf([&] { bareWrite(cells, bare); })); };
        const auto importOurs = [&] {
            imported.runs.push_back(secondsOf([&] {
                ProgressWindow progress(QStringLiteral("ImportProgress"), QStringLiteral("从EXCEL导入"), nullptr);
                VehicleSheet::import(ours, data.ADOConnection1, vehicles,
                                     progress.tracker(QStringLiteral("正在导入车辆档案：%1 / %2 行")));
                vehicles.close();
                vehicles.open();
            }));
        };
        // Where the import's time goes: the sheet read and converted alone, nothing stored.
        const auto readOurs = [&] {
            readOnly.runs.push_back(secondsOf([&] {
                VehicleSheet::VehicleRows rows(ours, vehicles);
                QVector<QVariant> values;
                int sheetRow = 0;
                while (rows.next(values, sheetRow)) {
                }
            }));
        };
        const auto convertOffice = [&] {
            converted.runs.push_back(office.convert(ours));
            convertedEmpty.runs.push_back(office.convert(empty));
        };
        exportOurs(); // the file the imports read, and a warm cache for both sides
        if (options.onlyImport) {
            Spread reloaded, importCpu, counted, copied;
            // What the clerk waits for before the import itself, as the import window does it.
            const auto countAndCopy = [&] {
                counted.runs.push_back(secondsOf([&] {
                    ProgressWindow progress(QStringLiteral("ImportProgress"), QStringLiteral("从EXCEL导入"), nullptr);
                    VehicleSheet::count(ours, vehicles, progress.tracker(QStringLiteral("正在读取电子表格：%1 / %2 行")));
                }));
                const QString kept = work + QStringLiteral("/kept-%1.vhx").arg(size);
                copied.runs.push_back(secondsOf([&] {
                    ProgressWindow progress(QStringLiteral("ImportProgress"), QStringLiteral("从EXCEL导入"), nullptr);
                    const Progress copying = progress.tracker(QStringLiteral("正在另存现有数据：%1 / %2 页"));
                    RegisterReplacement::keepCopy(data.ADOConnection1, kept, [&copying](int done, int total) { copying(done, total); });
                }));
                QFile::remove(kept);
            };
            importOurs();
            imported.runs.clear();
            for (int run = 0; run < options.runs; ++run) {
                countAndCopy();
                const double cpuBefore = cpuSeconds();
                importOurs();
                importCpu.runs.push_back(cpuSeconds() - cpuBefore);
                readOurs();
                reloaded.runs.push_back(secondsOf([&] {
                    vehicles.close();
                    vehicles.open();
                }));
            }
            std::printf("\n%d vehicles: import %s (processor time of all threads %s)\n  of it, read alone %s\n"
                        "  of it, the reload %s\n"
                        "  before it, not in its time: the count pass before the question %s, the copy kept first %s\n",
                        vehicles.recordCount(), qPrintable(imported.text()), qPrintable(importCpu.text()),
                        qPrintable(readOnly.text()), qPrintable(reloaded.text()), qPrintable(counted.text()),
                        qPrintable(copied.text()));
            continue;
        }
        exportBare();
        for (int run = 0; run < options.runs; ++run) {
            if (run % 2) {
                exportBare();
                exportOurs();
            } else {
                exportOurs();
                exportBare();
            }
        }
        exported.runs.erase(exported.runs.begin());
        bareWritten.runs.erase(bareWritten.runs.begin());
        importOurs();
        imported.runs.clear();
        for (int run = 0; run < options.runs; ++run) {
            readOurs();
            if (!withOffice) {
                importOurs();
            } else if (run % 2) {
                convertOffice();
                importOurs();
            } else {
                importOurs();
                convertOffice();
            }
        }

        std::printf("\n%d vehicles x %d fields (export %.1f MB)\n", vehicles.recordCount(), vehicles.fieldCount(),
                    QFileInfo(ours).size() / 1048576.0);
        std::printf("  export               %s\n", qPrintable(exported.text()));
        std::printf("  bare libxlsxwriter   %s   export / bare = %.2f (goal <= 1.2)\n", qPrintable(bareWritten.text()),
                    exported.median() / bareWritten.median());
        std::printf("  import               %s\n", qPrintable(imported.text()));
        std::printf("  of it, read alone    %s\n", qPrintable(readOnly.text()));
        if (withOffice) {
            const double raw = converted.median();
            const double startUp = convertedEmpty.median();
            const double own = raw - startUp;
            const auto [fastestEmpty, slowestEmpty] = std::minmax_element(convertedEmpty.runs.begin(), convertedEmpty.runs.end());
            const double startUpSpread = *slowestEmpty - *fastestEmpty;
            std::printf("  soffice, this file   %s   soffice raw / import = %.1f\n", qPrintable(converted.text()),
                        raw / imported.median());
            std::printf("  soffice, empty file  %s   (start-up and shut-down)\n", qPrintable(convertedEmpty.text()));
            // The subtraction is trusted only where the conversion outweighs the start-up and its
            // spread several times over.
            const bool judged = own > 2 * startUp && own > 5 * startUpSpread;
            std::printf("  soffice conversion   %.3f s (raw less empty)   soffice / import = %.1f %s\n", own,
                        own / imported.median(),
                        judged ? "(goal >= 5)" : "(start-up outweighs the conversion here: no goal)");
        }
    }
    return 0;
}
