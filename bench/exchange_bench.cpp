// Times the export and the import of a register of 10,000 vehicles. The export is set against
// a bare libxlsxwriter loop writing the same cells (goal: within 1.5 times), the import against
// LibreOffice converting the same file to CSV (goal: at least 5 times faster).
#include "cellconversion.h"
#include "data1.h"
#include "demodata.h"
#include "vehicleregister.h"
#include "vehiclesheet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

constexpr int kVehicles = 10000;
constexpr int kRuns = 3;

double bestSeconds(const std::function<void()>& task)
{
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer timer;
        timer.start();
        task();
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// The cells the export writes, as UTF-8, made before the clock starts.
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

double sofficeSeconds(const QString& file, const QString& folder)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        return -1;
    const QStringList arguments{QStringLiteral("-env:UserInstallation=file://") + folder + QStringLiteral("/lo-profile"),
                                QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
                                QStringLiteral("--outdir"), folder, file};
    QProcess::execute(soffice, arguments); // the first start builds the profile; not timed
    QElapsedTimer timer;
    timer.start();
    QProcess::execute(soffice, arguments);
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString dataFile = folder.filePath(QStringLiteral("data.vhx"));
    DemoData::createFile(dataFile, {kVehicles, 0, false});

    TData1 data(dataFile);
    Dataset& vehicles = *data.ADODataSet1;
    const QString ours = folder.filePath(QStringLiteral("export.xlsx"));
    const QString bare = folder.filePath(QStringLiteral("bare.xlsx"));
    const auto cells = cellsOf(vehicles);

    const double exportTime = bestSeconds([&] { VehicleSheet::write(vehicles, ours); });
    const double bareTime = bestSeconds([&] { bareWrite(cells, bare); });
    VehicleSheet::Rows rows;
    const double readTime = bestSeconds([&] { rows = VehicleSheet::read(ours, vehicles); });
    const double importTime = bestSeconds([&] {
        rows = VehicleSheet::read(ours, vehicles);
        VehicleRegister::replaceAll(data.ADOConnection1, vehicles.fieldNames(), rows, 2);
    });
    const double sofficeTime = sofficeSeconds(ours, folder.path());

    std::printf("vehicles: %d x %lld fields (best of %d runs)\n", vehicles.recordCount(), qlonglong(vehicles.fieldCount()), kRuns);
    std::printf("export:             %.3f s\n", exportTime);
    std::printf("bare libxlsxwriter: %.3f s   export / bare = %.2f (goal <= 1.5)\n", bareTime, exportTime / bareTime);
    std::printf("read sheet:         %.3f s\n", readTime);
    std::printf("import (read+store): %.3f s\n", importTime);
    if (sofficeTime < 0)
        std::printf("soffice --convert-to csv: not installed\n");
    else
        std::printf("soffice --convert-to csv: %.3f s   soffice / import = %.1f (goal >= 5)\n", sofficeTime,
                    sofficeTime / importTime);
    return 0;
}
