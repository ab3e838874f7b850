#pragma once

#include <QDate>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

// Renewals due: the four dates of 车辆 (下次年审, 下次营审, 下次投保, 下次二维) and the latest
// 止计日 of each fee kind, for every taxi in service, that fall on or before the end of the
// warning period.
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

// The due items sorted by date, then plate. One statement on the vehicles, one on the fees; the
// fees are read through the index on (费别, 车号, 止计日), one lookup per taxi and kind.
std::vector<Item> due(const QSqlDatabase& db, const QDate& today, int warningDays, const QStringList& feeKinds);

// What a taxi's mark shows: overdue wins over due; the tooltip lists every item of the taxi.
struct Mark {
    bool overdue = false;
    QString tooltip;
};
QHash<QString, Mark> marksByPlate(const std::vector<Item>& items, const QDate& today);

// "已过期N天", "今天到期" or "还有N天".
QString daysText(int daysLeft);

// The status-bar summary: "到期提醒：N 辆已过期，M 辆30天内到期" (taxis, not items).
QString summary(const QHash<QString, Mark>& marks, int warningDays);

} // namespace Renewals
