#pragma once

#include "dailyclose.h"
#include "listoutput.h"

#include <QDialog>

class QDateEdit;
class QPushButton;
class QTableWidget;
class TData1;

// 日结: per clerk and fee kind, the count and sum of the payments of a day or a period, with the
// total; prints, saves a PDF and exports to .xlsx. A clerk sees the payments they took, an
// administrator everyone's.
class TDailyClose : public QDialog {
    Q_OBJECT
public:
    explicit TDailyClose(TData1& data, QWidget* parent = nullptr);

    // Reads the totals of the chosen period afresh.
    void reload();
    const DailyClose::Totals& totals() const { return m_totals; }
    ListOutput output() const;

    QDateEdit* fromDate;
    QDateEdit* toDate;
    QPushButton* queryButton;
    QTableWidget* table;
    QPushButton* printButton;
    QPushButton* pdfButton;
    QPushButton* exportButton;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TData1& m_data;
    DailyClose::Totals m_totals;
};
