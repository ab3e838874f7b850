// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>
#include <functional>

class QFileDialog;
class QLabel;
class QListWidget;
class QPushButton;
class TData1;

// "从EXCEL导入": replaces the whole vehicle register with the rows of a spreadsheet, its columns
// taken in the order of the vehicle fields listed on the left.
class TFimport : public QDialog {
    Q_OBJECT
public:
    explicit TFimport(TData1& data, QWidget* parent = nullptr);

    // Run at every close, after the vehicle dataset has been read again: the main window
    // rebuilds its vehicle list here.
    std::function<void()> onVehiclesReloaded;

    QListWidget* ListBox1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* Label1;
    QLabel* Label2;
    QFileDialog* OpenDialog1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void BitBtn1Click();
    void OpenDialog1CanClose();
    void BitBtn2Click();
    void FormClose();
    void importFile();

    TData1& m_data;
    QString m_path;
};
