#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// The login at start-up: one password for the whole program, one attempt.
class TPasswordDlg : public QDialog {
    Q_OBJECT
public:
    // `storedPassword` in its stored form (digest, or plain text of an earlier installation).
    explicit TPasswordDlg(const QString& storedPassword, QWidget* parent = nullptr);

    QLineEdit* Password;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

private:
    void OKBtnClick();

    QString m_storedPassword;
};
