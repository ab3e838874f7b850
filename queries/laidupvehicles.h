// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class DataGrid;
class QLabel;
class QPushButton;
class TData1;

// 报停车辆: every laid-up vehicle with owner and telephones, on the shared query, and its
// plain-text printout.
class TForm6 : public QDialog {
    Q_OBJECT
public:
    explicit TForm6(TData1& data, QWidget* parent = nullptr);

    // The main menu's "报停车辆": lists the laid-up vehicles, then shows the window modally.
    void showLaidUpVehicles();
    // The listing and heading alone.
    void listLaidUpVehicles();
    void Button1Click(); // 打 印

    QLabel* Label1; // heading
    QPushButton* Button1;
    DataGrid* DBGrid1;

private:
    TData1& m_data;
};
