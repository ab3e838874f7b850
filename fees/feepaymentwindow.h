// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "feepayment.h"
#include "feeperiod.h"
#include "receipt.h"
#include "report.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class TData1;

// The fee payment window, the office's cash counter: books one payment of one taxi and prints its
// receipt, numbered by the register. No receipt leaves it without its stored payment: a payment
// not stored previews only as a specimen, and a stored one prints again stamped 补打. Shown
// modally by the main menu (exec(), or payFor() for a chosen taxi); each showing resets the
// period, the plate and the fee kinds, and keeps the last amount. Once the plate names a taxi its
// owner and dates due show beside it, and once the fee kind is known too the next period is
// proposed.
class TForm7 : public QDialog {
    Q_OBJECT
public:
    explicit TForm7(TData1& data, QWidget* parent = nullptr);

    // Shows the window modally for the taxi `plate`, the caret on 费别; an empty plate leaves the
    // bare prefix, as exec() does.
    void payFor(const QString& plate);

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
    FeePayment onScreen() const;
    // Books the payment on screen; its row key, or SilentStop after the message that refused it.
    qint64 save();
    // The owner and dates due of the taxi in the plate box, or that there is none.
    void showVehicle();
    // The next period of the taxi and kind on screen, unless these two are the ones proposed for
    // last (the dates on screen are then the proposal or the clerk's own) or the clerk set the
    // dates before any proposal.
    void proposePeriod();
    void setPeriod(const FeePeriod::Span& period);
    void applyPaperSize();
    // Fills the receipt of the payment on screen; false after showing why it could not.
    bool fillReceipt(Receipt::Stamp stamp, const QString& number, const QString& handler);
    // The receipt of the stored payment `feeKey`: as handed over (Stamp::None), else a reprint
    // (补打, or 作废 for a voided receipt) naming the clerk who took it.
    bool fillStoredReceipt(qint64 feeKey, bool reprint);
    void printReceipt();

    TData1& m_data;
    Report m_report;
    QString m_plateToPay;
    bool m_vehicleKnown = false;
    QString m_proposedFor; // plate and kind of the last proposal
    bool m_datesByHand = false; // since the window showed
    bool m_settingDates = false;
    QLineEdit* plateEdit;
    QLabel* vehicleLabel;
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
