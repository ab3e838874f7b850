// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class DataGrid;
class QComboBox;
class QLabel;
class QPushButton;
class TData1;

// 车号尾数查询: the vehicles whose plate ends in the chosen text, with owner and telephones, on
// the shared query, and their plain-text printout.
class TForm4 : public QDialog {
    Q_OBJECT
public:
    explicit TForm4(TData1& data, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // 查 询
    void Button2Click(); // 打印

    QComboBox* ComboBox1;
    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Label2; // count
    DataGrid* DBGrid1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TData1& m_data;
};
