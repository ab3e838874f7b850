// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QWidget>
#include <chrono>

class QLineEdit;
class QPushButton;
class QProgressDialog;

// The upgrader's one window: the old and the new installation's folder, each with a button that
// chooses it, and a button that imports.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // How long an import may run before it is stopped and undone.
    std::chrono::milliseconds timeLimit;

private:
    void Button1Click();
    void chooseFolder(QLineEdit* edit, const QString& title);
    void showTable(QProgressDialog& progress, const QString& table, qint64 rows);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button1;
};
