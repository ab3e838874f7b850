// SPDX-License-Identifier: GPL-2.0-or-later
#include "dataset.h"

#include "dateformat.h"
#include "enginestatement.h"
#include "errors.h"
#include "guardedapplication.h"
#include "serverconnection.h"
#include "sql.h"
#include "sqlerrors.h"
#include "serverlink.h"
#include "sqlitehandle.h"
#include "varianttext.h"

#include <QDate>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlRecord>
#include <algorithm>
#include <thread>
#include <numeric>
#include <sqlite3.h>
#ifdef Q_OS_LINUX
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

const QRegularExpression& isoDatePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    return pattern;
}

Dataset::FieldType typeFromDeclaration(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIME")))
        return Dataset::FieldType::Date;
    if (t.contains(QLatin1String("BOOL")))
        return Dataset::FieldType::Boolean;
    if (t.contains(QLatin1String("INT")))
        return Dataset::FieldType::Integer;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("NUM")) || t.contains(QLatin1String("DOUB"))
        || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DEC")))
        return Dataset::FieldType::Number;
    return Dataset::FieldType::Text;
}

Dataset::FieldType typeFromValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return Dataset::FieldType::Number;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return Dataset::FieldType::Integer;
    case QMetaType::Bool: return Dataset::FieldType::Boolean;
    default: break;
    }
    if (isoDatePattern().match(v.toString()).hasMatch())
        return Dataset::FieldType::Date;
    return Dataset::FieldType::Text;
}

// The stored form YYYY-MM-DD, read without the general parser: it is on every row's path.
QDate parseIsoDate(const QString& text)
{
    if (text.size() < 10 || text[4] != QLatin1Char('-') || text[7] != QLatin1Char('-'))
        return QDate::fromString(text, Qt::ISODate);
    auto number = [&](int from, int length) {
        int n = 0;
        for (int i = from; i < from + length; ++i) {
            const int digit = text[i].unicode() - u'0';
            if (digit < 0 || digit > 9)
                return -1;
            n = n * 10 + digit;
        }
        return n;
    };
    return QDate(number(0, 4), number(5, 2), number(8, 2));
}

// The same date read straight from the engine's bytes; invalid unless exactly the stored form.
QDate isoDateFromBytes(const unsigned char* text, int size)
{
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return {};
    int n[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, length[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part) {
        for (int i = from[part]; i < from[part] + length[part]; ++i) {
            const int digit = text[i] - '0';
            if (digit < 0 || digit > 9)
                return {};
            n[part] = n[part] * 10 + digit;
        }
    }
    return QDate(n[0], n[1], n[2]);
}

// QString::compare without letter case. Sorting a register compares plates some 140,000 times:
// where the texts first differ in a pair of ASCII characters the answer is found here, anything
// else is left to Qt.
int compareTexts(QStringView a, QStringView b)
{
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        char16_t x = a[i].unicode(), y = b[i].unicode();
        if (x == y)
            continue;
        if (x >= 128 || y >= 128)
            return a.compare(b, Qt::CaseInsensitive);
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int compareValues(const QVariant& a, const QVariant& b, Dataset::FieldType type)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    switch (type) {
    case Dataset::FieldType::Number:
    case Dataset::FieldType::Integer:
    case Dataset::FieldType::Boolean: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Dataset::FieldType::Date:
        if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
            return a.toDate() < b.toDate() ? -1 : (b.toDate() < a.toDate() ? 1 : 0);
        break;
    case Dataset::FieldType::Text:
        // Without copies of the texts.
        if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
            return compareTexts(*static_cast<const QString*>(a.constData()), *static_cast<const QString*>(b.constData()));
        break;
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

// The parts of a plain "select <list> from <table> [where ...] [order by ...]" statement; other
// statements (joins, groups, subqueries) are read as they stand and cannot be edited.
struct SimpleSelect {
    QString selectList;
    QString table;
    QString where;
    QString tail;
};

std::optional<SimpleSelect> parseSimpleSelect(const QString& statement)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*select\\s+(.+?)\\s+from\\s+([^\\s,()]+)(?:\\s+where\\s+(.+?))?"
                       "(\\s+order\\s+by\\s+.+?)?\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = pattern.match(statement);
    if (!m.hasMatch())
        return std::nullopt;
    SimpleSelect s{m.captured(1).trimmed(), m.captured(2), m.captured(3).trimmed(), m.captured(4)};
    static const QRegularExpression notPlain(QStringLiteral("[()]|\\bgroup\\s+by\\b|\\bjoin\\b|\\bunion\\b|\\bdistinct\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (notPlain.match(s.selectList).hasMatch() || notPlain.match(s.where).hasMatch()
        || s.where.contains(QLatin1String(" from "), Qt::CaseInsensitive))
        return std::nullopt;
    return s;
}

QString quoted(const QString& identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// The server's hidden key column: every table has it last, and no window shows it.
const QString kServerKey = QStringLiteral("rowid");

QVariant storage(const QSqlDatabase& db, const QVariant& value)
{
    return Sql::toStorage(value, Sql::dialectOf(db));
}

} // namespace

bool DataSource::beginEdit() const
{
    if (m_dataset->isEditing())
        return true;
    if (!m_autoEdit || !m_dataset->isOpen() || !m_dataset->canModify())
        return false;
    if (m_dataset->isEmpty())
        m_dataset->insert();
    else
        m_dataset->edit();
    return true;
}

Dataset::Dataset(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}


void Dataset::setConnection(const QSqlDatabase& db)
{
    m_db = db;
    m_declaredRead = false;
    m_layouts = std::make_shared<TableLayouts>();
    m_prepared.clear();
}

void Dataset::setCommandText(const QString& statement)
{
    m_commandText = statement;
    const auto simple = parseSimpleSelect(Sql::translate(statement));
    if (!simple || simple->table != m_table)
        m_declaredRead = false;
    if (simple) {
        m_table = simple->table;
        m_selectList = simple->selectList;
        m_whereClause = simple->where;
        m_tail = simple->tail;
    } else {
        m_table.clear();
        m_selectList.clear();
        m_whereClause.clear();
        m_tail.clear();
    }
}

void Dataset::setMaster(Dataset* master, const QString& masterField, const QString& detailField)
{
    if (m_master)
        disconnect(m_master, nullptr, this, nullptr);
    m_master = master;
    m_masterField = masterField;
    m_detailField = detailField;
    if (!master)
        return;
    connect(master, &Dataset::leavingRow, this, &Dataset::checkBrowseMode);
    connect(master, &Dataset::currentChanged, this, &Dataset::followMaster);
    connect(master, &Dataset::posted, this, &Dataset::followMaster);
    connect(master, &Dataset::rowsReset, this, &Dataset::followMaster);
}

void Dataset::readDeclaredTypes()
{
    if (m_declaredRead)
        return;
    m_declared.clear();
    m_tableColumns.clear();
    m_declaredRead = m_table.isEmpty();
    if (m_declaredRead)
        return;
    // A shared query dataset goes from table to table: each table's layout is read once.
    auto known = m_layouts->constFind(m_table);
    if (known == m_layouts->constEnd()) {
        readLayouts();
        known = m_layouts->constFind(m_table);
    }
    if (known != m_layouts->constEnd()) {
        m_declared = known->declared;
        m_tableColumns = known->columns;
    }
    m_declaredRead = true;
}

// The layout of this dataset's table; on the server, where each statement is a round trip, that
// of every table at once. A table that does not exist gets an empty layout, and its statement
// says what is wrong.
void Dataset::readLayouts()
{
    const bool server = Sql::isServer(m_db);
    QSqlQuery info = server
        ? Sql::exec(m_db, QStringLiteral("select table_name, column_name, data_type from information_schema.columns "
                                         "where table_schema = current_schema() order by table_name, ordinal_position"))
        : Sql::exec(m_db, QStringLiteral("select ?, name, type from pragma_table_info(?)"), {m_table, m_table});
    TableLayouts read;
    while (info.next()) {
        const QString name = info.value(1).toString();
        if (server && name == kServerKey)
            continue;
        TableLayout& layout = read[info.value(0).toString()];
        layout.columns << name;
        layout.declared.insert(name.toLower(), typeFromDeclaration(info.value(2).toString()));
    }
    if (!read.contains(m_table))
        read.insert(m_table, {});
    for (auto it = read.begin(); it != read.end(); ++it)
        m_layouts->insert(it.key(), std::move(*it));
}

// The select list as the engine runs it: on the server "*" names the columns, leaving out the key.
QString Dataset::columnList() const
{
    if (!Sql::isServer(m_db) || m_selectList != QLatin1String("*") || m_tableColumns.isEmpty())
        return m_selectList;
    QStringList columns;
    for (const QString& column : m_tableColumns)
        columns << quoted(column);
    return columns.join(QStringLiteral(", "));
}

Dataset::Plan Dataset::readPlan() const
{
    if (m_table.isEmpty())
        return {Sql::translate(m_commandText, Sql::dialectOf(m_db)), m_params};
    Plan plan;
    plan.params = m_params;
    QStringList conditions;
    if (!m_whereClause.isEmpty())
        conditions << QLatin1Char('(') + m_whereClause + QLatin1Char(')');
    if (m_master) {
        conditions << quoted(m_detailField) + QStringLiteral(" = ?");
        const bool masterHasRow = m_master->isOpen() && m_master->currentRow() >= 0;
        plan.params << (masterHasRow ? storage(m_db, m_master->fieldValue(m_masterField)) : QVariant());
    }
    const QString key = Sql::isServer(m_db) ? QStringLiteral("select rowid, xmin::text, ") : QStringLiteral("select rowid, ");
    plan.statement = key + columnList() + QStringLiteral(" from ") + m_table;
    if (!conditions.isEmpty())
        plan.statement += QStringLiteral(" where ") + conditions.join(QStringLiteral(" and "));
    plan.statement += m_tail;
    return plan;
}

void Dataset::Read::addField(const QHash<QString, FieldType>& declared, const QString& name)
{
    const auto found = declared.constFind(name.toLower());
    fields << name;
    types << (found == declared.constEnd() ? FieldType::Text : *found);
    typedByValue << (found == declared.constEnd());
}

// valueOfType() of a cell as the engine gave it, with the common cases read straight from its
// storage: texts from their bytes, dates parsed from them, numbers as they are.
QVariant Dataset::typedCell(const EngineCells& cells, qsizetype cell, FieldType type)
{
    const int storage = cells.storage(cell);
    if (storage == SQLITE_NULL)
        return type == FieldType::Boolean ? QVariant(false) : QVariant();
    switch (type) {
    case FieldType::Text:
        if (storage == SQLITE_TEXT)
            return QString::fromUtf8(cells.bytes(cell));
        break;
    case FieldType::Date:
        if (storage == SQLITE_TEXT) {
            const QByteArrayView bytes = cells.bytes(cell);
            const QDate date = isoDateFromBytes(reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size()));
            if (date.isValid())
                return date;
        }
        break;
    case FieldType::Number:
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
            return cells.real(cell);
        break;
    case FieldType::Integer:
        if (storage == SQLITE_INTEGER)
            return qlonglong(cells.integer(cell));
        break;
    case FieldType::Boolean: break;
    }
    return valueOfType(cells.engineValue(cell), type);
}

QVariant Dataset::valueIn(const Row& row, const EngineCells& cells, int field, FieldType type)
{
    return row.cells < 0 ? row.values.value(field) : typedCell(cells, row.cells + field, type);
}

// Every row of a prepared and bound statement; a keyed statement has the row's key first. A
// computed column takes the type of its first value that is not null.
void Dataset::Read::fromEngine(EngineStatement& query, bool keyed, const QHash<QString, FieldType>& declared)
{
    const int first = keyed ? 1 : 0;
    const int columns = std::max(0, query.columnCount());
    for (int i = first; i < columns; ++i)
        addField(declared, query.columnName(i));
    sqlite3_stmt* engine = query.handle();
    while (query.step()) {
        Row row;
        row.rowid = first ? sqlite3_column_int64(engine, 0) : 0;
        row.cells = cells.size();
        for (int i = first; i < columns; ++i) {
            const int field = i - first;
            if (typedByValue[field] && sqlite3_column_type(engine, i) != SQLITE_NULL) {
                types[field] = typeFromValue(query.value(i));
                typedByValue[field] = false;
            }
            cells.append(engine, i);
        }
        rows << std::move(row);
    }
}

// Threads reading the rows of one statement on connections of their own to the data file: a
// large table in two halves by key, each half sorted as asked, merged when taken.
struct Dataset::Ahead {
    struct Part {
        QString statement;
        Read read;
        std::exception_ptr error;
        std::thread thread;
    };
    QString statement;
    int changesBefore = 0;
    qint64 versionBefore = 0;
    QString sortField;
    std::vector<Part> parts;

    void join()
    {
        for (Part& part : parts)
            if (part.thread.joinable())
                part.thread.join();
    }
};

Dataset::~Dataset()
{
    // A reading thread still running uses its own connection only, but writes into m_ahead.
    if (m_ahead)
        m_ahead->join();
}

namespace {
// The engine's count of commits by other connections; see "PRAGMA data_version".
qint64 dataVersion(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    qint64 version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA data_version", -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW)
        version = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return version;
}
} // namespace

namespace {
// A thread reading ahead works beside the thread that will take its rows, which meanwhile has work
// of its own on the way to the first screen (at a program's start, building the windows): where
// both want the same core, the reading yields (on Linux a thread's niceness is its own).
void yieldToTheWindows()
{
#ifdef Q_OS_LINUX
    const pid_t thread = gettid();
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, id_t(thread));
    if (errno == 0)
        setpriority(PRIO_PROCESS, id_t(thread), std::min(now + 5, 19));
#endif
}
} // namespace

void Dataset::readAhead(const QString& sortField)
{
    if (m_ahead || m_master || Sql::isServer(m_db))
        return;
    sqlite3* db = Sql::handleOf(m_db);
    const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
    if (!file || !*file || !sqlite3_get_autocommit(db))
        return;
    readDeclaredTypes();
    const Plan plan = readPlan();
    if (!plan.params.isEmpty())
        return;
    m_ahead = std::make_unique<Ahead>();
    Ahead& ahead = *m_ahead;
    ahead.statement = plan.statement;
    ahead.changesBefore = sqlite3_total_changes(db);
    ahead.versionBefore = dataVersion(db);
    ahead.sortField = sortField;
    // A whole table of some size is read in two halves at once.
    const bool wholeTable = !m_table.isEmpty() && m_whereClause.isEmpty() && m_tail.isEmpty();
    const auto key = [&](const char* end) {
        return Sql::scalar(m_db, QStringLiteral("select %1(rowid) from ").arg(QLatin1String(end)) + m_table).toLongLong();
    };
    qint64 low = 0, high = 0;
    try {
        if (wholeTable) {
            low = key("min");
            high = key("max");
        }
    } catch (const std::exception&) {
        // Whatever is wrong with the table, open() finds it and says so as it always has.
        m_ahead.reset();
        return;
    }
    if (wholeTable && high - low >= 4000) {
        const QString middle = QString::number(low + (high - low) / 2);
        ahead.parts.resize(2);
        ahead.parts[0].statement = plan.statement + QStringLiteral(" where rowid <= ") + middle;
        ahead.parts[1].statement = plan.statement + QStringLiteral(" where rowid > ") + middle;
    } else {
        ahead.parts.resize(1);
        ahead.parts[0].statement = plan.statement;
    }
    for (Ahead::Part& part : ahead.parts) {
        part.thread = std::thread([&part, path = QByteArray(file), declared = m_declared, keyed = !m_table.isEmpty(), sortField] {
            sqlite3* own = nullptr;
            yieldToTheWindows();
            try {
                if (sqlite3_open_v2(path.constData(), &own, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
                    throw DatabaseError(QStringLiteral("无法打开数据文件"));
                Sql::guardConnection(own);
                EngineStatement query(own, part.statement);
                part.read.fromEngine(query, keyed, declared);
                const int field = sortField.isEmpty() ? -1 : int(part.read.fields.indexOf(sortField));
                if (field >= 0)
                    sortRows(part.read.rows, part.read.cells, field, part.read.types[field], Qt::AscendingOrder);
            } catch (...) {
                part.error = std::current_exception();
            }
            sqlite3_close(own);
        });
    }
}

// The rows read ahead, when they are the rows of `statement` as the file holds them now.
std::optional<Dataset::Read> Dataset::takeAhead(const QString& statement)
{
    if (!m_ahead)
        return std::nullopt;
    const std::unique_ptr<Ahead> ahead = std::move(m_ahead);
    ahead->join();
    sqlite3* db = Sql::handleOf(m_db);
    if (ahead->statement != statement || !db || sqlite3_total_changes(db) != ahead->changesBefore
        || dataVersion(db) != ahead->versionBefore)
        return std::nullopt;
    for (const Ahead::Part& part : ahead->parts)
        if (part.error || part.read.fields != ahead->parts[0].read.fields || part.read.types != ahead->parts[0].read.types)
            return std::nullopt;
    Read read = std::move(ahead->parts[0].read);
    if (ahead->parts.size() == 1)
        return read;
    QVector<Row>& later = ahead->parts[1].read.rows;
    const qsizetype shift = read.cells.size();
    read.cells.append(std::move(ahead->parts[1].read.cells));
    for (Row& row : later)
        row.cells += shift;
    const int field = ahead->sortField.isEmpty() ? -1 : int(read.fields.indexOf(ahead->sortField));
    if (field < 0) {
        read.rows.append(std::move(later));
        return read;
    }
    // Both halves are sorted; on equal keys the first half's rows (the lower keys) go first, as a
    // stable sort of the whole table would leave them.
    QVector<Row> merged;
    merged.reserve(read.rows.size() + later.size());
    const FieldType type = read.types[field];
    auto a = read.rows.begin(), b = later.begin();
    while (a != read.rows.end() && b != later.end()) {
        if (compareValues(valueIn(*b, read.cells, field, type), valueIn(*a, read.cells, field, type), type) < 0)
            merged << std::move(*b++);
        else
            merged << std::move(*a++);
    }
    std::move(a, read.rows.end(), std::back_inserter(merged));
    std::move(b, later.end(), std::back_inserter(merged));
    read.rows = std::move(merged);
    return read;
}

void Dataset::useRead(Read&& read)
{
    m_fields = std::move(read.fields);
    m_types = std::move(read.types);
    m_rows = std::move(read.rows);
    m_cells = std::move(read.cells);
}

QVariant Dataset::valueOfType(const QVariant& value, FieldType type)
{
    if (value.isNull())
        return type == FieldType::Boolean ? QVariant(false) : QVariant();
    switch (type) {
    case FieldType::Date: {
        if (value.typeId() == QMetaType::QDate)
            return value;
        const QDate date = parseIsoDate(value.toString());
        return date.isValid() ? QVariant(date) : value; // keep unreadable text rather than lose it
    }
    case FieldType::Boolean: return value.typeId() == QMetaType::Bool ? value.toBool() : value.toInt() != 0;
    case FieldType::Number: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QVariant(d) : value;
    }
    case FieldType::Integer: {
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        return ok ? QVariant(n) : value;
    }
    case FieldType::Text: break;
    }
    return value.typeId() == QMetaType::QString ? value : QVariant(value.toString());
}

// The server's rows through the driver, one pass forward; the key columns come first, and a
// hidden key a statement names itself (select * of a join) is left out.
void Dataset::readServerRows(const Plan& plan)
{
    QSqlQuery query = Sql::exec(m_db, plan.statement, plan.params);
    const QSqlRecord record = query.record();
    const int first = m_table.isEmpty() ? 0 : 2;
    Read read;
    QVector<int> columns;
    for (int i = first; i < record.count(); ++i) {
        if (record.fieldName(i) == kServerKey)
            continue;
        columns << i;
        read.addField(m_declared, record.fieldName(i));
    }
    while (query.next()) {
        Row row;
        if (first) {
            row.rowid = query.value(0).toLongLong();
            row.version = query.value(1).toString();
        }
        row.values.reserve(columns.size());
        for (int field = 0; field < columns.size(); ++field) {
            const QVariant value = query.value(columns[field]);
            if (read.typedByValue[field] && !value.isNull()) {
                read.types[field] = typeFromValue(value);
                read.typedByValue[field] = false;
            }
            row.values << valueOfType(value, read.types[field]);
        }
        read.rows << std::move(row);
    }
    useRead(std::move(read));
}

// The master's key this detail reads its rows by; null when the master has no row.
QVariant Dataset::masterKey() const
{
    return m_master && m_master->isOpen() && m_master->currentRow() >= 0 ? m_master->fieldValue(m_masterField) : QVariant();
}

void Dataset::readRows()
{
    ++m_generation;
    m_followed.reset();
    readDeclaredTypes();
    const Plan plan = readPlan();
    const std::optional<Followed> followed =
        m_master ? std::optional<Followed>(Followed{m_master->m_generation, masterKey()}) : std::nullopt;
    readRowsOf(plan);
    m_followed = followed;
}

void Dataset::readRowsOf(const Plan& plan)
{
    if (Sql::isServer(m_db)) {
        readServerRows(plan);
        return;
    }
    if (std::optional<Read> ahead = takeAhead(plan.statement)) {
        useRead(std::move(*ahead));
        return;
    }
    EngineStatement& query = prepared(plan.statement);
    query.reset();
    for (int i = 0; i < plan.params.size(); ++i)
        query.bind(i, plan.params[i]);
    Read read;
    // The room of the rows read before; those rows are replaced below, whatever happens. What a
    // large read took goes back at once.
    constexpr qsizetype kKeptRows = 1 << 14;
    if (m_rows.capacity() <= kKeptRows)
        read.rows = std::move(m_rows);
    read.rows.clear();
    read.cells = std::move(m_cells);
    read.cells.clear();
    try {
        read.fromEngine(query, !m_table.isEmpty(), m_declared);
    } catch (...) {
        query.reset();
        read.rows.clear();
        useRead(std::move(read));
        throw;
    }
    query.reset();
    useRead(std::move(read));
}

// A detail dataset runs the same statement at every move of its master, and a query window's
// dataset goes between a few statements: the last few stay prepared.
EngineStatement& Dataset::prepared(const QString& statement)
{
    constexpr size_t kKept = 4;
    const auto found = std::find_if(m_prepared.begin(), m_prepared.end(), [&](const auto& p) { return p.first == statement; });
    if (found != m_prepared.end()) {
        std::rotate(found, found + 1, m_prepared.end());
        return *m_prepared.back().second;
    }
    auto made = std::make_unique<EngineStatement>(m_db, statement);
    if (m_prepared.size() == kKept)
        m_prepared.erase(m_prepared.begin());
    m_prepared.emplace_back(statement, std::move(made));
    return *m_prepared.back().second;
}

Dataset::Row Dataset::readRowFromEngine(qint64 rowid) const
{
    std::optional<Row> row = storedRow(rowid);
    if (!row)
        throw DatabaseError(QStringLiteral("该记录已不在数据库中，可能已被删除。"));
    return std::move(*row);
}

std::optional<Dataset::Row> Dataset::storedRow(qint64 rowid) const
{
    const bool server = Sql::isServer(m_db);
    QSqlQuery query = Sql::exec(m_db, QStringLiteral("select ") + (server ? QStringLiteral("xmin::text, ") : QString())
                                          + columnList() + QStringLiteral(" from ") + m_table + QStringLiteral(" where rowid = ?"),
                                {rowid});
    if (!query.next())
        return std::nullopt;
    Row row;
    row.rowid = rowid;
    const int first = server ? 1 : 0;
    if (server)
        row.version = query.value(0).toString();
    for (int i = 0; i < m_fields.size(); ++i)
        row.values << valueOfType(query.value(i + first), fieldType(i));
    return row;
}

void Dataset::open()
{
    if (isOpen())
        return;
    readRows();
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    setState(State::Browse);
    emit opened();
    emit rowsReset();
    if (afterOpen)
        afterOpen(*this);
    // Whatever the open handler did, an opened dataset starts on its first row.
    m_current = m_rows.isEmpty() ? -1 : 0;
    scrolled();
}

void Dataset::close()
{
    if (!isOpen())
        return;
    m_followed.reset();
    m_rows.clear();
    m_cells.clear();
    m_current = -1;
    m_bof = m_eof = true;
    setState(State::Inactive);
    emit closed();
    emit rowsReset();
    emit currentChanged(-1);
}

void Dataset::refresh()
{
    checkOpen();
    checkBrowseMode();
    const qint64 rowid = m_current >= 0 ? m_rows[m_current].rowid : 0;
    const int oldRow = m_current;
    readRows();
    m_current = m_rows.isEmpty() ? -1 : std::clamp(oldRow, 0, int(m_rows.size()) - 1);
    for (int i = 0; rowid && i < m_rows.size(); ++i)
        if (m_rows[i].rowid == rowid)
            m_current = i;
    m_bof = m_eof = m_rows.isEmpty();
    emit rowsReset();
    scrolled();
}

void Dataset::refreshRecord()
{
    checkOpen();
    if (m_current < 0 || isEditing() || !canModify())
        return;
    m_rows[m_current] = readRowFromEngine(m_rows[m_current].rowid);
    emit rowChanged(m_current);
}

void Dataset::followMaster()
{
    if (!isOpen())
        return;
    // The master sorted its rows or told of the same row again: across a network every
    // statement costs a round trip, and these rows are that row's already.
    if (!isEditing() && m_followed && m_followed->masterGeneration == m_master->m_generation
        && m_followed->key == masterKey())
        return;
    if (isEditing()) {
        // Stored already when the master left its row by a move; a master that changed by other
        // means stores it here, and what cannot be stored is shown rather than lost without a word.
        try {
            checkBrowseMode();
        } catch (...) {
            cancel();
            reportLater(std::current_exception());
        }
    }
    std::exception_ptr* gathered = m_master ? m_master->m_detailFailure : nullptr;
    try {
        // Once one detail could not be read (the file locked by another program), the others
        // would only wait as long again for the same answer.
        if (gathered && *gathered)
            std::rethrow_exception(*gathered);
        const QStringList fields = m_fields;
        const QVector<FieldType> types = m_types;
        try {
            readRows();
        } catch (...) {
            m_fields = fields;
            m_types = types;
            throw;
        }
    } catch (...) {
        // No rows of the master's previous row stay on show, where they would pass for this one's.
        m_rows.clear();
        m_current = -1;
        m_bof = m_eof = true;
        emit rowsReset();
        emit currentChanged(-1);
        if (!gathered)
            throw;
        if (!*gathered)
            *gathered = std::current_exception();
        return;
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    emit rowsReset();
    scrolled();
}

int Dataset::fieldIndex(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Dataset::value(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size())
        return {};
    if (row == m_current && isEditing())
        return m_buffer.values.value(field);
    return storedValue(m_rows[row], field);
}

bool Dataset::sameValue(int row, int other, int field) const
{
    const bool stored = row >= 0 && other >= 0 && row < m_rows.size() && other < m_rows.size() && field >= 0
        && field < m_fields.size() && m_rows[row].cells >= 0 && m_rows[other].cells >= 0
        && !(isEditing() && (row == m_current || other == m_current));
    if (stored) {
        const qsizetype a = m_rows[row].cells + field, b = m_rows[other].cells + field;
        const int storage = m_cells.storage(a);
        if (storage == m_cells.storage(b)) {
            switch (storage) {
            case SQLITE_NULL: return true;
            case SQLITE_INTEGER: return m_cells.integer(a) == m_cells.integer(b);
            case SQLITE_FLOAT: return m_cells.real(a) == m_cells.real(b);
            default:
                // Equal bytes make equal values; differing bytes are left to the typed values
                // (a text that is not UTF-8 may read as another).
                if (m_cells.bytes(a) == m_cells.bytes(b))
                    return true;
                break;
            }
        }
    }
    const QVariant a = value(row, field), b = value(other, field);
    return a.isNull() == b.isNull() && a == b;
}

std::optional<qsizetype> Dataset::storedCell(int row, int field, FieldType type) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_fields.size() || m_types[field] != type
        || m_rows[row].cells < 0 || (isEditing() && row == m_current))
        return std::nullopt;
    return m_rows[row].cells + field;
}

std::optional<QByteArrayView> Dataset::storedText(int row, int field) const
{
    const std::optional<qsizetype> cell = storedCell(row, field, FieldType::Text);
    if (!cell || m_cells.storage(*cell) != SQLITE_TEXT)
        return std::nullopt;
    return m_cells.bytes(*cell);
}

std::optional<double> Dataset::storedNumber(int row, int field) const
{
    const std::optional<qsizetype> cell = storedCell(row, field, FieldType::Number);
    if (!cell || (m_cells.storage(*cell) != SQLITE_FLOAT && m_cells.storage(*cell) != SQLITE_INTEGER))
        return std::nullopt;
    return m_cells.real(*cell);
}

QVariant Dataset::oldValue(const QString& name) const
{
    const int f = fieldIndex(name);
    if (f < 0 || m_current < 0 || m_current >= m_rows.size())
        return {};
    return m_state == State::Insert ? QVariant() : storedValue(m_rows[m_current], f);
}

QVariant Dataset::fieldValue(int field) const
{
    return value(m_current, field);
}

QVariant Dataset::fieldValue(const QString& name) const
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw AppError(QStringLiteral("%1: 找不到字段“%2”").arg(objectName(), name));
    return fieldValue(field);
}

QVariant Dataset::valueFromText(int field, const QString& text) const
{
    const QString trimmed = text.trimmed();
    switch (fieldType(field)) {
    case FieldType::Text: return text.isEmpty() ? QVariant() : QVariant(text);
    case FieldType::Date: {
        if (trimmed.isEmpty())
            return {};
        const QDate date = ShortDate::parse(trimmed);
        if (!date.isValid())
            throw AppError(QStringLiteral("“%1”不是有效的日期").arg(text));
        return date;
    }
    case FieldType::Number:
    case FieldType::Integer: {
        if (trimmed.isEmpty())
            return {};
        bool ok = false;
        const double d = trimmed.toDouble(&ok);
        if (!ok)
            throw AppError(QStringLiteral("“%1”不是有效的数值").arg(text));
        if (fieldType(field) == FieldType::Integer)
            return qlonglong(d);
        return d;
    }
    case FieldType::Boolean: {
        static const QStringList yes{QStringLiteral("是"), QStringLiteral("true"), QStringLiteral("1"),
                                     QStringLiteral("yes"), QStringLiteral("真")};
        return yes.contains(trimmed, Qt::CaseInsensitive);
    }
    }
    return text;
}

void Dataset::requireEditing() const
{
    if (!isEditing())
        throw AppError(QStringLiteral("数据集 %1 不在编辑或插入状态").arg(objectName()));
}

void Dataset::setFieldValue(const QString& name, const QVariant& value)
{
    const int field = fieldIndex(name);
    if (field < 0)
        throw AppError(QStringLiteral("%1: 找不到字段“%2”").arg(objectName(), name));
    setFieldValue(field, value);
}

void Dataset::setFieldValue(int field, const QVariant& value)
{
    requireEditing();
    m_modified = true;
    QVariant v = value;
    if (v.typeId() == QMetaType::QString && fieldType(field) != FieldType::Text)
        v = valueFromText(field, v.toString());
    else if (fieldType(field) == FieldType::Date && v.typeId() == QMetaType::QDateTime)
        v = v.toDateTime().date();
    if (m_buffer.values[field] == v && m_buffer.values[field].isNull() == v.isNull())
        return;
    m_buffer.values[field] = v;
    emit fieldChanged(field);
    emit rowChanged(m_current);
}

void Dataset::checkOpen() const
{
    if (!isOpen())
        throw AppError(QStringLiteral("数据集 %1 未打开").arg(objectName()));
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

// Bound controls and details learn of the new current row. Every detail follows, even when one
// of them cannot read its rows: the first such failure comes back once all have had their turn.
std::exception_ptr Dataset::announceCurrent()
{
    std::exception_ptr failure;
    m_detailFailure = &failure;
    try {
        emit currentChanged(m_current);
    } catch (...) {
        m_detailFailure = nullptr;
        throw;
    }
    m_detailFailure = nullptr;
    return failure;
}

void Dataset::scrolled()
{
    std::exception_ptr failure;
    if (m_controlsDisabled > 0)
        m_scrolledWhileDisabled = true;
    else
        failure = announceCurrent();
    if (afterScroll)
        afterScroll(*this);
    if (failure)
        std::rethrow_exception(failure);
}

void Dataset::disableControls()
{
    ++m_controlsDisabled;
}

void Dataset::enableControls()
{
    if (m_controlsDisabled == 0 || --m_controlsDisabled > 0 || !m_scrolledWhileDisabled)
        return;
    m_scrolledWhileDisabled = false;
    if (const std::exception_ptr failure = announceCurrent())
        std::rethrow_exception(failure);
}

ControlsDisabled::~ControlsDisabled()
{
    // The catching up may read the details, and the file may be locked by another program just
    // then. A destructor must not throw: the error is shown as soon as the event loop runs again.
    try {
        m_dataset.enableControls();
    } catch (...) {
        reportLater(std::current_exception());
    }
}

void Dataset::collectEdits()
{
    if (isEditing())
        emit collectingEdits();
}

void Dataset::checkBrowseMode()
{
    emit leavingRow();
    if (!isEditing())
        return;
    collectEdits();
    if (m_modified)
        post();
    else
        cancel();
}

void Dataset::moveTo(int row)
{
    checkOpen();
    if (m_rows.isEmpty())
        return;
    row = std::clamp(row, 0, int(m_rows.size()) - 1);
    if (row != m_current && !isEditing())
        emit leavingRow();
    if (isEditing()) {
        collectEdits();
        // An untouched new row is dropped, and the rows after it move up by one.
        const int droppedAt = m_state == State::Insert && !m_modified ? m_current : -1;
        checkBrowseMode();
        if (droppedAt >= 0 && row > droppedAt)
            --row;
        if (m_rows.isEmpty())
            return;
    }
    m_bof = row == 0 && m_bof;
    m_eof = false;
    if (row == m_current)
        return;
    m_current = row;
    m_bof = m_eof = false;
    scrolled();
}

void Dataset::first()
{
    checkOpen();
    checkBrowseMode();
    const int target = m_rows.isEmpty() ? -1 : 0;
    const bool moved = target != m_current;
    m_current = target;
    m_bof = true;
    m_eof = m_rows.isEmpty();
    if (moved)
        scrolled();
}

void Dataset::last()
{
    checkOpen();
    checkBrowseMode();
    const int target = int(m_rows.size()) - 1;
    const bool moved = target != m_current;
    m_current = target;
    m_eof = true;
    m_bof = m_rows.isEmpty();
    if (moved)
        scrolled();
}

void Dataset::next()
{
    checkOpen();
    checkBrowseMode();
    if (m_current + 1 >= m_rows.size()) {
        m_eof = true;
        return;
    }
    ++m_current;
    m_bof = m_eof = false;
    scrolled();
}

void Dataset::prior()
{
    checkOpen();
    checkBrowseMode();
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    --m_current;
    m_bof = m_eof = false;
    scrolled();
}

bool Dataset::locate(const QString& field, const QVariant& value)
{
    checkOpen();
    const int f = fieldIndex(field);
    if (f < 0)
        throw AppError(QStringLiteral("%1: 找不到字段“%2”").arg(objectName(), field));
    for (int i = 0; i < m_rows.size() && !value.isNull(); ++i) {
        const QVariant stored = storedValue(m_rows[i], f);
        if (!stored.isNull() && compareValues(stored, value, fieldType(f)) == 0) {
            moveTo(i);
            return true;
        }
    }
    return false;
}

// Row numbers are sorted by the field's values, made once, rather than the rows; rows already in
// order (sorted again after a reload) cost one pass.
void Dataset::sortRows(QVector<Row>& rows, const EngineCells& cells, int field, FieldType type, Qt::SortOrder order)
{
    std::vector<QVariant> keys;
    keys.reserve(size_t(rows.size()));
    for (const Row& row : std::as_const(rows))
        keys.push_back(valueIn(row, cells, field, type));
    const auto before = [&](int a, int b) {
        const int c = compareValues(keys[size_t(a)], keys[size_t(b)], type);
        return order == Qt::AscendingOrder ? c < 0 : c > 0;
    };
    std::vector<int> numbers(size_t(rows.size()));
    std::iota(numbers.begin(), numbers.end(), 0);
    if (std::is_sorted(numbers.begin(), numbers.end(), before))
        return;
    std::stable_sort(numbers.begin(), numbers.end(), before);
    QVector<Row> sorted;
    sorted.reserve(rows.size());
    for (int row : numbers)
        sorted << std::move(rows[row]);
    rows = std::move(sorted);
}

void Dataset::sort(const QString& field, Qt::SortOrder order)
{
    checkOpen();
    const int f = fieldIndex(field);
    if (f < 0)
        throw AppError(QStringLiteral("%1: 找不到字段“%2”").arg(objectName(), field));
    checkBrowseMode();
    const qint64 currentId = m_current >= 0 ? m_rows[m_current].rowid : 0;
    const FieldType type = fieldType(f);
    sortRows(m_rows, m_cells, f, type, order);
    // The current record stays current in its new place.
    for (int i = 0; currentId && i < m_rows.size(); ++i) {
        if (m_rows[i].rowid == currentId) {
            m_current = i;
            break;
        }
    }
    emit rowsReset();
    scrolled();
}

void Dataset::edit()
{
    checkOpen();
    if (isEditing())
        return;
    if (beforeEdit && !m_rows.isEmpty() && m_current >= 0)
        beforeEdit(*this);
    try {
        if (m_rows.isEmpty() || m_current < 0)
            throw AppError(QStringLiteral("数据集 %1 没有可修改的记录").arg(objectName()));
        if (!canModify())
            throw DatabaseError(QStringLiteral("数据集 %1 只读，不能修改").arg(objectName()));
        // The row is read again, so an edit starts from what the file holds now.
        m_rows[m_current] = readRowFromEngine(m_rows[m_current].rowid);
    } catch (const std::exception& e) {
        if (onEditError)
            onEditError(*this, e);
        throw;
    }
    m_buffer = m_rows[m_current];
    m_modified = false;
    setState(State::Edit);
    emit rowChanged(m_current);
}

void Dataset::startNewRow(int at)
{
    checkOpen();
    if (!canModify())
        throw AppError(QStringLiteral("数据集 %1 只读，不能添加记录").arg(objectName()));
    checkBrowseMode();
    Row row;
    row.values.resize(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i)
        if (fieldType(i) == FieldType::Boolean)
            row.values[i] = false;
    m_rows.insert(at, row);
    m_current = at;
    m_buffer = row;
    m_modified = false;
    m_bof = m_eof = false;
    setState(State::Insert);
    emit rowInserted(at);
    if (m_master) {
        const int f = fieldIndex(m_detailField);
        if (f >= 0 && m_master->currentRow() >= 0)
            m_buffer.values[f] = m_master->fieldValue(m_masterField);
    }
    scrolled();
    if (afterInsert)
        afterInsert(*this);
    emit rowChanged(m_current);
}

void Dataset::insert()
{
    startNewRow(std::max(0, m_current));
}

void Dataset::append()
{
    startNewRow(int(m_rows.size()));
}

void Dataset::post()
{
    if (!isEditing())
        return;
    collectEdits();
    if (beforePost)
        beforePost(*this);
    Row& row = m_rows[m_current];
    QStringList columns;
    QVariantList values;
    if (m_state == State::Insert) {
        for (int i = 0; i < m_fields.size(); ++i) {
            if (m_buffer.values[i].isNull())
                continue;
            columns << quoted(m_fields[i]);
            values << storage(m_db, m_buffer.values[i]);
        }
        QString statement;
        if (columns.isEmpty())
            statement = QStringLiteral("insert into ") + m_table + QStringLiteral(" default values");
        else
            statement = QStringLiteral("insert into ") + m_table + QStringLiteral(" (") + columns.join(QLatin1Char(','))
                + QStringLiteral(") values (") + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
                + QLatin1Char(')');
        if (Sql::isServer(m_db)) {
            QSqlQuery query = Sql::exec(m_db, statement + QStringLiteral(" returning rowid"), values);
            m_buffer.rowid = query.next() ? query.value(0).toLongLong() : 0;
        } else {
            m_buffer.rowid = Sql::exec(m_db, statement, values).lastInsertId().toLongLong();
        }
        row = readRowFromEngine(m_buffer.rowid);
    } else {
        for (int i = 0; i < m_fields.size(); ++i) {
            const QVariant before = storedValue(row, i);
            const QVariant& after = m_buffer.values[i];
            if (before == after && before.isNull() == after.isNull())
                continue;
            columns << quoted(m_fields[i]) + QStringLiteral(" = ?");
            values << storage(m_db, after);
        }
        if (!columns.isEmpty())
            storeEdit(columns, values);
        row = m_buffer;
    }
    setState(State::Browse);
    emit rowChanged(m_current);
    ++m_generation;
    emit posted();
}

// Writes the changed columns of the row being edited, unless another PC changed or deleted it
// since it was read: on the server the row's version tells, in the data file the row itself,
// read again in the transaction that writes it.
void Dataset::storeEdit(const QStringList& columns, QVariantList values)
{
    Row& row = m_rows[m_current];
    const QString update = QStringLiteral("update ") + m_table + QStringLiteral(" set ") + columns.join(QLatin1Char(','))
        + QStringLiteral(" where rowid = ?");
    if (Sql::isServer(m_db)) {
        values << row.rowid << row.version;
        for (int attempt = 0;; ++attempt) {
            QSqlQuery query = Sql::exec(m_db, update + QStringLiteral(" and xmin::text = ? returning xmin::text"), values);
            if (query.next()) {
                m_buffer.version = query.value(0).toString();
                return;
            }
            const std::optional<Row> stored = storedRow(row.rowid);
            // A write that left every value as it was (the same values stored again) is no
            // change: the post is tried once more on the new version.
            if (!stored || !sameValues(row, *stored) || attempt > 0)
                editConflict(stored);
            row.version = stored->version;
            values.last() = row.version;
        }
    }
    values << row.rowid;
    std::optional<Row> stored;
    {
        Transaction transaction(m_db);
        stored = storedRow(row.rowid);
        if (stored && sameValues(row, *stored)) {
            Sql::exec(m_db, update, values);
            transaction.commit();
            return;
        }
    }
    editConflict(stored);
}

bool Dataset::sameValues(const Row& a, const Row& b) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        const QVariant x = storedValue(a, i), y = storedValue(b, i);
        if (x != y || x.isNull() != y.isNull())
            return false;
    }
    return true;
}

namespace {
// A stored value in a sentence: short, dates as the edits show them; a picture or a formatted
// note is only said to have changed.
QString shownValue(const QVariant& value)
{
    constexpr qsizetype kLongest = 30;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("（已更改）");
    const QString text = value.typeId() == QMetaType::QDate ? ShortDate::toText(value.toDate()) : VariantText::toText(value);
    if (text.isEmpty())
        return QStringLiteral("（空）");
    if (text.startsWith(QLatin1String("{\\rtf")))
        return QStringLiteral("（已更改）");
    return text.size() > kLongest ? text.left(kLongest) + QStringLiteral("…") : text;
}
} // namespace

// Another PC changed or deleted the row since it was read. Nothing typed is lost: the edit goes
// on over the row as it is stored now, the fields the user did not touch showing the other PC's
// values; a deleted row becomes a new one, stored as such if the user posts it. The error handler
// may cancel() instead, which shows the row as stored (or takes it away).
void Dataset::editConflict(const std::optional<Row>& stored)
{
    const Row read = m_rows[m_current];
    QString text;
    if (stored) {
        QStringList changes;
        for (int i = 0; i < m_fields.size(); ++i) {
            const QVariant before = storedValue(read, i), now = stored->values.value(i);
            if (before == now && before.isNull() == now.isNull())
                continue;
            changes << m_fields[i] + QStringLiteral(" = ") + shownValue(now);
            const QVariant& typed = m_buffer.values[i];
            if (typed == before && typed.isNull() == before.isNull())
                m_buffer.values[i] = now;
        }
        m_rows[m_current] = *stored;
        m_buffer.version = stored->version;
        text = (changes.isEmpty() ? QStringLiteral("另一台电脑刚修改过这条记录。")
                                  : QStringLiteral("另一台电脑已修改了这条记录：%1。").arg(changes.join(QStringLiteral("，"))))
            + QStringLiteral("\n您的修改还没有保存，仍在编辑中。");
    } else {
        m_buffer.rowid = 0;
        m_buffer.version.clear();
        setState(State::Insert);
        text = QStringLiteral("另一台电脑已删除了这条记录。\n您的修改还没有保存，仍在编辑中：再保存时，它作为一条新记录保存。");
    }
    emit rowChanged(m_current);
    const RowConflict conflict(text, !stored);
    // No question while a caller's transaction holds its locks: the caller tells it once that ends.
    if (!onEditError || transactionOpen())
        throw conflict;
    onEditError(*this, conflict);
    throw SilentStop();
}

bool Dataset::transactionOpen() const
{
    if (Sql::isServer(m_db))
        return ServerLink::transactionDepth(m_db) > 0;
    sqlite3* engine = Sql::handleOf(m_db);
    return engine && !sqlite3_get_autocommit(engine);
}

void Dataset::cancel()
{
    if (!isEditing())
        return;
    if (m_state == State::Insert) {
        const int at = m_current;
        m_rows.removeAt(at);
        m_current = m_rows.isEmpty() ? -1 : std::min(at, int(m_rows.size()) - 1);
        m_bof = m_eof = m_rows.isEmpty();
        setState(State::Browse);
        emit rowRemoved(at);
        scrolled();
        return;
    }
    setState(State::Browse);
    emit rowChanged(m_current);
}

void Dataset::remove()
{
    checkOpen();
    if (m_state == State::Insert) {
        cancel();
        return;
    }
    if (m_rows.isEmpty() || m_current < 0)
        throw AppError(QStringLiteral("数据集 %1 是空的，无法删除").arg(objectName()));
    if (!canDelete())
        throw AppError(m_restriction.isEmpty() || m_rights == Rights::All
                           ? QStringLiteral("数据集 %1 只读，不能删除记录").arg(objectName())
                           : m_restriction);
    if (m_state == State::Edit)
        cancel();
    // The question comes before the transaction: while the user reads it, nothing is locked.
    if (beforeDelete)
        beforeDelete(*this);
    {
        Transaction transaction(m_db);
        if (deleteDependents)
            deleteDependents(*this);
        Sql::exec(m_db, QStringLiteral("delete from ") + m_table + QStringLiteral(" where rowid = ?"),
                  {m_rows[m_current].rowid});
        transaction.commit();
    }
    const int at = m_current;
    m_rows.removeAt(at);
    m_current = m_rows.isEmpty() ? -1 : std::min(at, int(m_rows.size()) - 1);
    m_bof = m_eof = m_rows.isEmpty();
    emit rowRemoved(at);
    scrolled();
}

void Dataset::restrict(Rights rights, const QString& why)
{
    m_rights = rights;
    m_restriction = why;
    emit rightsChanged();
}
