-- SPDX-License-Identifier: GPL-2.0-or-later
-- Layout of data.vhx. Text compares without letter case (NOCASE), dates are ISO text
-- (YYYY-MM-DD), yes/no is 0/1, amounts are REAL. Tables have no declared key: rows are
-- told apart by SQLite's rowid, and 车号 links a vehicle to its detail rows.

CREATE TABLE 车辆 (
    车号       TEXT COLLATE NOCASE,
    自编号     TEXT COLLATE NOCASE,
    营运证号   TEXT COLLATE NOCASE,
    附加费号   TEXT COLLATE NOCASE,
    品牌       TEXT COLLATE NOCASE,
    发动机号   TEXT COLLATE NOCASE,
    底盘号     TEXT COLLATE NOCASE,
    入户日期   DATE,
    颜色       TEXT COLLATE NOCASE,
    车主姓名   TEXT COLLATE NOCASE,
    车主性别   TEXT COLLATE NOCASE,
    车主照片   TEXT,
    电话       TEXT COLLATE NOCASE,
    手机       TEXT COLLATE NOCASE,
    营审日期   DATE,
    下次营审   DATE,
    年审日期   DATE,
    下次年审   DATE,
    投保日     DATE,
    投保时长   TEXT COLLATE NOCASE,
    下次投保   DATE,
    二维日期   DATE,
    下次二维   DATE,
    安全情况   LONGTEXT,
    违章记录   LONGTEXT,
    备注       LONGTEXT,
    报停       BOOLEAN NOT NULL DEFAULT 0,
    身份证号   TEXT COLLATE NOCASE,
    住址       TEXT COLLATE NOCASE,
    计价器号   TEXT COLLATE NOCASE
);
CREATE INDEX 车辆_车号 ON 车辆 (车号);
-- The level-2 maintenance query: taxis whose last maintenance lies before a date, read from the
-- index alone.
CREATE INDEX 车辆_二维日期_车号 ON 车辆 (二维日期, 车号);

CREATE TABLE 驾驶员 (
    车号           TEXT COLLATE NOCASE,
    驾驶员         TEXT COLLATE NOCASE,
    性别           TEXT COLLATE NOCASE,
    驾证初领日期   DATE,
    住址           TEXT COLLATE NOCASE,
    身份证号       TEXT COLLATE NOCASE,
    准驾车型       TEXT COLLATE NOCASE,
    档案号         TEXT COLLATE NOCASE,
    上岗证号       TEXT COLLATE NOCASE,
    上岗证类型     TEXT COLLATE NOCASE,
    从业           TEXT COLLATE NOCASE,
    从业资格证号   TEXT COLLATE NOCASE,
    从业资格证类型 TEXT COLLATE NOCASE
);
CREATE INDEX 驾驶员_车号 ON 驾驶员 (车号);

CREATE TABLE 买费 (
    车号     TEXT COLLATE NOCASE,
    起计日   DATE,
    止计日   DATE,
    金额     REAL,
    费别     TEXT COLLATE NOCASE,
    缴费日期 DATE
);
CREATE INDEX 买费_车号 ON 买费 (车号);
-- The statistics of a period: its rows are found by date, and its sums (of one fee kind or of
-- all) read from the index alone.
CREATE INDEX 买费_缴费日期_费别_金额 ON 买费 (缴费日期, 费别, 金额);
-- The expiry query groups one fee kind's payments by plate and takes the latest 止计日.
CREATE INDEX 买费_费别_车号_止计日 ON 买费 (费别, 车号, 止计日);

CREATE TABLE 车票 (
    车号     TEXT COLLATE NOCASE,
    购买日期 DATE,
    面额     REAL,
    始号     TEXT COLLATE NOCASE,
    末号     TEXT COLLATE NOCASE
);
CREATE INDEX 车票_车号 ON 车票 (车号);
CREATE INDEX 车票_面额_始号 ON 车票 (面额, 始号);

CREATE TABLE 历任车主 (
    车号     TEXT COLLATE NOCASE,
    车主姓名 TEXT COLLATE NOCASE,
    性别     TEXT COLLATE NOCASE,
    起日     DATE,
    止日     DATE,
    身份证号 TEXT COLLATE NOCASE,
    电话     TEXT COLLATE NOCASE,
    手机     TEXT COLLATE NOCASE,
    住址     TEXT COLLATE NOCASE
);
CREATE INDEX 历任车主_车号 ON 历任车主 (车号);

CREATE TABLE 收入 (
    日期     DATE,
    收入金额 REAL,
    项目     TEXT COLLATE NOCASE,
    经手人   TEXT COLLATE NOCASE,
    备注     TEXT COLLATE NOCASE
);
CREATE INDEX 收入_日期 ON 收入 (日期);

CREATE TABLE 支出 (
    日期     DATE,
    支出金额 REAL,
    项目     TEXT COLLATE NOCASE,
    经手人   TEXT COLLATE NOCASE,
    备注     TEXT COLLATE NOCASE
);
CREATE INDEX 支出_日期 ON 支出 (日期);

CREATE TABLE 出勤 (
    日期     DATE,
    姓名     TEXT COLLATE NOCASE,
    时数     REAL,
    出勤记录 TEXT COLLATE NOCASE,
    备注     TEXT COLLATE NOCASE
);
CREATE INDEX 出勤_姓名 ON 出勤 (姓名);

CREATE TABLE 财产 (
    名称     TEXT COLLATE NOCASE,
    规格     TEXT COLLATE NOCASE,
    数量     REAL,
    价值     REAL,
    购置日期 DATE,
    保管人   TEXT COLLATE NOCASE,
    备注     TEXT COLLATE NOCASE
);

CREATE TABLE 职工 (
    工号     TEXT COLLATE NOCASE,
    姓名     TEXT COLLATE NOCASE,
    性别     TEXT COLLATE NOCASE,
    出生日期 DATE,
    职务     TEXT COLLATE NOCASE,
    电话     TEXT COLLATE NOCASE,
    住址     TEXT COLLATE NOCASE,
    入职日期 DATE
);

-- Clerks by name. The register has accounts once this table holds a row; without one the program
-- asks for its one password, as before. 密码 is an Argon2id digest in data.vhx and stays empty on a
-- database server, where each clerk is a login of the server itself. A file older than this
-- table is opened as a register without accounts.
CREATE TABLE 操作员 (
    登录名 TEXT COLLATE NOCASE,
    姓名   TEXT COLLATE NOCASE,
    角色   TEXT COLLATE NOCASE,
    密码   TEXT,
    停用   BOOLEAN NOT NULL DEFAULT 0
);
CREATE UNIQUE INDEX 操作员_登录名 ON 操作员 (登录名);

-- Who changed what: one row per insert, update or delete of the register's tables, written by
-- the register's own triggers (data/trail.cpp) inside the writing transaction. 时间 is local
-- time as text (YYYY-MM-DD HH:MM:SS), 旧值 and 新值 list "字段=值" separated by "; " (an update
-- lists only the fields it changed).
CREATE TABLE 操作记录 (
    时间     TEXT,
    操作员   TEXT COLLATE NOCASE,
    电脑     TEXT COLLATE NOCASE,
    表名     TEXT,
    动作     TEXT,
    行号     INTEGER,
    车号     TEXT COLLATE NOCASE,
    旧值     LONGTEXT,
    新值     LONGTEXT
);
CREATE INDEX 操作记录_时间 ON 操作记录 (时间);

-- Who took each payment and on which computer, by the payment's row key in 买费; written by a
-- trigger on 买费.
CREATE TABLE 缴费经手 (
    行号     INTEGER,
    经手人   TEXT COLLATE NOCASE,
    电脑     TEXT COLLATE NOCASE,
    时间     TEXT
);
CREATE UNIQUE INDEX 缴费经手_行号 ON 缴费经手 (行号);

-- Receipt numbers: one row per numbered payment, by the payment's row key in 买费, written by a
-- trigger on 买费 inside the payment's transaction from the counter below. 收据号 is the number as
-- printed (prefix, year, serial: 2027-000123). Payments booked before numbers have no row.
CREATE TABLE 收据 (
    行号   INTEGER,
    收据号 TEXT COLLATE NOCASE,
    年     INTEGER,
    序号   INTEGER
);
CREATE UNIQUE INDEX 收据_行号 ON 收据 (行号);
CREATE UNIQUE INDEX 收据_年_序号 ON 收据 (年, 序号);

-- Voided (作废) receipts, by the payment's row key: the payment and its number stay; every sum
-- leaves them out. A table of their own stays small, so the sums' check costs next to nothing.
CREATE TABLE 收据作废 (
    行号     INTEGER,
    作废原因 TEXT COLLATE NOCASE,
    作废人   TEXT COLLATE NOCASE,
    作废时间 TEXT
);
CREATE UNIQUE INDEX 收据作废_行号 ON 收据作废 (行号);

-- The last serial given in each year: a number is never given twice, even when its payment is
-- deleted afterwards.
CREATE TABLE 收据计数 (
    年   INTEGER,
    序号 INTEGER
);
CREATE UNIQUE INDEX 收据计数_年 ON 收据计数 (年);

-- The register's prefix of new receipt numbers (at most one row; none: no prefix).
CREATE TABLE 收据前缀 (
    前缀 TEXT
);

-- Closed days (关账): the payments dated on such a day can no longer be added, changed, deleted
-- or voided, which the register's own triggers enforce. Reopening deletes the row; both are
-- recorded in 操作记录.
CREATE TABLE 关账 (
    日期 DATE
);
CREATE UNIQUE INDEX 关账_日期 ON 关账 (日期);
