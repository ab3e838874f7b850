#pragma once

#include <QWidget>

class QLineEdit;
class QPushButton;
class QProgressDialog;

// The upgrader's one window: the old and the new installation's folder and a button that imports.
class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

private:
    void Button1Click();
    void showTable(QProgressDialog& progress, const QString& table, qint64 rows);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button1;
};
