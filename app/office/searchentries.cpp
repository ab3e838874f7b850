// SPDX-License-Identifier: GPL-2.0-or-later
#include "searchentries.h"

#include "data1.h"
#include "sql.h"

#include <QSqlQuery>

namespace SearchEntries {

// Builds a hash keyed by plate in two passes. The first walks the vehicles in memory and makes an
// entry with the own number, the owner and a clue for each further owner text that is not blank.
// The second runs one query over the drivers and adds their names and ID cards as clues to the
// entries already there, so it has to come after the first; a driver whose plate has no entry is
// skipped.
QHash<QString, VehicleSearchBox::Entry> read(const TData1& data)
{
    using Clue = VehicleSearchBox::Entry::Clue;
    const Dataset& vehicles = *data.ADODataSet1;
    const int plate = vehicles.fieldIndex(QStringLiteral("车号"));
    const int ownNumber = vehicles.fieldIndex(QStringLiteral("自编号"));
    const int owner = vehicles.fieldIndex(QStringLiteral("车主姓名"));
    // The owner's further texts, each with what a result calls it.
    const struct {
        int field;
        QString said;
    } further[] = {{vehicles.fieldIndex(QStringLiteral("身份证号")), QStringLiteral("身份证 ")},
                   {vehicles.fieldIndex(QStringLiteral("手机")), QStringLiteral("手机 ")},
                   {vehicles.fieldIndex(QStringLiteral("电话")), QStringLiteral("电话 ")},
                   {vehicles.fieldIndex(QStringLiteral("营运证号")), QStringLiteral("营运证 ")}};
    QHash<QString, VehicleSearchBox::Entry> entries;
    entries.reserve(vehicles.recordCount());
    for (int row = 0; row < vehicles.recordCount(); ++row) {
        VehicleSearchBox::Entry entry{vehicles.value(row, ownNumber).toString(), vehicles.value(row, owner).toString(), {}};
        for (const auto& f : further) {
            // A negative index, for a field the dataset lacks, gives an empty text, so that clue
            // is left out like one whose value is blank.
            const QString text = f.field >= 0 ? vehicles.value(row, f.field).toString().trimmed() : QString();
            if (!text.isEmpty())
                entry.clues.push_back({f.said + text, text});
        }
        entries.insert(vehicles.value(row, plate).toString(), entry);
    }

    QSqlQuery drivers = Sql::exec(data.ADOConnection1, QStringLiteral("select 车号, 驾驶员, 身份证号 from 驾驶员"));
    while (drivers.next()) {
        const auto entry = entries.find(drivers.value(0).toString());
        if (entry == entries.end())
            continue;
        const QString name = drivers.value(1).toString().trimmed();
        const QString card = drivers.value(2).toString().trimmed();
        const QString driver = QStringLiteral("司机 ") + name;
        // The last value marks the clue as a name, which makes it findable by pinyin as well.
        if (!name.isEmpty())
            entry->clues.push_back({driver, name, true});
        // The card is a clue of its own, so a result can say which of the two matched. `driver`
        // already ends in a space: without a name the clue reads "司机 身份证 …", with one "司机 张伟 身份证
        // …".
        if (!card.isEmpty())
            entry->clues.push_back({(name.isEmpty() ? driver : driver + u' ') + QStringLiteral("身份证 ") + card, card});
    }
    return entries;
}

} // namespace SearchEntries
