// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>
#include <optional>

class Dataset;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TData1;
struct TaxiSettings;

// Plate prefix, company name, vehicle order, warning periods, the capitals of receipts, the
// register's prefix of receipt numbers, where the data is. Plate prefix, company and capitals
// change at once for this run; the caption keeps the old company name until the next start.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(TaxiSettings& settings, TData1& data, QWidget* parent = nullptr);

    QLineEdit* Edit1;  // plate prefix
    QLineEdit* Edit2;  // company name
    QRadioButton* RadioButton1;  // by own number
    QRadioButton* RadioButton2;  // by plate
    QSpinBox* SpinEdit1;  // warning period of renewals due, in days
    QSpinBox* SpinEdit2;  // warning period of fees due, in days
    QComboBox* ComboBox1;  // 金额大写: every digit, or as banks write it
    QLineEdit* Edit4;  // 收据号前缀, the register's: read-only unless an administrator
    QLineEdit* Edit3;  // the database: empty for data.vhx, or a postgresql:// URL
    QLabel* SslNote;  // shown while Edit3 names another machine without saying how to encrypt
    QCheckBox* CheckBox1;  // this PC makes the daily copy of the server's register; only on a server
    QPushButton* BitBtn1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click();
    void Edit3Change();

    TaxiSettings& m_settings;
    TData1& m_data;
    Dataset& m_vehicles;
    // The register's prefix as shown; none when it could not be read, and then none is written.
    std::optional<QString> m_shownPrefix;
};
