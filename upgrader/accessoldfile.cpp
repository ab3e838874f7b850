// SPDX-License-Identifier: GPL-2.0-or-later
#include "accessoldfile.h"

#include "childreader.h"
#include "errors.h"

#include <QFileInfo>

namespace {

// Values as the child sends them, in the forms OldTable promises.
bool storable(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::QString:
    case QMetaType::QByteArray: return true;
    default: return false;
    }
}

QStringList textsOf(ChildReader& child, const QVariantList& values)
{
    QStringList texts;
    for (const QVariant& v : values) {
        if (v.typeId() != QMetaType::QString)
            child.fail();
        texts << v.toString();
    }
    return texts;
}

class AccessOldTable : public OldTable {
public:
    AccessOldTable(const QString& path, const QString& name)
        : m_child(QStringLiteral("jet"), path, {name}),
          // Every row takes bytes of the file; a stream of more rows than that is a loop.
          m_maxRows(QFileInfo(path).size() / 2)
    {
        QVariantList values;
        if (!Frames::decodeValues(m_child.expect(Frames::Type::Columns), &values) || values.isEmpty())
            m_child.fail();
        m_columns = textsOf(m_child, values);
        if (!Frames::decodeValues(m_child.expect(Frames::Type::RowCount), &values) || values.size() != 1)
            m_child.fail();
        // Only shown while copying: kept within what the file could hold.
        m_rowCount = qBound<qint64>(0, values[0].toLongLong(), m_maxRows);
    }

    QStringList columns() const override { return m_columns; }
    qint64 rowCount() const override { return m_rowCount; }
    bool next() override
    {
        const ChildReader::Frame frame = m_child.next();
        if (frame.type == Frames::Type::End)
            return false;
        if (frame.type != Frames::Type::Row || ++m_rowsRead > m_maxRows || !Frames::decodeValues(frame.payload, &m_row)
            || m_row.size() != m_columns.size())
            m_child.fail();
        for (const QVariant& v : std::as_const(m_row))
            if (!storable(v))
                m_child.fail();
        return true;
    }
    QVariant value(int column) const override { return m_row.value(column); }

private:
    ChildReader m_child;
    qint64 m_maxRows;
    qint64 m_rowCount = 0;
    qint64 m_rowsRead = 0;
    QStringList m_columns;
    QVariantList m_row;
};

} // namespace

AccessOldFile::AccessOldFile(const QString& path) : m_path(path)
{
    ChildReader child(QStringLiteral("jet"), path);
    QVariantList names;
    if (!Frames::decodeValues(child.expect(Frames::Type::Columns), &names))
        child.fail();
    m_tables = textsOf(child, names);
    // Every Access file lists at least its own system tables: an empty catalogue is a damaged one.
    if (m_tables.isEmpty() || child.next().type != Frames::Type::End)
        child.fail();
}

// The child lists the file's tables only: its queries are never read.
OldFile::Kind AccessOldFile::kindOf(const QString& name)
{
    for (const QString& table : std::as_const(m_tables))
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return Kind::Table;
    return Kind::Missing;
}

std::unique_ptr<OldTable> AccessOldFile::table(const QString& name)
{
    for (const QString& table : std::as_const(m_tables))
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return std::make_unique<AccessOldTable>(m_path, table);
    throw DatabaseError(QStringLiteral("老版本数据文件中没有表“%1”。").arg(name));
}
