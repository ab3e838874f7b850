// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "report.h"

#include <QPointer>
#include <QWidget>

class TData1;

// The printouts of the vehicle register, each from its template beside the program, loaded
// afresh every time and shown in a modal preview: the archive of the current vehicle, every
// archive one after another, the drivers of the current vehicle, the overview list.
// The main window and the vehicle window each own one, with themselves as parent of the previews.
class VehiclePrintouts {
public:
    explicit VehiclePrintouts(TData1& data, QWidget* parent = nullptr);

    void printArchive();
    // Asks first; then one preview per vehicle in the list's order, leaving the last one current.
    void printAllArchives();
    // Titled with the current vehicle's plate followed by "的驾驶员".
    void printDriversList();
    void printOverview();

private:
    void previewRegister(const QString& templateName);

    TData1& m_data;
    QPointer<QWidget> m_parent;
    // Over the vehicle dataset: car.frf, hzb.frf.
    Report m_mainReport;
    // Over the drivers of the current vehicle: drivers.frf.
    Report m_driversReport;
};
