// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class DataGrid;
class TData1;

// Ticket purchases of the current vehicle.
class Tcp : public QDialog {
    Q_OBJECT
public:
    explicit Tcp(TData1& data, QWidget* parent = nullptr);
    // Reads ticket.txt into the face-value pick list, then shows the window modally.
    void showModal();
    DataGrid* grid() const { return m_grid; }
    // Closing stores a changed row, as a move would.
    void done(int result) override;

private:
    void loadFaceValues();

    TData1& m_data;
    DataGrid* m_grid;
};
