// SPDX-License-Identifier: GPL-2.0-or-later
#include "dayclosedpanel.h"

#include "closeddays.h"
#include "dailyclosewindow.h"
#include "data1.h"
#include "guardedapplication.h"

#include <exception>

// Shows a label while today is closed and hides it otherwise, with refresh() as the one place that
// decides. The window's closedDaysChanged signal leads there, and so does a minute timer once the
// date differs from m_shownFor, which is null until the first refresh.
DayClosedPanel::DayClosedPanel(TData1& data, TDailyClose* dailyClose, QWidget* parent) : QLabel(parent), m_data(data)
{
    setObjectName(QStringLiteral("DayClosedPanel"));
    setText(QStringLiteral("今日已关账"));
    setAccessibleName(text());
    setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    connect(dailyClose, &TDailyClose::closedDaysChanged, this, &DayClosedPanel::refresh);
    m_dayWatch.setInterval(60'000);
    connectGuarded(&m_dayWatch, &QTimer::timeout, this, [this] {
        if (QDate::currentDate() != m_shownFor)
            refresh();
    });
    m_dayWatch.start();
}

void DayClosedPanel::refresh()
{
    // Set before the read, so a failed read is not repeated every minute; the panel stays hidden
    // until the next signal, call or date change.
    m_shownFor = QDate::currentDate();
    bool closed = false;
    try {
        closed = ClosedDays::isClosed(m_data.ADOConnection1, m_shownFor);
    } catch (const std::exception&) {
        // A status panel shows no error box (a lost link says so where the clerk works).
    }
    setVisible(closed);
}
