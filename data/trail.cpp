// SPDX-License-Identifier: GPL-2.0-or-later
#include "trail.h"

#include "closeddays.h"
#include "errors.h"
#include "schema.h"
#include "serverlayout.h"
#include "serverregisterprobe.h"
#include "sql.h"

#include <QRegularExpression>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QUuid>
#include <exception>

namespace Trail {

namespace {

const QString kTrailTable = QStringLiteral("操作记录");
const QString kHandlerTable = QStringLiteral("缴费经手");
const QString kFeeTable = QStringLiteral("买费");
const QString kReceiptTable = QStringLiteral("收据");
const QString kVoidTable = QStringLiteral("收据作废");
const QString kClosedTable = QStringLiteral("关账");
const QString kPlate = QStringLiteral("车号");
const QString kHidden = QString::fromUtf16(kHiddenColumn);

// The type decides how a value is turned into text and, on the server, how two values are
// compared.
struct Column {
    QString name;
    QString type; // as declared: TEXT, REAL, BOOLEAN, …
};

// Takes the first two words of a declaration: "车号 TEXT NOT NULL" gives 车号 and TEXT. The words must
// be one space apart, since section() counts the gap between two spaces as an empty word. The type
// is upper-cased because the builders compare it with upper-case names.
QList<Column> columnsOf(const QString& table)
{
    QList<Column> out;
    for (const QString& declared : ServerLayout::declarations(table))
        out.append({declared.section(QLatin1Char(' '), 0, 0), declared.section(QLatin1Char(' '), 1, 1).toUpper()});
    return out;
}

// A trigger that names a field its table lacks cannot work, so the builders write NULL for 车号
// where this is false.
bool hasPlate(const QList<Column>& columns)
{
    for (const Column& column : columns)
        if (column.name == kPlate)
            return true;
    return false;
}

// ---- data file ----

// A value as the record shows it: amounts without a trailing ".0", yes/no as 是/否.
QString fileValue(const QString& row, const Column& column)
{
    const QString value = row + QLatin1Char('.') + column.name;
    // SQLite may hold text or NULL in a REAL column, and printf would turn either into a number,
    // so the format is applied to real values alone: 120.0 becomes 120, 12.5 stays 12.5, NULL
    // stays NULL.
    if (column.type == QLatin1String("REAL"))
        return QStringLiteral("CASE WHEN typeof(%1) = 'real' THEN printf('%.15g', %1) ELSE %1 END").arg(value);
    // ELSE passes on whatever is neither 1 nor 0. NULL stays NULL, which wholeRow() relies on to
    // leave the field out.
    if (column.type == QLatin1String("BOOLEAN"))
        return QStringLiteral("CASE %1 WHEN 1 THEN '是' WHEN 0 THEN '否' ELSE %1 END").arg(value);
    return value;
}

// IS NOT treats NULL as a value: NULL to 5 is a change, NULL to NULL is none. COLLATE BINARY
// overrides the column's own collation, so "a1" to "A1" counts even in a column that ignores case.
QString changed(const Column& column)
{
    return QStringLiteral("OLD.%1 IS NOT NEW.%1 COLLATE BINARY").arg(column.name);
}

// "字段=值" of every field with a value, separated by "; "; NULL when none has one.
QString wholeRow(const QString& row, const QList<Column>& columns)
{
    QStringList parts;
    for (const Column& column : columns)
        if (column.name != kHidden)
            parts << QStringLiteral("coalesce('; %1=' || %2, '')").arg(column.name, fileValue(row, column));
    // Each part starts with "; ", and a NULL value makes its whole part NULL, which coalesce turns
    // into ''. With 车号 A1 and the other fields NULL the parts join to "; 车号=A1"; substr from
    // character 3 cuts the leading separator.
    return QStringLiteral("nullif(substr(%1, 3), '')").arg(parts.join(QStringLiteral(" || ")));
}

// The fields an update changed, with their values on `row`'s side.
QString changedFields(const QString& row, const QList<Column>& columns)
{
    QStringList parts;
    for (const Column& column : columns) {
        // The note goes on the NEW side alone, so an update of just this field has NULL as its old
        // value and the note as its new one.
        if (column.name == kHidden) {
            if (row == QLatin1String("NEW"))
                parts << QStringLiteral("CASE WHEN %1 THEN '; %2=（已更改）' ELSE '' END").arg(changed(column), column.name);
            continue;
        }
        // Unlike in wholeRow(), a changed field that is NULL is still listed: clearing 车号 from A1
        // gives "车号=A1" as the old side and "车号=" as the new one.
        parts << QStringLiteral("CASE WHEN %1 THEN '; %2=' || coalesce(%3, '') ELSE '' END")
                     .arg(changed(column), column.name, fileValue(row, column));
    }
    // With no parts, as on the OLD side of a table having just the hidden field, substr would lack
    // its first argument, so a plain NULL stands in.
    return parts.isEmpty() ? QStringLiteral("NULL") : QStringLiteral("nullif(substr(%1, 3), '')").arg(parts.join(QStringLiteral(" || ")));
}

// An SQL expression and not a moment: it is evaluated when the trigger or statement containing it
// runs.
const QString kFileNow = QStringLiteral("strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')");

// The action a record names: a closed day added is 关账, taken away 反关账, as the office says.
QString recordedAction(const QString& table, const QString& action)
{
    if (table == kClosedTable && action != u"修改")
        return action == u"增加" ? QStringLiteral("关账") : QStringLiteral("反关账");
    return action;
}

QString fileTrigger(const QString& table, const QString& action, const QList<Column>& columns)
{
    const QString event = action == u"增加" ? QStringLiteral("INSERT")
                        : action == u"修改" ? QStringLiteral("UPDATE")
                                                          : QStringLiteral("DELETE");
    const QString row = action == u"删除" ? QStringLiteral("OLD") : QStringLiteral("NEW");
    QString when;
    QString before = QStringLiteral("NULL");
    QString after = QStringLiteral("NULL");
    if (action == u"修改") {
        QStringList any;
        for (const Column& column : columns)
            any << changed(column);
        when = QStringLiteral(" WHEN ") + any.join(QStringLiteral(" OR "));
        before = changedFields(QStringLiteral("OLD"), columns);
        after = changedFields(QStringLiteral("NEW"), columns);
    } else if (row == QLatin1String("OLD")) {
        before = wholeRow(row, columns);
    } else {
        after = wholeRow(row, columns);
    }
    return QStringLiteral("CREATE TRIGGER %1_%2_%3 AFTER %4 ON %2%5 BEGIN "
                          "INSERT INTO %1 (时间, 操作员, 电脑, 表名, 动作, 行号, 车号, 旧值, 新值) "
                          "VALUES (%6, taxi_clerk(), taxi_computer(), '%2', '%11', %7.rowid, %8, %9, %10); END")
        .arg(kTrailTable, table, action, event, when, kFileNow, row,
             hasPlate(columns) ? row + QLatin1Char('.') + kPlate : QStringLiteral("NULL"), before, after)
        .arg(recordedAction(table, action));
}

// The payment's receipt number: the next serial of its year (the year of 缴费日期, else of today),
// inside the payment's own statement. The counter keeps the last serial, so a number whose payment
// was deleted is never given again.
QStringList fileNumberingStatements()
{
    const QString year = QStringLiteral("coalesce(CAST(strftime('%Y', NEW.缴费日期) AS INTEGER),"
                                        " CAST(strftime('%Y', 'now', 'localtime') AS INTEGER))");
    return {QStringLiteral("CREATE TRIGGER 收据_编号 AFTER INSERT ON 买费 BEGIN "
                           "INSERT OR IGNORE INTO 收据计数 (年, 序号) VALUES (@Y, 0); "
                           "UPDATE 收据计数 SET 序号 = 序号 + 1 WHERE 年 = @Y; "
                           "INSERT OR REPLACE INTO 收据 (行号, 收据号, 年, 序号) SELECT NEW.rowid, "
                           "coalesce((SELECT 前缀 FROM 收据前缀 LIMIT 1), '') || 年 || '-' || printf('%06d', 序号), 年, 序号 "
                           "FROM 收据计数 WHERE 年 = @Y; END")
                .replace(QLatin1String("@Y"), year),
            QStringLiteral("CREATE TRIGGER 收据_删除 AFTER DELETE ON 买费 BEGIN DELETE FROM 收据 WHERE 行号 = OLD.rowid;"
                           " DELETE FROM 收据作废 WHERE 行号 = OLD.rowid; END")};
}

// A closed day's payments refused whoever writes: never paused, not even for a bulk step.
QStringList fileGuardStatements()
{
    const QString refuse = QStringLiteral(" BEGIN SELECT RAISE(ABORT, '%1'); END").arg(QString::fromUtf16(ClosedDays::kRegisterRefusal));
    return {QStringLiteral("CREATE TRIGGER 关账_买费_增加 BEFORE INSERT ON 买费"
                           " WHEN EXISTS (SELECT 1 FROM 关账 WHERE 日期 = NEW.缴费日期)") + refuse,
            QStringLiteral("CREATE TRIGGER 关账_买费_修改 BEFORE UPDATE ON 买费"
                           " WHEN EXISTS (SELECT 1 FROM 关账 WHERE 日期 = OLD.缴费日期 OR 日期 = NEW.缴费日期)") + refuse,
            QStringLiteral("CREATE TRIGGER 关账_买费_删除 BEFORE DELETE ON 买费"
                           " WHEN EXISTS (SELECT 1 FROM 关账 WHERE 日期 = OLD.缴费日期)") + refuse,
            QStringLiteral("CREATE TRIGGER 关账_收据作废_增加 BEFORE INSERT ON 收据作废"
                           " WHEN EXISTS (SELECT 1 FROM 关账 k JOIN 买费 f ON f.缴费日期 = k.日期 WHERE f.rowid = NEW.行号)") + refuse,
            QStringLiteral("CREATE TRIGGER 关账_收据作废_删除 BEFORE DELETE ON 收据作废"
                           " WHEN EXISTS (SELECT 1 FROM 关账 k JOIN 买费 f ON f.缴费日期 = k.日期 WHERE f.rowid = OLD.行号)") + refuse};
}

bool hasAll(const QStringList& tables, const QStringList& wanted)
{
    for (const QString& table : wanted)
        if (!tables.contains(table))
            return false;
    return true;
}

// What records each change and numbers each payment: off during a bulk step.
QStringList fileRecordingStatementsFor(const QStringList& tables)
{
    QStringList out;
    for (const QString& table : recordedTables()) {
        if (!tables.contains(table))
            continue;
        const QList<Column> columns = columnsOf(table);
        for (const QString& action : {QStringLiteral("增加"), QStringLiteral("修改"), QStringLiteral("删除")})
            out << fileTrigger(table, action, columns);
    }
    if (tables.contains(kFeeTable)) {
        out << QStringLiteral("CREATE TRIGGER %1_记录 AFTER INSERT ON %2 BEGIN "
                              "INSERT OR REPLACE INTO %1 (行号, 经手人, 电脑, 时间) "
                              "VALUES (NEW.rowid, taxi_clerk(), taxi_computer(), %3); END")
                   .arg(kHandlerTable, kFeeTable, kFileNow);
        out << QStringLiteral("CREATE TRIGGER %1_删除 AFTER DELETE ON %2 BEGIN "
                              "DELETE FROM %1 WHERE 行号 = OLD.rowid; END")
                   .arg(kHandlerTable, kFeeTable);
    }
    if (hasAll(tables, {kFeeTable, kReceiptTable, kVoidTable, QStringLiteral("收据计数"), QStringLiteral("收据前缀")}))
        out << fileNumberingStatements();
    return out;
}

QStringList fileStatementsFor(const QStringList& tables)
{
    QStringList out = fileRecordingStatementsFor(tables);
    if (hasAll(tables, {kFeeTable, kVoidTable, kClosedTable}))
        out << fileGuardStatements();
    return out;
}

QStringList fileTables(const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select name from sqlite_master where type = 'table'"));
    while (query.next())
        out << query.value(0).toString();
    return out;
}

const QStringList kRecordingPrefixes{kTrailTable, kHandlerTable, kReceiptTable};

// The triggers a data file has now whose names start with one of `prefixes` and "_", by name,
// with their statements.
QHash<QString, QString> fileTriggers(const QSqlDatabase& db, const QStringList& prefixes)
{
    QStringList patterns;
    QVariantList params;
    for (const QString& prefix : prefixes) {
        patterns << QStringLiteral("name like ? escape '\\'");
        params << prefix + QStringLiteral("\\_%");
    }
    QHash<QString, QString> out;
    QSqlQuery query = Sql::exec(db, QStringLiteral("select name, sql from sqlite_master where type = 'trigger' and (%1)")
                                        .arg(patterns.join(QStringLiteral(" or "))),
                                params);
    while (query.next())
        out.insert(query.value(0).toString(), query.value(1).toString());
    return out;
}

QHash<QString, QString> allFileTriggers(const QSqlDatabase& db)
{
    return fileTriggers(db, kRecordingPrefixes + QStringList{kClosedTable});
}

void dropFileTriggers(const QSqlDatabase& db, const QHash<QString, QString>& present)
{
    for (auto it = present.cbegin(); it != present.cend(); ++it)
        Sql::exec(db, QStringLiteral("DROP TRIGGER \"%1\"").arg(it.key()));
}

void createFileTriggers(const QSqlDatabase& db, const QStringList& statements)
{
    for (const QString& statement : statements)
        Sql::exec(db, statement);
}

// The layout's statements that make `table`: the table and its indexes.
QStringList statementsMaking(const QStringList& layout, const QString& table)
{
    // The closing parenthesis in the pattern ends the name: a search for 缴费 does not pick up 缴费经手.
    // Layout statements must have the plain form; "CREATE TABLE IF NOT EXISTS" would not match.
    const QRegularExpression makes(QStringLiteral("^CREATE\\s+(TABLE|(UNIQUE\\s+)?INDEX\\s+\\S+\\s+ON)\\s+%1\\s*\\(")
                                       .arg(QRegularExpression::escape(table)),
                                   QRegularExpression::CaseInsensitiveOption);
    QStringList out;
    for (const QString& statement : layout)
        if (makes.match(statement.trimmed()).hasMatch())
            out << statement;
    return out;
}

// ---- server ----

// Functions owned by the layout's owner, running with a search path fixed at their making, so
// no login can put objects of its own in their way.
const QString kServerFunctions = QStringLiteral(R"SQL(DO $do$ BEGIN
EXECUTE format($f$
CREATE OR REPLACE FUNCTION taxi_is_admin() RETURNS boolean LANGUAGE sql STABLE
SET search_path = %1$I, pg_temp AS $body$
  SELECT pg_has_role(session_user, (SELECT relowner FROM pg_class WHERE oid = '操作记录'::regclass), 'MEMBER')
      OR EXISTS (SELECT 1 FROM pg_roles r WHERE r.rolname = 'taxi_admin' AND pg_has_role(session_user, r.oid, 'MEMBER'))
$body$$f$, current_schema());
EXECUTE format($f$
CREATE OR REPLACE FUNCTION taxi_trail_paused() RETURNS boolean LANGUAGE sql STABLE
SET search_path = %1$I, pg_temp AS $body$
  SELECT coalesce(current_setting('taxi.trail_paused', true), '') = 'on' AND taxi_is_admin()
$body$$f$, current_schema());
EXECUTE format($f$
CREATE OR REPLACE FUNCTION taxi_trail_note(t text, a text, w text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = %1$I, pg_temp AS $body$
DECLARE
  app text := coalesce(current_setting('application_name', true), '');
BEGIN
  -- A step recorded as a whole (an import, a restore) is the owner's or an administrator's.
  IF NOT taxi_is_admin() THEN
    RAISE EXCEPTION 'permission denied for 操作记录';
  END IF;
  INSERT INTO 操作记录 (时间, 操作员, 电脑, 表名, 动作, 新值)
  VALUES (to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), session_user, substr(app, position('@' IN app) + 1), t, a, w);
END
$body$$f$, current_schema());
END $do$)SQL");

// Voiding a receipt: an administrator's, through the owner's function (nobody else writes 收据),
// recorded in the same transaction. A closed day's receipt is refused by the guard on 收据.
const QString kServerVoid = QStringLiteral(R"SQL(DO $do$ BEGIN
EXECUTE format($f$
CREATE OR REPLACE FUNCTION taxi_void_receipt(k bigint, reason text) RETURNS void LANGUAGE plpgsql SECURITY DEFINER
SET search_path = %1$I, pg_temp AS $body$
DECLARE
  app text := coalesce(current_setting('application_name', true), '');
  num text;
BEGIN
  IF NOT taxi_is_admin() THEN
    RAISE EXCEPTION 'permission denied for 收据作废';
  END IF;
  SELECT 收据号 INTO num FROM 收据 WHERE 行号 = k;
  IF NOT FOUND THEN
    RAISE EXCEPTION '该笔缴费没有收据号';
  END IF;
  INSERT INTO 收据作废 (行号, 作废原因, 作废人, 作废时间)
  VALUES (k, reason, session_user, to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')) ON CONFLICT (行号) DO NOTHING;
  IF NOT FOUND THEN
    RAISE EXCEPTION '该收据已作废';
  END IF;
  INSERT INTO 操作记录 (时间, 操作员, 电脑, 表名, 动作, 行号, 车号, 旧值, 新值)
  SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), session_user, substr(app, position('@' IN app) + 1),
         '买费', '作废', k, f.车号, '收据号=' || num, '作废原因=' || reason
    FROM 买费 f WHERE f.rowid = k;
END
$body$$f$, current_schema());
END $do$)SQL");

// A closed day's payments refused whoever writes, paused records or not: the payment itself (its
// day before and after the change) and its receipt.
QString serverGuardStatements()
{
    return QStringLiteral(R"SQL(DO $do$ BEGIN
EXECUTE format($f$
CREATE OR REPLACE FUNCTION taxi_closed_day() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = %1$I, pg_temp AS $body$
BEGIN
  IF TG_TABLE_NAME = '收据作废' THEN
    IF EXISTS (SELECT 1 FROM 关账 k JOIN 买费 f ON f.缴费日期 = k.日期
               WHERE f.rowid IN (CASE WHEN TG_OP = 'DELETE' THEN OLD.行号 ELSE NEW.行号 END,
                                 CASE WHEN TG_OP = 'UPDATE' THEN OLD.行号 END)) THEN
      RAISE EXCEPTION USING ERRCODE = 'check_violation', MESSAGE = '@REFUSAL';
    END IF;
    IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;
    RETURN NEW;
  END IF;
  IF TG_OP <> 'INSERT' AND EXISTS (SELECT 1 FROM 关账 WHERE 日期 = OLD.缴费日期)
     OR TG_OP <> 'DELETE' AND EXISTS (SELECT 1 FROM 关账 WHERE 日期 = NEW.缴费日期) THEN
    RAISE EXCEPTION USING ERRCODE = 'check_violation', MESSAGE = '@REFUSAL';
  END IF;
  IF TG_OP = 'DELETE' THEN RETURN OLD; END IF;
  RETURN NEW;
END
$body$$f$, current_schema());
END $do$)SQL")
        .replace(QLatin1String("@REFUSAL"), QString::fromUtf16(ClosedDays::kRegisterRefusal));
}

// Nobody but the owner writes or deletes the records and the receipts' numbers; the group roles,
// where the layout made them, read what is theirs to read. Closed days and the receipts' prefix
// are an administrator's to change.
const QString kServerGrants = QStringLiteral(R"SQL(DO $do$ BEGIN
  IF to_regclass('操作记录') IS NULL OR to_regclass('缴费经手') IS NULL OR to_regclass('收据') IS NULL
     OR to_regclass('收据作废') IS NULL OR to_regclass('收据计数') IS NULL OR to_regclass('收据前缀') IS NULL
     OR to_regclass('关账') IS NULL THEN RETURN; END IF;
  REVOKE ALL ON 操作记录, 缴费经手, 收据, 收据作废, 收据计数, 收据前缀, 关账 FROM PUBLIC;
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'taxi_admin') THEN
    REVOKE ALL ON 操作记录, 缴费经手, 收据, 收据作废, 收据计数, 收据前缀, 关账 FROM taxi_admin;
    GRANT SELECT ON 操作记录, 缴费经手, 收据, 收据作废, 收据计数 TO taxi_admin;
    GRANT SELECT, INSERT, UPDATE, DELETE ON 收据前缀, 关账 TO taxi_admin;
  END IF;
  -- Reading them all lets any clerk signed in on the backup PC copy the whole register.
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'taxi_clerk') THEN
    REVOKE ALL ON 操作记录, 缴费经手, 收据, 收据作废, 收据计数, 收据前缀, 关账 FROM taxi_clerk;
    GRANT SELECT ON 操作记录, 缴费经手, 收据, 收据作废, 收据计数, 收据前缀, 关账 TO taxi_clerk;
  END IF;
  IF EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'taxi_viewer') THEN
    REVOKE ALL ON 操作记录, 缴费经手, 收据, 收据作废, 收据计数, 收据前缀, 关账 FROM taxi_viewer;
    GRANT SELECT ON 操作记录, 缴费经手, 收据, 收据作废, 收据计数, 收据前缀, 关账 TO taxi_viewer;
  END IF;
END $do$)SQL");

QString quotedLiteral(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Prefix and table name together make the trigger function's name, taxi_trail_买费 for 买费.
// serverTriggerCount() rebuilds that name to tell these functions from others.
const QString kFunctionPrefix = QStringLiteral("taxi_trail_");

// A value of `row` as the record shows it: yes/no as 是/否, dates as the file keeps them.
QString serverValue(const QString& row, const Column& column)
{
    const QString value = QStringLiteral("%1.\"%2\"").arg(row, column.name);
    // There is no ELSE: NULL gives NULL, which concat_ws later skips.
    if (column.type == QLatin1String("BOOLEAN"))
        return QStringLiteral("CASE %1 WHEN true THEN '是' WHEN false THEN '否' END").arg(value);
    if (column.type == QLatin1String("DATE"))
        return QStringLiteral("to_char(%1, 'YYYY-MM-DD')").arg(value);
    // The cast lets numbers and other types be joined to the field's name.
    return value + QStringLiteral("::text");
}

// Whether an update changed a field as the record sees it: a change of letter case is one.
QString serverChanged(const Column& column)
{
    // IS DISTINCT FROM counts NULL as a value, so filling or clearing a field is a change. The
    // cast makes both sides compare as plain text rather than as the column's own type.
    const bool text = column.type == QLatin1String("TEXT") || column.type == QLatin1String("LONGTEXT");
    return QStringLiteral("OLD.\"%1\"%2 IS DISTINCT FROM NEW.\"%1\"%2").arg(column.name, text ? QStringLiteral("::text") : QString());
}

// "字段=值" of every field with a value, separated by "; "; NULL when none has one.
QString serverWholeRow(const QString& row, const QList<Column>& columns)
{
    QStringList parts;
    for (const Column& column : columns)
        if (column.name != kHidden)
            parts << QStringLiteral("'%1=' || %2").arg(column.name, serverValue(row, column));
    // concat_ws leaves out NULL arguments together with their separators, and '车号=' || NULL is
    // NULL, so empty fields vanish without the cutting that the file's version needs.
    return QStringLiteral("nullif(concat_ws('; ', %1), '')").arg(parts.join(QStringLiteral(", ")));
}

// The fields an update changed, with their values on `row`'s side ('' when none).
QString serverChangedFields(const QString& row, const QList<Column>& columns)
{
    QStringList parts;
    for (const Column& column : columns) {
        // CASE without ELSE gives NULL when nothing changed, and concat_ws drops it. As in the
        // data file, just the NEW side carries the note.
        if (column.name == kHidden) {
            if (row == QLatin1String("NEW"))
                parts << QStringLiteral("CASE WHEN %1 THEN '%2=（已更改）' END").arg(serverChanged(column), column.name);
            continue;
        }
        parts << QStringLiteral("CASE WHEN %1 THEN '%2=' || coalesce(%3, '') END")
                     .arg(serverChanged(column), column.name, serverValue(row, column));
    }
    // The result is '' and not NULL when nothing changed, because serverTriggerFunction() tests it
    // with n <> ''.
    return QStringLiteral("concat_ws('; ', %1)").arg(parts.join(QStringLiteral(", ")));
}

// Who took the payment NEW, in a trigger function whose `app` holds the connection's
// application_name ("taxi@<computer>").
const QString kServerHandlerInsert = QStringLiteral(
    "INSERT INTO 缴费经手 (行号, 经手人, 电脑, 时间)\n"
    "    VALUES (NEW.rowid, session_user, substr(app, position('@' IN app) + 1), to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'))\n"
    "    ON CONFLICT (行号) DO UPDATE SET 经手人 = excluded.经手人, 电脑 = excluded.电脑, 时间 = excluded.时间");

// The payment NEW's receipt number: the next serial of its year. The counter's row stays locked
// until the payment's transaction ends, so two PCs never get the same number and a payment rolled
// back leaves no gap.
const QString kServerNumbering = QStringLiteral(
    "    receipt_year := coalesce(extract(year FROM NEW.缴费日期), extract(year FROM localtimestamp))::integer;\n"
    "    INSERT INTO 收据计数 (年, 序号) VALUES (receipt_year, 0) ON CONFLICT (年) DO NOTHING;\n"
    "    UPDATE 收据计数 SET 序号 = 序号 + 1 WHERE 年 = receipt_year RETURNING 序号 INTO receipt_serial;\n"
    "    INSERT INTO 收据 (行号, 收据号, 年, 序号)\n"
    "    VALUES (NEW.rowid, coalesce((SELECT 前缀 FROM 收据前缀 LIMIT 1), '') || receipt_year || '-'\n"
    "            || lpad(receipt_serial::text, 6, '0'), receipt_year, receipt_serial)\n"
    "    ON CONFLICT (行号) DO UPDATE SET 收据号 = excluded.收据号, 年 = excluded.年, 序号 = excluded.序号;\n");

// The record's trigger function of one table with its fields written out: each event is one
// statement, planned once per session. A function taking any table's row as a whole (jsonb, a
// loop over the fields) paid for its expressions again in every transaction.
QString serverTriggerFunction(const QString& table)
{
    const QList<Column> columns = columnsOf(table);
    const auto plateOf = [&](const QString& row) {
        return hasPlate(columns) ? QStringLiteral("%1.\"%2\"").arg(row, kPlate) : QStringLiteral("NULL");
    };
    const QString entry = QStringLiteral("INSERT INTO 操作记录 (时间, 操作员, 电脑, 表名, 动作, 行号, 车号, 旧值, 新值)\n"
                                         "    SELECT to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS'), session_user, "
                                         "substr(app, position('@' IN app) + 1), '%1', ")
                              .arg(table);
    QString body = QStringLiteral("DECLARE\n  app text := coalesce(current_setting('application_name', true), '');\n");
    if (table == kFeeTable)
        body += QStringLiteral("  receipt_year integer;\n  receipt_serial bigint;\n");
    body += QStringLiteral("BEGIN\n");
    if (table == kFeeTable)
        body += QStringLiteral("  -- A payment gone takes its 经手人 and its receipt along, paused or not.\n"
                               "  IF TG_OP = 'DELETE' THEN\n"
                               "    DELETE FROM 缴费经手 WHERE 行号 = OLD.rowid; DELETE FROM 收据 WHERE 行号 = OLD.rowid;\n"
                               "    DELETE FROM 收据作废 WHERE 行号 = OLD.rowid;\n  END IF;\n");
    body += QStringLiteral("  IF coalesce(current_setting('taxi.trail_paused', true), '') = 'on' AND taxi_trail_paused() THEN RETURN NULL; END IF;\n");
    if (table == kFeeTable)
        body += QStringLiteral("  IF TG_OP = 'INSERT' THEN\n    ") + kServerHandlerInsert + QStringLiteral(";\n") + kServerNumbering
            + QStringLiteral("  END IF;\n");
    body += QStringLiteral("  IF TG_OP = 'INSERT' THEN\n    %1'%4', NEW.rowid, %2, NULL, %3;\n")
                .arg(entry, plateOf(QStringLiteral("NEW")), serverWholeRow(QStringLiteral("NEW"), columns),
                     recordedAction(table, QStringLiteral("增加")));
    body += QStringLiteral("  ELSIF TG_OP = 'DELETE' THEN\n    %1'%4', OLD.rowid, %2, %3, NULL;\n")
                .arg(entry, plateOf(QStringLiteral("OLD")), serverWholeRow(QStringLiteral("OLD"), columns),
                     recordedAction(table, QStringLiteral("删除")));
    body += QStringLiteral("  ELSE\n    %1'修改', NEW.rowid, %2, nullif(o, ''), n\n    FROM (SELECT %3 AS o, %4 AS n) changes WHERE n <> '';\n"
                           "  END IF;\n  RETURN NULL;\nEND\n")
                .arg(entry, plateOf(QStringLiteral("NEW")), serverChangedFields(QStringLiteral("OLD"), columns),
                     serverChangedFields(QStringLiteral("NEW"), columns));
    // Not through arg(): format()'s own "%1$I" names the schema.
    return QStringLiteral("EXECUTE format($f$\nCREATE OR REPLACE FUNCTION \"") + kFunctionPrefix + table
        + QStringLiteral("\"() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER\nSET search_path = %1$I, pg_temp AS $body$\n") + body
        + QStringLiteral("$body$$f$, current_schema());\n");
}

// The number of tables here is also the number of triggers installOnServer() expects, so it must
// follow the same list that serverTriggers() loops over.
QStringList serverRecordedTables()
{
    QStringList out;
    const QStringList tables = ServerLayout::tables();
    for (const QString& table : recordedTables())
        if (tables.contains(table))
            out << table;
    return out;
}

QStringList serverTriggers()
{
    QString functions = QStringLiteral("DO $do$ BEGIN\n");
    QStringList triggers;
    for (const QString& table : serverRecordedTables()) {
        functions += serverTriggerFunction(table);
        triggers << QStringLiteral("CREATE OR REPLACE TRIGGER %1 AFTER INSERT OR UPDATE OR DELETE ON %2 FOR EACH ROW "
                                   "EXECUTE FUNCTION \"%3\"()")
                        .arg(kTrailTable, table, kFunctionPrefix + table);
    }
    triggers << serverGuardStatements()
             << QStringLiteral("CREATE OR REPLACE TRIGGER %1 BEFORE INSERT OR UPDATE OR DELETE ON %2 FOR EACH ROW "
                               "EXECUTE FUNCTION taxi_closed_day()").arg(kClosedTable, kFeeTable)
             << QStringLiteral("CREATE OR REPLACE TRIGGER %1 BEFORE INSERT OR UPDATE OR DELETE ON %2 FOR EACH ROW "
                               "EXECUTE FUNCTION taxi_closed_day()").arg(kClosedTable, kVoidTable);
    // The one function of every table that registers made before had, once no trigger uses it.
    return QStringList{functions + QStringLiteral("END $do$")} + triggers
        + QStringList{QStringLiteral("DO $do$ BEGIN\n"
                                     "  IF to_regprocedure('taxi_trail_row()') IS NOT NULL THEN DROP FUNCTION taxi_trail_row(); END IF;\n"
                                     "  IF to_regprocedure('taxi_trail_text(jsonb)') IS NOT NULL THEN DROP FUNCTION taxi_trail_text(jsonb); END IF;\n"
                                     "END $do$")};
}

// The cast to regclass raises an error if the table is missing, so call this only once the table
// is known to exist.
bool ownsRecord(const QSqlDatabase& db)
{
    return Sql::scalar(db, QStringLiteral("select pg_has_role(current_user, (select relowner from pg_class where oid = ?::regclass), 'MEMBER')"),
                       {kTrailTable})
        .toBool();
}

bool serverTableExists(const QSqlDatabase& db, const QString& table)
{
    return Sql::scalar(db, QStringLiteral("select count(*) from pg_tables where schemaname = current_schema() and tablename = ?"),
                       {table})
               .toInt()
        > 0;
}

void installOnServer(const QSqlDatabase& db)
{
    // One statement tells what the register holds: at the start each one is a round trip.
    const ServerRegisterProbe::State state = ServerRegisterProbe::read(db, ServerLayout::tables().first(), Schema::laterTables(),
                                                                       kTrailTable, kFunctionPrefix);
    if (!state.isRegister)
        return;
    const qint64 wanted = serverRecordedTables().size();
    const bool tables = state.tablesPresent == Schema::laterTables().size();
    if (tables && state.ownTriggers == wanted)
        return;
    // Triggers of an older making still record; only the owner may make them anew.
    if (tables && state.triggers == wanted && !ownsRecord(db))
        return;
    Transaction transaction(db);
    const QStringList layout = ServerLayout::statements();
    // Every table the layout gained later (the accounts' too): the triggers name them all.
    for (const QString& table : Schema::laterTables())
        if (!serverTableExists(db, table))
            for (const QString& statement : statementsMaking(layout, table))
                Sql::exec(db, statement);
    for (const QString& statement : serverStatements())
        Sql::exec(db, statement);
    transaction.commit();
}

// Whether every table the register had before the records were added is there: a file that is
// not a register is left as it is, for the open to refuse.
bool isRegister(const QStringList& present)
{
    // Later tables may be absent, since an older register has yet to get them below. Names are
    // compared without case, as SQLite itself does.
    for (const QString& table : ServerLayout::tables())
        if (!Schema::laterTables().contains(table) && !present.contains(table, Qt::CaseInsensitive))
            return false;
    return true;
}

void installInFile(const QSqlDatabase& db)
{
    const QStringList tables = fileTables(db);
    if (!isRegister(tables))
        return;
    bool tablesThere = true;
    for (const QString& table : Schema::laterTables())
        tablesThere = tablesThere && tables.contains(table);
    const QHash<QString, QString> present = allFileTriggers(db);
    const QStringList wanted = fileStatementsFor(tables);
    if (tablesThere && present.size() == wanted.size()
        && QSet<QString>(present.cbegin(), present.cend()) == QSet<QString>(wanted.cbegin(), wanted.cend()))
        return;
    Transaction transaction(db);
    const QStringList layout = Schema::statements();
    // Every table the layout gained later (the accounts' too, empty: still no accounts).
    for (const QString& table : Schema::laterTables())
        if (!tables.contains(table))
            for (const QString& statement : statementsMaking(layout, table))
                Sql::exec(db, statement);
    dropFileTriggers(db, present);
    createFileTriggers(db, fileStatementsFor(fileTables(db)));
    transaction.commit();
}

} // namespace

// Has no closing semicolon; whoever builds it into a function adds one.
QString serverHandlerInsert()
{
    return kServerHandlerInsert;
}

const QStringList& recordedTables()
{
    static const QStringList tables{"车辆", "买费", "驾驶员", "车票", "历任车主", "收入",
                                    "支出", "出勤", "财产", "职工", "操作员", "关账", "收据前缀"};
    return tables;
}

// Works from the layout alone, for a file whose tables need not be looked up first.
QStringList fileStatements()
{
    return fileStatementsFor(ServerLayout::tables());
}

QStringList serverStatements()
{
    return QStringList{kServerFunctions, kServerVoid} + serverTriggers() + serverGrants();
}

// Can be run by itself: the block returns at once where either table is missing and passes over
// roles the server does not have.
QStringList serverGrants()
{
    return {kServerGrants};
}

// Do not call it on a data file between Pause and resume(): it would find the triggers gone and
// put them back, and resume() would then fail on names that exist.
void install(const QSqlDatabase& db)
{
    if (Sql::dialectOf(db) == Sql::Dialect::Server)
        installOnServer(db);
    else
        installInFile(db);
}

// `what` goes into 新值, while row number, plate and old value stay NULL. On the server the call
// raises an error for a login that is neither in the owner's role nor in taxi_admin.
void record(const QSqlDatabase& db, const QString& table, const QString& action, const QString& what)
{
    if (Sql::dialectOf(db) == Sql::Dialect::Server)
        // Through the owner's function: an administrator's login may not write the record itself.
        Sql::exec(db, QStringLiteral("select taxi_trail_note(?, ?, ?)"), {table, action, what});
    else
        Sql::exec(db, QStringLiteral("insert into 操作记录 (时间, 操作员, 电脑, 表名, 动作, 新值) values "
                                     "(%1, taxi_clerk(), taxi_computer(), ?, ?, ?)").arg(kFileNow),
                  {table, action, what});
}

// Makes `target` carry on the record of `current`: its own entries give way to the current ones,
// then one entry for the restore follows. `target` must already have 操作记录.
void carryOver(const QString& target, const QString& current, const QString& what)
{
    // Qt connection names are shared by the whole program, and reusing one replaces the connection
    // behind it, so each call makes its own.
    const QString name = QStringLiteral("trail-") + QUuid::createUuid().toString(QUuid::Id128);
    {
        // The inner block ends this handle's life before removeDatabase(), which must not be
        // called while a handle to the connection is still in use.
        const QSqlDatabase db = Sql::openExisting(target, name);
        Sql::exec(db, QStringLiteral("ATTACH DATABASE ? AS 现有"), {Sql::fileUri(current, true)});
        try {
            // A current file from before the record was added has nothing to copy; the target then
            // keeps the entries it came with.
            const bool recorded = Sql::scalar(db, QStringLiteral("select count(*) from 现有.sqlite_master where type = 'table' and name = ?"),
                                              {kTrailTable}).toInt() > 0;
            Transaction transaction(db);
            if (recorded) {
                const QString columns = QStringLiteral("时间, 操作员, 电脑, 表名, 动作, 行号, 车号, 旧值, 新值");
                Sql::exec(db, QStringLiteral("delete from main.操作记录"));
                // Keeping the rowids preserves the entries' numbers and order; the delete above
                // clears the way, as equal rowids would clash.
                Sql::exec(db, QStringLiteral("insert into main.操作记录 (rowid, %1) select rowid, %1 from 现有.操作记录 order by rowid")
                                  .arg(columns));
            }
            // Written after the copy, so it lands behind the copied entries instead of being
            // deleted or taking one of their rowids.
            record(db, QStringLiteral("车辆"), QStringLiteral("恢复数据"), what);
            transaction.commit();
        } catch (...) {
            // A bare QSqlQuery reports failure by its return value, so a failed DETACH cannot
            // replace the error being passed on. The transaction object is already gone here, as
            // DETACH needs the attached file to be out of use.
            QSqlQuery(db).exec(QStringLiteral("DETACH DATABASE 现有"));
            throw;
        }
        Sql::exec(db, QStringLiteral("DETACH DATABASE 现有"));
    }
    QSqlDatabase::removeDatabase(name);
}

// The left join keeps the payment's clerk even if the account is gone: a login li with no account
// or a blank 姓名 is shown as li.
QString handlerOf(const QSqlDatabase& db, qint64 feeKey)
{
    // A receipt names the clerk as people know them: the account's full name where it has one.
    return Sql::scalar(db,
                       QStringLiteral("select coalesce(nullif(o.姓名, ''), h.经手人) from 缴费经手 h"
                                      " left join 操作员 o on o.登录名 = h.经手人 where h.行号 = ?"),
                       {feeKey})
        .toString();
}

void forgetHandlers(const QSqlDatabase& db)
{
    Sql::exec(db, QStringLiteral("delete from 缴费经手"));
}

Pause::Pause(const QSqlDatabase& db) : m_db(db), m_exceptions(std::uncaught_exceptions())
{
    if (Sql::dialectOf(m_db) == Sql::Dialect::Server)
        Sql::exec(m_db, QStringLiteral("SET LOCAL taxi.trail_paused = 'on'"));
    else
        dropFileTriggers(m_db, fileTriggers(m_db, kRecordingPrefixes));
}

Pause::~Pause()
{
    // Left by an error, the caller's transaction rolls back and takes the pause with it; left
    // normally, the records come back before anything else can be committed without them.
    if (!m_paused || std::uncaught_exceptions() > m_exceptions)
        return;
    try {
        resume();
    } catch (const std::exception& e) {
        qWarning("the record of changes could not be turned on again: %s", e.what());
    }
}

void Pause::resume()
{
    if (!m_paused)
        return;
    if (Sql::dialectOf(m_db) == Sql::Dialect::Server)
        Sql::exec(m_db, QStringLiteral("SET LOCAL taxi.trail_paused = 'off'"));
    else
        createFileTriggers(m_db, fileRecordingStatementsFor(fileTables(m_db)));
    m_paused = false;
}

} // namespace Trail
