// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "dataset.h"

#include <QMap>
#include <QToolButton>
#include <QWidget>

// The row of buttons that moves and edits a dataset. Each button carries its hint as tooltip; its
// accessible name says what it acts on and what it does ("驾驶员：增加") once the navigator has a
// subject, and is the hint before.
class Navigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh };

    explicit Navigator(QWidget* parent = nullptr);
    void setDataSource(DataSource* source);
    void setVisibleButtons(const QList<Button>& buttons);
    // Hints in button order (First … Refresh), as the navigators of the windows list them.
    void setHints(const QStringList& hints);
    // What the rows are ("驾驶员"), for the buttons' names.
    void setSubject(const QString& subject);
    QToolButton* button(Button b) const { return m_buttons.value(b); }

    // Runs a button's action (what a click does).
    void press(Button b);

signals:
    // After a button's action has run without being stopped.
    void clicked(Navigator::Button button);

private:
    void updateButtons();

    void nameButtons();

    DataSource* m_source = nullptr;
    QString m_subject;
    QMap<Button, QToolButton*> m_buttons;
    QMap<Button, QString> m_hints;
};

// For a window that closes: each dataset leaves its record as a move would (a changed row stored,
// an untouched edit dropped). False, with the error shown, when a row could not be left: the
// window then stays open on it.
bool leaveRecordsForClosing(std::initializer_list<Dataset*> datasets);
