#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Stores a new login password, in force from the next start. No old password is asked for.
class TchangPW : public QDialog {
    Q_OBJECT
public:
    explicit TchangPW(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* BitBtn1;  // 确  定
    QPushButton* BitBtn2;  // 取 消

private:
    void BitBtn1Click();
};
