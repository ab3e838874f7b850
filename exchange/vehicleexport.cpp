// SPDX-License-Identifier: GPL-2.0-or-later
#include "vehicleexport.h"

#include "data1.h"
#include "errors.h"
#include "messages.h"
#include "progresswindow.h"
#include "vehiclesheet.h"

#include <QFileDialog>

// Takes one export from the empty check through the file choice to the closing message. The chosen
// path travels by signal: the dialog's accepted signal runs SaveDialog1CanClose, which fills
// m_path before exec() returns to askForPath. Cancelling the dialog leaves m_path alone, so the
// next run offers the last accepted file again.
VehicleExport::VehicleExport(TData1& data, QWidget* window)
    : QObject(window), SaveDialog1(new QFileDialog(window)), m_data(data), m_window(window)
{
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));
    SaveDialog1->selectFile(VehicleSheet::sheetName());
    connect(SaveDialog1, &QFileDialog::accepted, this, &VehicleExport::SaveDialog1CanClose);
}

void VehicleExport::SaveDialog1CanClose()
{
    // value(0) yields an empty string when nothing is selected, which askForPath then refuses.
    m_path = SaveDialog1->selectedFiles().value(0);
}

bool VehicleExport::askForPath()
{
    // Empty until a first file is accepted, so the constructor's default name stands until then.
    if (!m_path.isEmpty())
        SaveDialog1->selectFile(m_path);
    return SaveDialog1->exec() == QDialog::Accepted && !m_path.isEmpty();
}

void VehicleExport::run()
{
    Dataset& vehicles = *m_data.ADODataSet1;
    if (vehicles.isEmpty()) {
        Message::show(QStringLiteral("无车辆记录！"), QStringLiteral("出租车管理"), Message::Icon::Information);
        return;
    }
    if (!askForPath())
        return;
    try {
        // Lives only inside the try block, so the progress window is gone before any message is
        // shown.
        ProgressWindow progress(QStringLiteral("ExportProgress"), QStringLiteral("导至Excel"), m_window);
        VehicleSheet::write(vehicles, m_path, progress.tracker(QStringLiteral("正在导出车辆档案：%1 / %2 台")));
    } catch (const Cancelled&) {
        // A cancel ends silently, before last() can move the dataset.
        return;
    } catch (const AppError& e) {
        Message::show(QStringLiteral("导出失败！\n%1").arg(e.text()), QString(), Message::Icon::Error);
        return;
    }
    // The rows were read in place; the dataset ends on the last vehicle, as after a pass over it.
    vehicles.last();
    if (m_window)
        m_window->activateWindow();
    Message::show(QStringLiteral("导出完成！"), QString(), Message::Icon::Information);
}
