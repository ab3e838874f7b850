// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// Edits one of the list files beside the program (models, fee kinds, ticket face values),
// one entry per line.
class Talist : public QDialog {
    Q_OBJECT
public:
    explicit Talist(QWidget* parent = nullptr);

    // Titles that the menu uses; the title also decides which file "保 存" writes.
    static inline const QString modelsTitle = QStringLiteral("车型列表");
    static inline const QString feeKindsTitle = QStringLiteral("买费类别");
    static inline const QString ticketValuesTitle = QStringLiteral("车票面额列表");
    static QString fileForTitle(const QString& title);

    // Shows the editor modally on the list named by `title`; a file that cannot be read is an
    // error and the editor does not open.
    void editList(const QString& title);

    QLabel* Label1;  // title line
    QPushButton* BitBtn1;  // 保 存
    QPushButton* BitBtn2;  // 关 闭
    QPlainTextEdit* Memo1;

private:
    void BitBtn1Click();
};
