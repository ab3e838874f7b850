// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "clerk.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TData1;

// 系统设置 → 操作员…: turns accounts on (the first one is the administrator admin, whose password
// is the program's present password, as stored now: a change in this run counts), lists the
// clerks, adds one, disables or enables one and resets a clerk's password.
class TClerks : public QDialog {
    Q_OBJECT
public:
    explicit TClerks(TData1& data, QWidget* parent = nullptr);

    // What the menu item does: without accounts, first offers to turn them on.
    void showClerks();

    QTableWidget* Grid;
    QPushButton* AddButton;
    QPushButton* DisableButton;
    QPushButton* ResetButton;
    QPushButton* CloseButton;

signals:
    // Accounts are on now; this session is the first administrator.
    void accountsTurnedOn(const ClerkIdentity& administrator);

private:
    bool turnOn();
    void reload();
    QString selectedLogin() const;
    void AddClick();
    void DisableClick();
    void ResetClick();

    TData1& m_data;
};

// One clerk's login, name, role and password, typed twice; for a reset only the password.
class TClerkForm : public QDialog {
    Q_OBJECT
public:
    enum class Mode { New, Reset };
    TClerkForm(Mode mode, const QString& login, QWidget* parent = nullptr);

    QLineEdit* LoginEdit;
    QLineEdit* NameEdit;
    QComboBox* RoleBox;
    QLineEdit* PasswordEdit;
    QLineEdit* AgainEdit;
    QPushButton* OKButton;

private:
    void OKClick();
};
