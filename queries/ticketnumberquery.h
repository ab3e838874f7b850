// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class DataGrid;
class Dataset;
class DataSource;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TData1;

// 车票查询: which vehicle bought the ticket book holding a ticket number of a face value. Ticket
// numbers compare as texts, the face value as a number. Reads through a dataset of its own.
class Tcpfind : public QDialog {
    Q_OBJECT
public:
    explicit Tcpfind(TData1& data, QWidget* parent = nullptr);

    void FormShow();
    void Button1Click(); // 查 询
    void FormClose();

    QComboBox* ComboBox1; // face value
    QLineEdit* Edit1;     // ticket number
    QPushButton* Button1;
    QLabel* Label5;       // plate
    QLabel* Label6;       // purchase date
    QLabel* Label7;       // first number
    QLabel* Label8;       // last number
    DataGrid* DBGrid1;
    Dataset* rcp;
    DataSource* dsrcp;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createLayout();
    void showFirstBook();

    TData1& m_data;
};
