#pragma once

#include <QDialog>

class Dataset;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct TaxiSettings;

// Plate prefix, company name and vehicle order. Prefix and company change at once for this run;
// the caption keeps the old company name until the next start.
class TForm2 : public QDialog {
    Q_OBJECT
public:
    TForm2(TaxiSettings& settings, Dataset& vehicles, QWidget* parent = nullptr);

    QLineEdit* Edit1;  // plate prefix
    QLineEdit* Edit2;  // company name
    QRadioButton* RadioButton1;  // by own number
    QRadioButton* RadioButton2;  // by plate
    QSpinBox* SpinEdit1;  // warning period of renewals due, in days
    QSpinBox* SpinEdit2;  // warning period of fees due, in days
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
    Dataset& m_vehicles;
};
