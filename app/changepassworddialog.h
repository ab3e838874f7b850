// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TData1;

// Without accounts: stores a new login password, in force from the next start; no old password
// is asked for. With accounts: changes the clerk's own password in the register, after the
// current one.
class TchangPW : public QDialog {
    Q_OBJECT
public:
    explicit TchangPW(QWidget* parent = nullptr);
    // The register whose accounts this dialog serves.
    void setData(TData1* data) { m_data = data; }

    QLineEdit* Edit0;  // the current password, with accounts only
    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;  // 确  定
    QPushButton* BitBtn2;  // 取 消

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click();
    bool accountsOn() const;
    void changeOwnPassword();

    TData1* m_data = nullptr;
    QLabel* m_currentLabel;
};
