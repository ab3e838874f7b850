#include "accessoldfile.h"

#include "errors.h"

#include <QDate>
#include <QFile>
#include <cmath>
#include <memory>
#include <vector>

// glib first: mdbtools.h uses its types without including it in C++.
#include <glib.h>
#include <mdbtools.h>

namespace {

// Long texts (the rich-text notes) must come across whole: a value that fills the buffer may have
// been cut, and is refused rather than shortened. libmdb may fill any bound buffer up to this
// size, so every buffer has it; pages never written are never allocated.
constexpr size_t kBindSize = 4 * 1024 * 1024;

// Access counts days from 1899-12-30; the fraction is the time of day, which a date drops. For
// days before that the whole part is negative and the fraction still runs forward.
QString isoDate(double days)
{
    static const QDate epoch(1899, 12, 30);
    return epoch.addDays(qint64(std::trunc(days))).toString(Qt::ISODate);
}

QString fromOwned(char* text)
{
    const QString out = QString::fromUtf8(text);
    g_free(text);
    return out;
}

class AccessOldTable : public OldTable {
public:
    explicit AccessOldTable(MdbTableDef* table) : m_table(table)
    {
        mdb_read_columns(m_table);
        m_buffers.resize(m_table->num_cols);
        m_lengths.resize(m_table->num_cols);
        for (unsigned i = 0; i < m_table->num_cols; ++i) {
            MdbColumn* col = column(int(i));
            m_columns << QString::fromUtf8(col->name);
            // Only text comes through libmdb's text conversion; everything else is read raw.
            if (col->col_type == MDB_TEXT || col->col_type == MDB_MEMO || col->col_type == MDB_OLE) {
                m_buffers[i] = std::make_unique_for_overwrite<char[]>(kBindSize);
                mdb_bind_column(m_table, int(i) + 1, m_buffers[i].get(), &m_lengths[i]);
            }
        }
        mdb_rewind_table(m_table);
    }
    ~AccessOldTable() override { mdb_free_tabledef(m_table); }

    QStringList columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_table->num_rows; }
    bool next() override { return mdb_fetch_row(m_table) != 0; }
    QVariant value(int i) const override;

private:
    MdbColumn* column(int i) const { return static_cast<MdbColumn*>(g_ptr_array_index(m_table->columns, i)); }
    QString boundText(int i) const;
    QByteArray oleBytes(int i) const;

    MdbTableDef* m_table;
    QStringList m_columns;
    std::vector<std::unique_ptr<char[]>> m_buffers;
    std::vector<int> m_lengths;
};

QVariant AccessOldTable::value(int i) const
{
    MdbColumn* col = column(i);
    MdbHandle* mdb = m_table->entry->mdb;
    // A yes/no field keeps its value in the null mask: set means no.
    if (col->col_type == MDB_BOOL)
        return col->cur_value_len ? 0 : 1;
    // libmdb reports a null and a zero-length text alike, with no bytes.
    if (col->cur_value_len == 0)
        return {};
    unsigned char* row = mdb->pg_buf;
    const int start = col->cur_value_start;
    switch (col->col_type) {
    case MDB_BYTE: return int(mdb_get_byte(row, start));
    case MDB_INT: return int(qint16(mdb_get_int16(row, start)));
    case MDB_LONGINT: return qint64(qint32(mdb_get_int32(row, start)));
    case MDB_FLOAT: return double(mdb_get_single(row, start));
    case MDB_DOUBLE: return mdb_get_double(row, start);
    case MDB_DATETIME: return isoDate(mdb_get_double(row, start));
    case MDB_MONEY: return fromOwned(mdb_money_to_string(mdb, start)).toDouble();
    case MDB_NUMERIC:
        return fromOwned(mdb_numeric_to_string(mdb, start, col->col_scale, col->col_prec)).toDouble();
    case MDB_REPID: return fromOwned(mdb_uuid_to_string(row, start));
    case MDB_BINARY: return QByteArray(reinterpret_cast<const char*>(row) + start, col->cur_value_len);
    case MDB_TEXT:
    case MDB_MEMO: return boundText(i);
    case MDB_OLE: return oleBytes(i);
    default: break;
    }
    throw DatabaseError(QStringLiteral("表“%1”的字段“%2”的类型（%3）无法读取。")
                            .arg(QString::fromUtf8(m_table->name), m_columns[i]).arg(col->col_type));
}

QString AccessOldTable::boundText(int i) const
{
    const int length = m_lengths[size_t(i)];
    if (size_t(length) + 1 >= kBindSize)
        throw DatabaseError(QStringLiteral("表“%1”的字段“%2”中有一段文字太长，无法完整读取。")
                                .arg(QString::fromUtf8(m_table->name), m_columns[i]));
    return QString::fromUtf8(m_buffers[size_t(i)].get(), length);
}

QByteArray AccessOldTable::oleBytes(int i) const
{
    size_t size = 0;
    void* bytes = mdb_ole_read_full(m_table->entry->mdb, column(i), &size);
    QByteArray out(static_cast<const char*>(bytes), qsizetype(size));
    free(bytes);
    return out;
}

} // namespace

struct AccessOldFile::Reader {
    MdbHandle* mdb = nullptr;
    ~Reader()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

AccessOldFile::AccessOldFile(const QString& path) : m_reader(std::make_unique<Reader>())
{
    // Jet 3 files carry text in the code page of the computer that wrote them: Chinese offices
    // wrote GBK. The reader takes the code page from the environment when it opens a file.
    if (!qEnvironmentVariableIsSet("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "GBK");
    MdbHandle* mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!mdb)
        throw AppError(QStringLiteral("无法打开 Access 数据文件“%1”。").arg(path));
    m_reader->mdb = mdb;
    mdb_set_bind_size(mdb, kBindSize);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        throw AppError(QStringLiteral("无法读取 Access 数据文件“%1”的表目录。").arg(path));
}

AccessOldFile::~AccessOldFile() = default;

std::unique_ptr<OldTable> AccessOldFile::table(const QString& name)
{
    for (guint i = 0; i < m_reader->mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(m_reader->mdb->catalog, i));
        if (entry->object_type != MDB_TABLE || QString::fromUtf8(entry->object_name).compare(name, Qt::CaseInsensitive))
            continue;
        if (MdbTableDef* table = mdb_read_table(entry))
            return std::make_unique<AccessOldTable>(table);
    }
    throw DatabaseError(QStringLiteral("老版本数据文件中没有表“%1”。").arg(name));
}
