// SPDX-License-Identifier: GPL-2.0-or-later
#include "dumprows.h"

#include "errors.h"
#include "servercopy.h"
#include "serverdump.h"
#include "serverlayout.h"
#include "sql.h"

#include <QSet>
#include <memory>

namespace DumpRows {

namespace {

// As [[noreturn]], it lets identifier() end on a refusal without returning a value. The message
// quotes at most the first 200 bytes of the line, so a long one cannot flood it.
[[noreturn]] void notOurs(const QByteArray& line)
{
    throw AppError(QStringLiteral("备份中的数据与本程序的数据表不符，没有装入：\n%1")
                       .arg(QString::fromUtf8(line.left(200))));
}

// Reads one identifier at `at`: "quoted" (with "" for a quote) or bare letters, digits and _.
QString identifier(const QByteArray& line, qsizetype& at)
{
    // On return `at` stands on the first byte after the identifier, closing quote included, where
    // the next expect() goes on.
    if (at < line.size() && line[at] == '"') {
        QByteArray name;
        for (++at; at < line.size(); ++at) {
            if (line[at] == '"') {
                // A doubled quote stands for one quote inside the name: "a""b" is read as a"b.
                if (at + 1 < line.size() && line[at + 1] == '"') {
                    name += '"';
                    ++at;
                    continue;
                }
                ++at;
                return QString::fromUtf8(name);
            }
            name += line[at];
        }
        // Reached when the line ends before the closing quote.
        notOurs(line);
    }
    const qsizetype start = at;
    // The cast is needed because bytes of UTF-8 text can be negative as char, which std::isalnum
    // does not accept.
    while (at < line.size() && (std::isalnum(static_cast<unsigned char>(line[at])) || line[at] == '_'))
        ++at;
    if (at == start)
        notOurs(line);
    return QString::fromLatin1(line.mid(start, at - start));
}

void expect(const QByteArray& line, qsizetype& at, const char* text)
{
    const QByteArray wanted(text);
    // mid() gives a shorter piece near the end of the line, so a line that is cut off is refused
    // instead of read past its end.
    if (line.mid(at, wanted.size()) != wanted)
        notOurs(line);
    at += wanted.size();
}

} // namespace

Block header(const QByteArray& line)
{
    // One position walks the whole line: each step starts where the last one stopped, so nothing
    // between the parts goes unchecked.
    qsizetype at = 0;
    expect(line, at, "COPY public.");
    Block block;
    block.table = identifier(line, at);
    if (!ServerLayout::tables().contains(block.table))
        notOurs(line);
    // The key the server's tables have beyond the register's columns comes along, so rows keep it.
    const QStringList known = ServerLayout::columns(block.table) << QStringLiteral("rowid");
    expect(line, at, " (");
    for (;;) {
        const QString column = identifier(line, at);
        if (!known.contains(column) || block.columns.contains(column))
            notOurs(line);
        block.columns << column;
        // Whatever is not a comma and a blank ends the list; the expect() after the loop then
        // decides whether it was the proper ending.
        if (line.mid(at, 2) == ", ") {
            at += 2;
            continue;
        }
        break;
    }
    expect(line, at, ") FROM stdin;");
    // Text after the semicolon is refused too, so the line holds this one statement and nothing
    // else.
    if (at != line.size())
        notOurs(line);
    return block;
}

QStringList load(const QSqlDatabase& db, const QString& archive, const QStringList& entries, SqliteBackup::Job* job)
{
    constexpr qsizetype batch = 1 << 20;
    Transaction transaction(db);
    // The triggers are switched off inside the transaction, so a failure before the commit does
    // not leave them off.
    const QStringList tables = ServerLayout::tables();
    for (const QString& table : tables)
        Sql::exec(db, QStringLiteral("alter table \"%1\" disable trigger user").arg(table));
    QStringList filled;
    // Says where the reader stands: null between blocks, set while the rows of one table are
    // coming in.
    std::unique_ptr<ServerCopy> copy;
    QByteArray rows;
    ServerDump::readEntries(
        archive, entries,
        [&](const QByteArray& line) {
            if (!copy) {
                // Between blocks pg_restore writes settings and comments: none of it is taken.
                if (!line.startsWith("COPY "))
                    return;
                const Block block = header(line);
                // With each table taken once, the number of tables filled can be held against the
                // number of entries at the end.
                if (filled.contains(block.table))
                    notOurs(line);
                filled << block.table;
                copy = std::make_unique<ServerCopy>(db, block.table, block.columns);
                return;
            }
            // A backslash within a value is written doubled in COPY text, so no row can be
            // mistaken for this end mark.
            if (line == "\\.") {
                copy->addRows(rows);
                rows.clear();
                copy->finish();
                copy.reset();
                return;
            }
            // Rows are passed on as they came, each with its line end put back, and sent in pieces
            // of about 1 MiB (1 << 20 bytes) so that a large table is not gathered in memory.
            rows += line;
            rows += '\n';
            if (rows.size() >= batch) {
                copy->addRows(rows);
                rows.clear();
            }
        },
        job);
    // A block still open here never had its end mark, so its rows may be cut short; the last name
    // in `filled` is that block's table.
    if (copy)
        throw AppError(QStringLiteral("备份中表“%1”的数据不完整，没有装入。").arg(filled.last()));
    // An entry whose text opened no block of ours brought something else instead.
    if (filled.size() != entries.size())
        throw AppError(QStringLiteral("备份中的数据与本程序的数据表不符，没有装入。"));
    // The triggers come back before the commit, so no committed state has them off.
    for (const QString& table : tables)
        Sql::exec(db, QStringLiteral("alter table \"%1\" enable trigger user").arg(table));
    transaction.commit();
    return filled;
}

} // namespace DumpRows
