// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QLabel>
#include <QTimer>

class TData1;
class TDailyClose;

// The main window's status-bar panel "今日已关账", shown while today is closed: read when the
// main window first asks (after the login, once the panel is in the status bar), after each 关账
// and 反关账 in 日结, and again once a new day has begun.
class DayClosedPanel : public QLabel {
public:
    DayClosedPanel(TData1& data, TDailyClose* dailyClose, QWidget* parent = nullptr);

    // Reads whether today is closed; a register that cannot tell leaves the panel hidden.
    void refresh();

private:
    TData1& m_data;
    QDate m_shownFor;    // the day the panel speaks of
    QTimer m_dayWatch;   // notices the date change, also after the computer slept through it
};
