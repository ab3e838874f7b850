// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <vector>

// Renewals due, for every taxi in service: 年审, 营审, 投保 and 二级维护 from the dates of 车辆, and
// the latest 止计日 of each fee kind (a voided payment paid for nothing), that fall on or before
// the end of their warning period.
namespace Renewals {

struct Item {
    QString plate;
    QString ownNumber;
    QString owner;
    QString phone;
    QString what;  // 年审, 营审, 投保, 二级维护 or a fee kind
    QDate date;

    // Days from `today` to the date; negative when past.
    int daysLeft(const QDate& today) const { return int(today.daysTo(date)); }
};

// How far ahead a renewal is shown: the dates of 车辆 within `dateDays`, fees within their own,
// shorter lead time (a fee is paid for a month or so at a time).
struct Warning {
    int dateDays = 30;
    int feeDays = 7;
    int longest() const { return std::max(dateDays, feeDays); }
};

// A span of time as months and days, so that "1年" from 29 February ends on 28 February.
struct Period {
    int months = 0;
    int days = 0;
    QDate after(const QDate& date) const { return date.addMonths(months).addDays(days); }
    bool operator==(const Period&) const = default;
};

// How long an insurance runs, read from what the clerk typed in 投保时长: "1年", "12个月",
// "365天", "一年", "半年", "一年半", "1.5年"; a bare number is years up to 5, months up to 36 and
// days beyond. One year when the text says nothing readable or something beyond ten years.
Period insurancePeriod(const QString& text);

// The date a renewal falls due: the stored 下次… date when there is one and it is later than the
// date derived from the last inspection, otherwise the derived one (invalid when neither is).
QDate dueDate(const QDate& stored, const QDate& derived);

// A taxi's four dates due (年审, 营审, 投保, 二级维护), from the fields of its row as `field` gives
// them by name: each with the field of the last date it follows from.
struct VehicleDue {
    QString lastField;
    QString what;
    QDate date; // invalid when neither a last nor a stored next date is known
};
std::vector<VehicleDue> vehicleDue(const std::function<QVariant(const QString& field)>& field);

// The due items sorted by date, then plate. One statement on the vehicles (the derived dates are
// worked out from the row), one on the fees; the fees are read through the index on
// (费别, 车号, 止计日), one lookup per taxi and kind.
std::vector<Item> due(const QSqlDatabase& db, const QDate& today, const Warning& warning, const QStringList& feeKinds);

// What a taxi's mark shows: overdue wins over due; the tooltip lists every item of the taxi.
struct Mark {
    bool overdue = false;
    QString tooltip;
};
QHash<QString, Mark> marksByPlate(const std::vector<Item>& items, const QDate& today);

// "已过期N天", "今天到期" or "还有N天".
QString daysText(int daysLeft);

// The status-bar summary: "到期提醒：N 项已过期，M 项30天内到期", counting items as 到期提醒 lists
// them (a taxi due for two things is two), so the two say the same.
QString summary(const std::vector<Item>& items, const QDate& today, int warningDays);

} // namespace Renewals
