// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class ChartView;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class TData1;

// 统计: staff count, property total, income and expense totals of the chosen year or of the
// chosen month of that year (in 分, as the year's chart beside them), and one person's attendance
// counts of that month. Only reads.
class Tftj : public QDialog {
    Q_OBJECT
public:
    explicit Tftj(TData1& data, QWidget* parent = nullptr);

    void FormShow();
    void BitBtn1Click(); // income and expense totals
    void BitBtn2Click(); // attendance counts
    void FormClose();

    QLabel* Label1; // 职工总数
    QLabel* Label2; // 财产总额
    QDateEdit* DateTimePicker1;
    QRadioButton* RadioButton1; // 按年统计
    QRadioButton* RadioButton2; // 按月统计
    QPushButton* BitBtn1;
    QLabel* Label3; // 收入金额
    QLabel* Label4; // 支出金额
    QComboBox* ComboBox1;
    QPushButton* BitBtn2;
    QLabel* Label5; // 加班
    QLabel* Label6; // 迟到
    QLabel* Label7; // 早退
    QLabel* Label8; // 缺勤
    ChartView* MoneyChart; // income and expenses per month of the chosen year

    // The chart of the chosen year's books, drawn again.
    void updateChart();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void createLayout();
    QString amountSum(const QString& amountField, const QString& table) const;

    TData1& m_data;
};
