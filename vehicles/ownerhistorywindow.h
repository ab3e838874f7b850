// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class DataGrid;
class TData1;

// Previous owners of a plate.
class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(TData1& data, QWidget* parent = nullptr);
    // Selects the plate's history rows into the owner dataset and shows them modally.
    void showForPlate(const QString& plate);
    // The same selection without showing the window.
    void selectPlate(const QString& plate);
    DataGrid* grid() const { return m_grid; }
    // Closing stores a changed row, as a move would.
    void done(int result) override;

private:
    TData1& m_data;
    DataGrid* m_grid;
};
