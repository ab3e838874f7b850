#pragma once

#include "report.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class TData1;

// The fee payment window: books one payment of one taxi and previews or prints its receipt.
// Shown modally by the main menu (exec()); each showing resets the period, the plate and the
// fee kinds, and keeps the last amount.
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(TData1& data, QWidget* parent = nullptr);

    void FormShow();
    void saveButtonClick();
    void previewButtonClick();
    void printButtonClick();
    void printerSetupButtonClick();
    // Ctrl+P: books the payment and, once it is stored, prints its receipt without asking.
    void saveAndPrint();

    void setVisible(bool visible) override;

private:
    void createLayout();
    QString platePrefix() const;
    void applyPaperSize();
    // Fills the receipt of the payment on screen; false after showing why it could not.
    bool fillReceipt();
    void printReceipt();

    TData1& m_data;
    Report m_report;
    QLineEdit* plateEdit;
    QComboBox* feeKindBox;
    QDateEdit* startDate;
    QDateEdit* endDate;
    QLineEdit* amountEdit;
    QLineEdit* reminderEdit;
    QLineEdit* paperWidthEdit;
    QLineEdit* paperHeightEdit;
    QPushButton* previewButton;
    QPushButton* printerSetupButton;
    QPushButton* saveButton;
    QPushButton* printButton;
};
