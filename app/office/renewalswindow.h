// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "renewals.h"

#include <QDialog>
#include <functional>
#include <optional>

class ChartView;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class RenewalsModel;
class TData1;

// "到期提醒": every date due within the warning period or past, for the taxis in service,
// sorted by date (or by the column whose header was clicked) and filterable by what is due;
// prints as plain text and exports to .xlsx in the order shown. Beneath, a chart of the items
// due in each of the next twelve weeks; a click on a bar lists what it counts.
class TRenewals : public QDialog {
    Q_OBJECT
public:
    TRenewals(TData1& data, QWidget* parent = nullptr);

    // The warning periods, read at each showing.
    std::function<Renewals::Warning()> warning;
    // Opens the vehicle window on a plate (double-click on a row).
    std::function<void(const QString& plate)> openVehicle;

    // Reads the due items afresh and shows those of the chosen kind.
    void reload();
    // The rows on show, in order.
    const std::vector<Renewals::Item>& shownItems() const;
    // Writes the rows on show to `path`; throws AppError.
    void exportTo(const QString& path) const;
    // The lines of the plain-text printout of the rows on show.
    QStringList printLines() const;
    // Lists the items a bar's segment counts: `series` of the chart, `bar` 0 (overdue) to 12.
    void showBar(int series, int bar);
    // Back to every item of the chosen kind within the warning periods.
    void showAll();

    QComboBox* ComboBox1;  // what is due: (全部), the four dates, the fee kinds
    QTableView* DBGrid1;
    QLabel* Label1;        // count
    QPushButton* BitBtn1;  // print
    QPushButton* BitBtn2;  // export
    QPushButton* BitBtn3;  // close
    QPushButton* BitBtn4;  // 显示全部, after a click on a bar
    ChartView* DueChart;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ComboBox1Change();
    void DBGrid1DblClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void showItems();

    // The segment of the chart whose items are listed.
    struct Bar {
        int bar = 0;
        QString what;
    };

    TData1& m_data;
    RenewalsModel* m_model;
    // Everything due within the warning periods or the chart's twelve weeks, whichever is longer.
    std::vector<Renewals::Item> m_all;
    Renewals::Warning m_lead;
    QStringList m_kinds;
    std::optional<Bar> m_bar;
    QDate m_today;
};
