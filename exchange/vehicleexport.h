// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QObject>

class QFileDialog;
class QWidget;
class TData1;

// The export of the whole vehicle register to a spreadsheet file, run from the main window's
// menu. Keeps the save dialog and the name chosen last between runs.
class VehicleExport : public QObject {
    Q_OBJECT
public:
    // `window` is the main window: the parent of the save dialog, the progress and the messages.
    VehicleExport(TData1& data, QWidget* window);

    // Asks for a file and writes every vehicle into it, one per row under a row of field names.
    void run();

    QFileDialog* SaveDialog1;

private:
    bool askForPath();
    void SaveDialog1CanClose();

    TData1& m_data;
    QWidget* m_window;
    QString m_path;
};
