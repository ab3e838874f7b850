// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "feechart.h"

#include <QDialog>

class ChartView;
class DataGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class TData1;

// 缴费情况统计: the payments booked today or in a period, optionally of one fee kind, with
// their receipt numbers, count and sums, and their printout through today.frf. A voided payment
// is in none of them.
class Tftoday : public QDialog {
    Q_OBJECT
public:
    explicit Tftoday(TData1& data, QWidget* parent = nullptr);

    void FormShow();
    void BitBtn1Click(); // 打印
    void BitBtn2Click(); // 今天收费记录
    void BitBtn3Click(); // 开始查询

    QLabel* Label1;      // sum of the listed payments
    QLabel* Label2;      // count
    QLabel* Label3;      // sum over every fee kind
    DataGrid* DBGrid1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox1;
    QPushButton* BitBtn3;
    ChartView* KindChart;  // totals per fee kind
    ChartView* TimeChart;  // totals per day or month

    // The totals the charts show: this period's and the same days a year before.
    const FeeChart::Totals& chartTotals() const { return m_chartNow; }
    const FeeChart::Totals& chartTotalsYearBefore() const { return m_chartBefore; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createLayout();
    // Sum(金额) of the payments (alias f) under `condition`, voided ones left out; throws when the
    // statement fails.
    QString feeSum(const QString& condition, const QVariantList& params) const;
    void showUnknownSums();
    // The charts of the rows just listed, beside the same days a year before.
    void updateCharts(const QString& condition, const QVariantList& params, const QDate& first, const QDate& last);

    TData1& m_data;
    QString m_sumText;
    QString m_countText;
    QString m_totalText;
    bool m_listsToday = true;
    FeeChart::Totals m_chartNow;
    FeeChart::Totals m_chartBefore;
};
