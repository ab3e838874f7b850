// SPDX-License-Identifier: GPL-2.0-or-later
#include "sqlitebackup.h"

#include "engine.h"
#include "sql.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <optional>
#include <utility>

namespace SqliteBackup {

using namespace Engine;

namespace {

// A single value larger than this in a file from elsewhere refuses the file: no register holds
// one, and reading it could take the memory of the whole office PC.
constexpr int longestValue = 64 * 1024 * 1024;

QString columnText(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

QString quoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// Names listed for a message: a few, then how many more.
QString listed(const QStringList& names)
{
    QStringList shown;
    for (const QString& name : names.mid(0, 6))
        shown << QStringLiteral("“%1”").arg(name);
    QString text = shown.join(QStringLiteral("、"));
    if (names.size() > 6)
        text += QStringLiteral("等 %1 个").arg(names.size());
    return text;
}

// The reading of one foreign file: one connection whose main database is the new file (or memory,
// when only checking) and the foreign file attached read-only as "src".
class Reader {
public:
    Reader(const QString& foreign, const QString& target, Job* job) : m_foreign(foreign), m_target(target), m_job(job)
    {
        m_db = open(target.isEmpty() ? QStringLiteral(":memory:") : target,
                    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI, QStringLiteral("建立"));
        sqlite3* db = m_db.get();
        sqlite3_limit(db, SQLITE_LIMIT_LENGTH, longestValue);
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 1);
        sqlite3_progress_handler(db, 1000, &Reader::tick, this);
        sqlite3_exec(db, "PRAGMA main.cache_size = -16384", nullptr, nullptr, nullptr);
        m_clock.start();
        m_attached.emplace(job, db);
    }

    // The foreign file, read-only: its own journal is never rolled back or written.
    void attach()
    {
        const QByteArray uri = Sql::fileUri(m_foreign, true).toUtf8();
        Statement statement = prepare(QStringLiteral("ATTACH DATABASE ?1 AS src"));
        sqlite3_bind_text(statement.get(), 1, uri.constData(), int(uri.size()), SQLITE_TRANSIENT);
        step(statement.get(), QStringLiteral("读取"), m_foreign);
        run(QStringLiteral("PRAGMA src.cache_size = -2048"));
        // The catalogue is read now: a file that is not a database, or a damaged one, ends here.
        run(QStringLiteral("select count(*) from src.sqlite_master"), QStringLiteral("读取"), m_foreign);
    }

    void run(const QString& sql, const QString& what = QStringLiteral("建立"), const QString& path = {})
    {
        Statement statement = prepare(sql, what, path);
        while (step(statement.get(), what, path.isEmpty() ? m_target : path) == SQLITE_ROW) {
        }
    }

    Statement prepare(const QString& sql, const QString& what = QStringLiteral("读取"), const QString& path = {})
    {
        sqlite3_stmt* raw = nullptr;
        const QByteArray text = sql.toUtf8();
        const int rc = sqlite3_prepare_v2(m_db.get(), text.constData(), int(text.size()), &raw, nullptr);
        Statement statement(raw);
        if (rc != SQLITE_OK)
            failed(what, path.isEmpty() ? m_foreign : path, rc);
        return statement;
    }

    int step(sqlite3_stmt* statement, const QString& what = QStringLiteral("读取"), const QString& path = {})
    {
        const int rc = sqlite3_step(statement);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            failed(what, path.isEmpty() ? m_foreign : path, sqlite3_extended_errcode(m_db.get()));
        return rc;
    }

    QStringList strings(const QString& sql, const QStringList& params = {})
    {
        Statement statement = prepare(sql);
        for (int i = 0; i < params.size(); ++i) {
            const QByteArray value = params[i].toUtf8();
            sqlite3_bind_text(statement.get(), i + 1, value.constData(), int(value.size()), SQLITE_TRANSIENT);
        }
        QStringList out;
        while (step(statement.get()) == SQLITE_ROW)
            for (int column = 0; column < sqlite3_column_count(statement.get()); ++column)
                out << columnText(statement.get(), column);
        return out;
    }

    qint64 count(const QString& sql)
    {
        Statement statement = prepare(sql);
        return step(statement.get()) == SQLITE_ROW ? sqlite3_column_int64(statement.get(), 0) : 0;
    }

    // Progress for the rows to come: `total` in all, counted by the rows this connection writes.
    void expectRows(qint64 total)
    {
        m_totalRows = total;
        m_changesBefore = sqlite3_total_changes(m_db.get());
    }

private:
    [[noreturn]] void failed(const QString& what, const QString& path, int code)
    {
        throwIfStopped(m_job);
        if ((code & 0xff) == SQLITE_INTERRUPT && !m_expired)
            throw Cancelled();
        // Running out of room is the new file's trouble, whatever was being read.
        if ((code & 0xff) == SQLITE_FULL && !m_target.isEmpty())
            fail(QStringLiteral("建立"), m_target, code);
        // What is wrong with the file from elsewhere is said in a phrase, for the caller's sentence.
        if (path == m_foreign)
            throw AppError(reason(code));
        fail(what, path, code);
    }

    // Whatever the file holds, reading it ends at the job's stop or after foreignReadMs.
    static int tick(void* self)
    {
        auto* reader = static_cast<Reader*>(self);
        if (reader->m_job && reader->m_job->stopped())
            return 1;
        if (reader->m_clock.elapsed() > foreignReadMs) {
            reader->m_expired = true;
            return 1;
        }
        if (reader->m_job && reader->m_totalRows > 0)
            reader->m_job->report(sqlite3_total_changes(reader->m_db.get()) - reader->m_changesBefore, reader->m_totalRows);
        return 0;
    }

    QString m_foreign;
    QString m_target;
    Job* m_job;
    Connection m_db;
    std::optional<Attached> m_attached;
    QElapsedTimer m_clock;
    bool m_expired = false;
    qint64 m_totalRows = 0;
    qint64 m_changesBefore = 0;
};

struct Table {
    QString name;
    QStringList columns;
};

} // namespace

TableCopy copyTables(const QString& foreign, const QString& target, const QStringList& layout, Job* job,
                     const QStringList& mayLack)
{
    if (!target.isEmpty())
        QFile::remove(target);
    // The new file goes again unless it was made whole.
    struct Remove {
        QString path;
        bool keep = false;
        ~Remove()
        {
            if (!keep && !path.isEmpty()) {
                QFile::remove(path);
                QFile::remove(path + QStringLiteral("-journal"));
            }
        }
    } remove{target};

    if (!QFileInfo(foreign).isFile())
        throw AppError(reason(SQLITE_CANTOPEN));
    TableCopy result;
    std::vector<Table> tables;
    {
        Reader reader(foreign, target, job);
        reader.attach();

        // The layout's tables first; its indexes are built after the rows are in, at a fraction
        // of the cost of keeping them up to date row by row.
        QStringList later;
        reader.run(QStringLiteral("BEGIN"));
        for (const QString& statement : layout) {
            if (statement.trimmed().startsWith(QLatin1String("CREATE TABLE"), Qt::CaseInsensitive))
                reader.run(statement);
            else
                later << statement;
        }
        for (const QString& name : reader.strings(QStringLiteral(
                 "select name from main.sqlite_master where type = 'table' and name not like 'sqlite\\_%' escape '\\' order by rowid")))
            tables.push_back({name, reader.strings(QStringLiteral("select name from pragma_table_info(?1, 'main')"), {name})});

        QStringList missingTables, standIns, missingColumns, absent;
        for (const Table& table : tables) {
            const QStringList entry = reader.strings(
                QStringLiteral("select type, sql from src.sqlite_master where name = ?1 collate nocase"), {table.name});
            if (entry.isEmpty()) {
                if (mayLack.contains(table.name))
                    absent << table.name;
                else
                    missingTables << table.name;
                continue;
            }
            // A view or a virtual table runs code of its own when read: only stored rows count.
            if (entry[0] != QLatin1String("table")
                || entry.value(1).trimmed().startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)) {
                standIns << table.name;
                continue;
            }
            // Column names are the same whatever the letter case, as the engine takes them.
            QMap<QString, QString> present;
            for (const QString& column :
                 reader.strings(QStringLiteral("select name from pragma_table_xinfo(?1, 'src')"), {table.name}))
                present.insert(column.toLower(), column);
            for (const QString& column : table.columns)
                if (!present.remove(column.toLower()))
                    missingColumns << table.name + QLatin1Char('.') + column;
            for (const QString& column : std::as_const(present))
                result.leftOut << table.name + QLatin1Char('.') + column;
        }
        if (!tables.empty() && missingTables.size() + absent.size() == qsizetype(tables.size()))
            throw AppError(QStringLiteral("不是本程序的数据文件"));
        QStringList problems;
        if (!missingTables.isEmpty())
            problems << QStringLiteral("缺少表%1").arg(listed(missingTables));
        if (!standIns.isEmpty())
            problems << QStringLiteral("%1不是存放数据的表（是视图或虚拟表）").arg(listed(standIns));
        if (!missingColumns.isEmpty())
            problems << QStringLiteral("缺少列%1").arg(listed(missingColumns));
        if (!problems.isEmpty())
            throw AppError(problems.join(QStringLiteral("；")));

        if (target.isEmpty()) {
            // Only checking: the pages of the whole file, as the copy would read them.
            const QStringList verdict = reader.strings(QStringLiteral("PRAGMA src.quick_check(1)"));
            if (verdict.value(0) != QLatin1String("ok"))
                throw AppError(reason(SQLITE_CORRUPT));
            return result;
        }

        // A table made later than the file stays empty in the copy.
        std::erase_if(tables, [&absent](const Table& table) { return absent.contains(table.name); });
        qint64 rows = 0;
        for (const Table& table : tables) {
            const qint64 count = reader.count(QStringLiteral("select count(*) from src.") + quoted(table.name));
            result.rows.insert(table.name, count);
            rows += count;
        }
        reader.expectRows(rows);
        for (const Table& table : tables) {
            QStringList columns;
            for (const QString& column : table.columns)
                columns << quoted(column);
            const QString list = columns.join(QStringLiteral(", "));
            const QString copy = QStringLiteral("insert into main.%1 (%2) select %2 from src.%1").arg(quoted(table.name), list);
            // Each row keeps its key, which other tables may name, in the order the file keeps
            // them, where it has one (a table without rowid has not).
            QString statement = QStringLiteral("insert into main.%1 (rowid, %2) select rowid, %2 from src.%1 order by rowid")
                                    .arg(quoted(table.name), list);
            try {
                reader.prepare(statement);
            } catch (const AppError&) {
                throwIfStopped(job);
                statement = copy;
            }
            reader.run(statement, QStringLiteral("读取"), foreign);
        }
        for (const QString& statement : later)
            reader.run(statement);
        reader.run(QStringLiteral("COMMIT"));
        reader.run(QStringLiteral("DETACH DATABASE src"));
    }
    remove.keep = true;
    return result;
}

} // namespace SqliteBackup
