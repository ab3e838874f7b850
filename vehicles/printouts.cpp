// SPDX-License-Identifier: GPL-2.0-or-later
#include "printouts.h"

#include "data1.h"
#include "messages.h"
#include "programfolder.h"

// Produces each printout by loading its template into one of two reports and opening a preview.
// The constructor registers the datasets, one per report, under fixed names. previewRegister()
// serves the printouts over the vehicle dataset; the drivers' list has its own report and sets its
// title between loading and preview.
VehiclePrintouts::VehiclePrintouts(TData1& data, QWidget* parent) : m_data(data), m_parent(parent)
{
    m_mainReport.setDataset(QStringLiteral("ADODataSet1"), data.ADODataSet1);
    m_driversReport.setDataset(QStringLiteral("drivers"), data.drivers);
}

// A template that cannot be read is an error shown to the user: printing the template of the
// previous printout instead would put the wrong list on paper.
void VehiclePrintouts::previewRegister(const QString& templateName)
{
    m_mainReport.load(ProgramFolder::file(templateName));
    // m_parent turns null when its widget is destroyed, so the preview never gets a dangling
    // parent.
    m_mainReport.preview(Report::Zoom | Report::Print | Report::PageSetup | Report::Close,
                         Report::PrintFromPreview::WithDialog, m_parent);
}

void VehiclePrintouts::printArchive()
{
    previewRegister(QStringLiteral("car.frf"));
}

void VehiclePrintouts::printAllArchives()
{
    if (!Message::askYesNo(QStringLiteral("连续打印要花很长时间。\n建议您在“车辆明细”中逐个打印!\n真的要打印吗？"),
                           QStringLiteral("打印"), Message::Icon::Warning))
        return;
    Dataset& vehicles = *m_data.ADODataSet1;
    // Moving the shared dataset is what makes each vehicle current for its archive. Three vehicles
    // give three previews in turn; an empty list gives none.
    for (vehicles.first(); !vehicles.eof(); vehicles.next())
        previewRegister(QStringLiteral("car.frf"));
}

void VehiclePrintouts::printDriversList()
{
    m_driversReport.load(ProgramFolder::file(QStringLiteral("drivers.frf")));
    const QString plate = m_data.ADODataSet1->fieldValue(QStringLiteral("车号")).toString();
    // Must follow load(), which brings in the template's own text. For plate 京A12345 the title
    // reads "京A12345的驾驶员".
    m_driversReport.setText(QStringLiteral("Memo19"), plate + QStringLiteral("的驾驶员"));
    m_driversReport.preview(Report::Zoom | Report::Print | Report::Close, Report::PrintFromPreview::WithDialog,
                            m_parent);
}

void VehiclePrintouts::printOverview()
{
    previewRegister(QStringLiteral("hzb.frf"));
}
