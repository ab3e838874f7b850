#pragma once

#include <QDialog>

class QTextEdit;

// The user manual: Readme.txt of the working folder, else the one beside the program, read
// afresh at every showing.
class Thelp : public QDialog {
    Q_OBJECT
public:
    explicit Thelp(QWidget* parent = nullptr);

    QTextEdit* RichEdit1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadManual();
};
