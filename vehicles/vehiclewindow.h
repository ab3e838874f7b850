// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>
#include <QVector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class DataGrid;
class DbComboBox;
class DbLineEdit;
class Navigator;
class PlatePrefixGuard;
class TData1;
class TForm1;
class TForm5;
class TForm8;
class Tcp;

// The vehicle window: one vehicle of the register at a time (always the current row of the
// vehicle dataset), its drivers, and the doors to its side records and printouts.
class Tcar : public QDialog {
    Q_OBJECT
public:
    explicit Tcar(TData1& data, QWidget* parent = nullptr);

    // The side-record windows the picture buttons open; created once by the program.
    void setSideWindows(TForm1* safety, TForm5* photo, Tcp* tickets, TForm8* owners);

    // Shows or hides "该车已报停" after the laid-up flag of the current vehicle.
    void UpdateLaidUpLabel();

    void BitBtn1Click();     // 查找
    void SaveClick();        // 保存
    void LayUpClick();       // 报停/恢复
    void CheckBox1Click();   // 按自编号查找

signals:
    // The window has closed: the main window rebuilds its vehicle list.
    void closed();
    void feeRecordsRequested();
    // F2: a payment for the vehicle shown.
    void feePaymentRequested(const QString& plate);
    void printArchiveRequested();
    void printDriversRequested();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    void done(int result) override;

private:
    QString prefix() const;
    void createTopBar(class QVBoxLayout* layout);
    QWidget* createFields();
    QWidget* withDueDate(QWidget* control, const QString& field, QWidget* parent);
    QWidget* createPicturePanel();
    QWidget* createDrivers();
    void afterNavigatorClick();
    void checkPlateLength();
    bool plateTooShort() const;
    // A plate typed too short is never stored: every way of storing the record stops at it.
    void refuseShortPlate();

    TData1& m_data;
    TForm1* m_safety = nullptr;
    TForm5* m_photo = nullptr;
    Tcp* m_tickets = nullptr;
    TForm8* m_owners = nullptr;

    QLabel* m_prompt;
    QCheckBox* m_byOwnNumber;
    QLineEdit* m_search;
    PlatePrefixGuard* m_searchGuard;
    QPushButton* m_save;
    Navigator* m_navigator;
    QLabel* m_laidUp;
    DbLineEdit* m_plate;
    DbComboBox* m_brand;
    QLabel* m_currentPlate;
    DataGrid* m_drivers;
    bool m_checkingPlate = false;
    bool m_plateTyped = false; // the clerk typed into the plate box during this edit
};
