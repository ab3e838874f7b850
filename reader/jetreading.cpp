// SPDX-License-Identifier: GPL-2.0-or-later
#include "jetreading.h"

#include "frameout.h"

#include <QDate>
#include <QFile>
#include <QVariantList>
#include <cmath>
#include <memory>
#include <vector>

// glib first: mdbtools.h uses its types without including it in C++.
#include <glib.h>
#include <mdbtools.h>

namespace JetReading {

namespace {

// Long texts (the rich-text notes) must come across whole: a value that fills the buffer may have
// been cut, and is refused rather than shortened. libmdb may fill any bound buffer up to this
// size, so every buffer has it; pages never written are never allocated.
constexpr size_t kBindSize = 4 * 1024 * 1024;
// An OLE object larger than this is no picture or note of an office program.
constexpr size_t kMaxOleBytes = 32 * 1024 * 1024;

// Access counts days from 1899-12-30; the fraction is the time of day, which a date drops. For
// days before that the whole part is negative and the fraction still runs forward.
QVariant isoDate(double days)
{
    static const QDate epoch(1899, 12, 30);
    if (!std::isfinite(days) || std::abs(days) > 3.0e6)
        return {};
    return epoch.addDays(qint64(std::trunc(days))).toString(Qt::ISODate);
}

QVariant fromOwned(char* text, bool asNumber)
{
    if (!text)
        return {};
    const QString out = QString::fromUtf8(text);
    g_free(text);
    return asNumber ? QVariant(out.toDouble()) : QVariant(out);
}

// In the words the parent uses for a file it cannot read, with the table where it broke.
QString damagedTable(const QString& path, const QString& table)
{
    return QStringLiteral("“%1”文件已损坏或格式不对，无法读取（表“%2”）").arg(path, table);
}

class TableReader {
public:
    TableReader(FrameOut& out, const QString& path, MdbTableDef* table) : m_out(out), m_path(path), m_table(table) {}
    ~TableReader() { mdb_free_tabledef(m_table); }

    [[noreturn]] void serve()
    {
        if (!mdb_read_columns(m_table) || !m_table->columns || m_table->columns->len != m_table->num_cols)
            m_out.refuse(damaged());
        QVariantList names;
        m_buffers.resize(m_table->num_cols);
        m_lengths.resize(m_table->num_cols);
        for (unsigned i = 0; i < m_table->num_cols; ++i) {
            MdbColumn* col = column(int(i));
            if (!col)
                m_out.refuse(damaged());
            names << QString::fromUtf8(col->name);
            // Only text comes through libmdb's text conversion; everything else is read raw.
            if (col->col_type == MDB_TEXT || col->col_type == MDB_MEMO || col->col_type == MDB_OLE) {
                m_buffers[i] = std::make_unique_for_overwrite<char[]>(kBindSize);
                if (mdb_bind_column(m_table, int(i) + 1, m_buffers[i].get(), &m_lengths[i]) < 0)
                    m_out.refuse(damaged());
            }
        }
        m_out.values(Frames::Type::Columns, names);
        m_out.values(Frames::Type::RowCount, {qint64(m_table->num_rows)});
        if (mdb_rewind_table(m_table) != 0)
            m_out.refuse(damaged());
        QVariantList row;
        while (mdb_fetch_row(m_table)) {
            row.clear();
            for (unsigned i = 0; i < m_table->num_cols; ++i)
                row << value(int(i));
            m_out.values(Frames::Type::Row, row);
        }
        m_out.end();
    }

private:
    MdbColumn* column(int i) const { return static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i)); }
    QString damaged() const { return damagedTable(m_path, QString::fromUtf8(m_table->name)); }
    QVariant value(int i);
    QVariant boundText(int i);
    QVariant oleBytes(int i);

    FrameOut& m_out;
    QString m_path;
    MdbTableDef* m_table;
    std::vector<std::unique_ptr<char[]>> m_buffers;
    std::vector<int> m_lengths;
};

QVariant TableReader::value(int i)
{
    MdbColumn* col = column(i);
    MdbHandle* mdb = m_table->entry->mdb;
    // A yes/no field keeps its value in the null mask: set means no.
    if (col->col_type == MDB_BOOL)
        return col->cur_value_len ? 0 : 1;
    // libmdb reports a null and a zero-length text alike, with no bytes.
    if (col->cur_value_len == 0)
        return {};
    const int start = col->cur_value_start;
    const auto fits = [&](int bytes) { return start >= 0 && bytes >= 0 && qint64(start) + bytes <= qint64(mdb->fmt->pg_size); };
    const auto need = [&](int bytes) {
        if (!fits(bytes))
            m_out.refuse(damaged());
    };
    unsigned char* row = mdb->pg_buf;
    switch (col->col_type) {
    case MDB_BYTE: need(1); return int(mdb_get_byte(row, start));
    case MDB_INT: need(2); return int(qint16(mdb_get_int16(row, start)));
    case MDB_LONGINT: need(4); return qint64(qint32(mdb_get_int32(row, start)));
    case MDB_FLOAT: need(4); return double(mdb_get_single(row, start));
    case MDB_DOUBLE: need(8); return mdb_get_double(row, start);
    case MDB_DATETIME: need(8); return isoDate(mdb_get_double(row, start));
    case MDB_MONEY: need(8); return fromOwned(mdb_money_to_string(mdb, start), true);
    case MDB_NUMERIC: need(17); return fromOwned(mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec), true);
    case MDB_REPID: need(16); return fromOwned(mdb_uuid_to_string(row, start), false);
    case MDB_BINARY:
        need(col->cur_value_len);
        return QByteArray(reinterpret_cast<const char*>(row) + start, col->cur_value_len);
    case MDB_TEXT:
    case MDB_MEMO: return boundText(i);
    case MDB_OLE: return oleBytes(i);
    default: break;
    }
    m_out.refuse(QStringLiteral("表“%1”的字段“%2”的类型（%3）无法读取。")
                     .arg(QString::fromUtf8(m_table->name), QString::fromUtf8(col->name))
                     .arg(col->col_type));
}

QVariant TableReader::boundText(int i)
{
    const int length = m_lengths[size_t(i)];
    if (length < 0)
        m_out.refuse(damaged());
    if (size_t(length) + 1 >= kBindSize)
        m_out.refuse(QStringLiteral("表“%1”的字段“%2”中有一段文字太长，无法完整读取。")
                         .arg(QString::fromUtf8(m_table->name), QString::fromUtf8(column(i)->name)));
    return QString::fromUtf8(m_buffers[size_t(i)].get(), length);
}

QVariant TableReader::oleBytes(int i)
{
    size_t size = 0;
    void* bytes = mdb_ole_read_full(m_table->entry->mdb, column(i), &size);
    if (!bytes && size != 0)
        m_out.refuse(damaged());
    if (size > kMaxOleBytes) {
        free(bytes);
        m_out.refuse(damaged());
    }
    QByteArray out(static_cast<const char*>(bytes), qsizetype(size));
    free(bytes);
    return out;
}

} // namespace

void serve(FrameOut& out, const QString& path, const QString& tableName)
{
    // Jet 3 files carry text in the code page of the computer that wrote them: Chinese offices
    // wrote GBK. The reader takes the code page from the environment when it opens a file.
    if (!qEnvironmentVariableIsSet("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "GBK");
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        out.refuse(QStringLiteral("无法打开 Access 数据文件“%1”。").arg(path));
    if (!mdb_read_catalog(mdb, MDB_TABLE) || !mdb->catalog)
        out.refuse(QStringLiteral("无法读取 Access 数据文件“%1”的表目录。").arg(path));
    // Only now: libmdb reserves the bind size for every column it reads, the catalogue's too,
    // which would take much of the child's address space for nothing.
    mdb_set_bind_size(mdb, kBindSize);
    QVariantList names;
    for (guint i = 0; i < mdb->num_catalog && i < mdb->catalog->len; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (!entry || entry->object_type != MDB_TABLE)
            continue;
        const QString name = QString::fromUtf8(entry->object_name);
        if (tableName.isNull()) {
            names << name;
            continue;
        }
        if (name.compare(tableName, Qt::CaseInsensitive) != 0)
            continue;
        MdbTableDef* table = mdb_read_table(entry);
        if (!table)
            out.refuse(damagedTable(path, name));
        TableReader(out, path, table).serve();
    }
    if (!tableName.isNull())
        out.refuse(QStringLiteral("老版本数据文件中没有表“%1”。").arg(tableName));
    out.values(Frames::Type::Columns, names);
    out.end();
}

} // namespace JetReading
