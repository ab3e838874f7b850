// SPDX-License-Identifier: GPL-2.0-or-later
#include "oldinstallation.h"

#include "sql.h"

#include <QFile>
#include <QUuid>

namespace {

// Builds a data file in the old table layout and holds the values a test compares with afterwards.
// The constructor runs these statements in order, tables before the rows that go into them, then
// adds two vehicles: a full one from firstVehicle() and one with little more than a plate.
// Statements go through db(), which opens one connection on first use and finds it again by name.
// rowsOf() states the row counts by hand, so a row added or removed here or in the constructor
// must be counted there too.
const char* const kLayout[] = {
    "create table 车辆 (报停 BOOLEAN, 车号 TEXT, 自编号 TEXT, 营运证号 TEXT, 附加费号 TEXT, 品牌 TEXT, 发动机号 TEXT,"
    " 底盘号 TEXT, 入户日期 DATE, 颜色 TEXT, 车主姓名 TEXT, 车主性别 TEXT, 车主照片 TEXT, 电话 TEXT, 手机 TEXT,"
    " 营审日期 DATE, 下次营审 DATE, 年审日期 DATE, 下次年审 DATE, 投保日 DATE, 投保时长 TEXT, 下次投保 DATE,"
    " 二维日期 DATE, 下次二维 DATE, 安全情况 LONGTEXT, 违章记录 LONGTEXT, 备注 LONGTEXT)",
    "create table 驾驶员 (车号 TEXT, 驾驶员 TEXT, 性别 TEXT, 驾证初领日期 DATE, 住址 TEXT, 身份证号 TEXT,"
    " 准驾车型 TEXT, 档案号 TEXT, 上岗证号 TEXT, 上岗证类型 TEXT)",
    "create table 买费 (车号 TEXT, 起计日 DATE, 止计日 DATE, 金额 REAL, 费别 TEXT)",
    "create table 车票 (票车号 TEXT, 日期 DATE, 票面 REAL, 起号 TEXT, 止号 TEXT)",
    "create table 财产 (名称 TEXT, 规格 TEXT, 数量 REAL, 价值 REAL, 购置日期 DATE, 保管人 TEXT, 备注 TEXT)",
    "create table 出勤 (日期 DATE, 姓名 TEXT, 时数 REAL, 出勤记录 TEXT, 备注 TEXT)",
    "create table 收入 (日期 DATE, 收入金额 REAL, 项目 TEXT, 经手人 TEXT, 备注 TEXT)",
    "create table 支出 (日期 DATE, 支出金额 REAL, 项目 TEXT, 经手人 TEXT, 备注 TEXT)",
    "create table 职工 (工号 TEXT, 姓名 TEXT, 性别 TEXT, 出生日期 DATE, 职务 TEXT)",
    "insert into 驾驶员 values ('鲁A80001', '王强', '男', '1990-05-06', '历下区', '370102198001010011', 'A1',"
    " 'DA001', 'SG001', '出租')",
    "insert into 买费 values ('鲁A80001', '2005-01-01', '2005-01-31', 350, '规费')",
    "insert into 买费 values ('鲁A80001', '2005-02-01', '2005-02-28', 200, '管理费')",
    "insert into 买费 values ('鲁A80002', '2005-01-01', '2005-12-31', 1200.5, '保险费')",
    "insert into 车票 values ('鲁A80001', '2005-03-01', 10, '000101', '000200')",
    "insert into 财产 values ('电脑', '标准', 1, 5000, '2004-06-01', '李娜', null)",
    "insert into 出勤 values ('2005-03-02', '李娜', 2, '加班', null)",
    "insert into 收入 values ('2005-03-03', 8800, '管理费收入', '李娜', null)",
    "insert into 支出 values ('2005-03-04', 1200, '办公用品', '李娜', null)",
    "insert into 职工 values ('101', '李娜', '女', '1975-08-09', '会计')",
};

} // namespace

OldInstallation::OldInstallation()
    : m_connection(QStringLiteral("oldinstallation-") + QUuid::createUuid().toString(QUuid::Id128))
{
    // SQLite takes a file of zero length as an empty database, so this gives db() an existing file
    // to open.
    QFile file(dataFile());
    file.open(QIODevice::WriteOnly);
    file.close();
    // The inserts name no columns and so depend on the order in the create table statements: the
    // 驾驶员 row has ten values for its ten columns.
    for (const char* statement : kLayout)
        exec(QString::fromUtf8(statement));
    const QVariantMap vehicle = firstVehicle();
    QStringList marks(vehicle.size(), QStringLiteral("?"));
    // keys() and values() both run in key order, so the n-th value belongs to the n-th column
    // whatever the order in the table. The 27 fields give 27 placeholders.
    exec(QStringLiteral("insert into 车辆 (%1) values (%2)").arg(vehicle.keys().join(','), marks.join(',')),
         vehicle.values());
    // A vehicle with nearly everything missing: the 25 columns not named here are null.
    exec(QStringLiteral("insert into 车辆 (车号, 报停) values ('鲁A80002', 0)"));
}

OldInstallation::~OldInstallation()
{
    // The connection has to be closed before m_dir, destroyed after this body, deletes the folder
    // with the file in it.
    if (QSqlDatabase::contains(m_connection)) {
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

QSqlDatabase OldInstallation::db() const
{
    if (QSqlDatabase::contains(m_connection))
        return QSqlDatabase::database(m_connection);
    return Sql::openExisting(dataFile(), m_connection);
}

void OldInstallation::exec(const QString& statement, const QVariantList& params)
{
    Sql::exec(db(), statement, params);
}

QByteArray OldInstallation::dataBytes() const
{
    QFile file(dataFile());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Several values would show a copy that trims or rewrites text: the photo path has a space before
// its extension, 备注 starts and ends with spaces, and 安全情况 is RTF with CR LF line ends and its
// Chinese as code page 936 escapes.
QVariantMap OldInstallation::firstVehicle()
{
    return {
        {"车号", "鲁A80001"}, {"自编号", "0001"}, {"营运证号", "济交运001"}, {"附加费号", "附001"},
        {"品牌", "桑塔纳"}, {"发动机号", "E001"}, {"底盘号", "LSV001"}, {"入户日期", "2001-02-03"},
        {"颜色", "红"}, {"车主姓名", "张三"}, {"车主性别", "男"},
        {"车主照片", "C:\\taxi\\照片\\张三 .jpg"}, {"电话", "0531-1234567"}, {"手机", "13900000001"},
        {"营审日期", "2004-04-01"}, {"下次营审", "2005-04-01"}, {"年审日期", "2004-05-01"},
        {"下次年审", "2005-05-01"}, {"投保日", "2004-06-01"}, {"投保时长", "1年"}, {"下次投保", "2005-06-01"},
        {"二维日期", "2004-07-01"}, {"下次二维", "2005-01-01"},
        {"安全情况", "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}\r\n"
                     "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs18 \\'b0\\'b2\\'c8\\'ab  \\par\r\n}\r\n"},
        {"违章记录", "{\\rtf1 闯红灯 }"}, {"备注", "  前后有空格  "}, {"报停", 1}};
}

// A table not listed here counts as 0 rows, because value() then gives an invalid QVariant.
int OldInstallation::rowsOf(const QString& table)
{
    static const QVariantMap rows{{"车辆", 2}, {"驾驶员", 1}, {"买费", 3}, {"车票", 1}, {"财产", 1},
                                  {"出勤", 1}, {"收入", 1}, {"支出", 1}, {"职工", 1}};
    return rows.value(table).toInt();
}
