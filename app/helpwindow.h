// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDialog>
#include <QTextDocument>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

// The user manual: Readme.txt of the working folder, else the one beside the program, read
// afresh at every showing. Ctrl+F opens a find box under it: Enter or F3 finds the next match,
// Shift+F3 the one before, each selected and scrolled into view; Esc in the box closes it.
class Thelp : public QDialog {
    Q_OBJECT
public:
    explicit Thelp(QWidget* parent = nullptr);

    QTextEdit* RichEdit1;
    QWidget* FindBar;
    QLineEdit* FindEdit;
    QPushButton* FindNextButton;
    QPushButton* FindPreviousButton;
    QLabel* FindStatus;  // "找不到" when the text is nowhere in the manual

    // Shows the find box with its text selected, ready to type over.
    void openFind();
    // Selects the next (or, going back, the previous) match of the find box's text after (before)
    // the selection, going round the manual's end; false when there is none.
    bool findNext(QTextDocument::FindFlags direction = {});

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadManual();
    void buildFindBar();
};
