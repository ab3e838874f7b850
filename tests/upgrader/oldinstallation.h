// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <QVariantMap>

// An earlier installation's folder with its data.vhx in the old layout: 车辆 with the 27 fields of
// the earlier version (in an order of its own), 驾驶员 with 10, 买费 with 5, 车票 under other column
// names, 职工 with a leading part of the new columns, and no 历任车主. Rows: 2 vehicles, 1 driver,
// 3 fees, and one row in each of the other tables.
class OldInstallation {
public:
    OldInstallation();
    ~OldInstallation();

    QString path() const { return m_dir.path(); }
    QString dataFile() const { return m_dir.filePath(QStringLiteral("data.vhx")); }
    void exec(const QString& statement, const QVariantList& params = {});
    QByteArray dataBytes() const;

    // The first vehicle as written, field by field: what the new file must hold after the import.
    static QVariantMap firstVehicle();
    static int rowsOf(const QString& table);

private:
    QSqlDatabase db() const;
    QTemporaryDir m_dir;
    QString m_connection;
};
