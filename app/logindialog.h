// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// The login at start-up. Without accounts: one password for the whole program, one attempt.
// With accounts: 操作员 and 密码, tried again after a wait that grows with each miss.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    // `storedPassword` in its stored form (digest, or plain text of an earlier installation).
    explicit TPasswordDlg(const QString& storedPassword, QWidget* parent = nullptr);

    // What the store says of a login and its password.
    enum class Verdict { Ok, Wrong, Disabled };
    using Check = std::function<Verdict(const QString& login, const QString& password)>;
    explicit TPasswordDlg(Check check, QWidget* parent = nullptr);

    // The wait before the next try after `misses` wrong passwords in a row: 1 s, 2 s, 4 s … 30 s.
    static int waitAfterMisses(int misses);
    // The login as typed, once accepted (with accounts).
    QString login() const;

    QLineEdit* Clerk = nullptr;  // 操作员, with accounts only
    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QLabel* WaitLabel = nullptr;  // with accounts only

private:
    void build(bool accounts);
    void OKBtnClick();
    void clerkLogin();
    void tick();

    QString m_storedPassword;
    Check m_check;
    int m_misses = 0;
    int m_secondsLeft = 0;
    QTimer* m_wait = nullptr;
};
