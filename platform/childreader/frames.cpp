// SPDX-License-Identifier: GPL-2.0-or-later
#include "frames.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QtEndian>
#include <cstring>

namespace Frames {

namespace {

// Turns lists of QVariant into bytes and back, and builds the header that goes before a payload. A
// value is one tag byte and a body whose form the tag decides: nothing for null, fixed-width
// numbers, or a length and that many bytes. encodeValues writes the values one after another
// without a count, so decodeValues reads through a Cursor until the payload is used up. The tag
// bytes are the enumerators' positions, so encoder and decoder must agree on their order.
enum class Tag : quint8 { Null, Integer, Real, Text, Bytes, Boolean, Date, DateTime, Time };

void put(QByteArray& out, const void* bytes, qsizetype n)
{
    out.append(static_cast<const char*>(bytes), n);
}

template <typename T> void putNumber(QByteArray& out, T value)
{
    // Fixes the byte order whatever the machine; callers name T, since its width is part of the
    // format. A quint32 of 5 becomes 05 00 00 00.
    const T le = qToLittleEndian(value);
    put(out, &le, sizeof le);
}

// The layout Cursor::blob reads back after the tag: the text "ab" becomes 03, 02 00 00 00, 61 62.
// The length counts bytes, not characters.
void putBlob(QByteArray& out, Tag tag, const QByteArray& bytes)
{
    out.append(char(tag));
    putNumber<quint32>(out, quint32(bytes.size()));
    out.append(bytes);
}

// Reads front to back; every read checks what is left first.
class Cursor {
public:
    explicit Cursor(const QByteArray& data) : m_data(data) {}
    bool atEnd() const { return m_at == m_data.size(); }
    template <typename T> bool number(T* value)
    {
        // Compares with what is left, so m_at never passes the end; a failed read moves nothing.
        if (m_data.size() - m_at < qsizetype(sizeof(T)))
            return false;
        *value = qFromLittleEndian<T>(m_data.constData() + m_at);
        m_at += sizeof(T);
        return true;
    }
    bool blob(QByteArray* bytes)
    {
        quint32 n = 0;
        // Checked before mid(), which would quietly return a shorter array. With 10 bytes left, a
        // length of 11 fails.
        if (!number(&n) || qint64(n) > m_data.size() - m_at)
            return false;
        *bytes = m_data.mid(m_at, n);
        m_at += n;
        return true;
    }

private:
    // A reference, so the payload must outlive the cursor.
    const QByteArray& m_data;
    qsizetype m_at = 0;
};

bool decodeOne(Cursor& in, QVariant* value)
{
    quint8 tag = 0;
    if (!in.number(&tag))
        return false;
    // A byte that matches no tag, such as 9, leaves the switch and is refused at the end.
    switch (Tag(tag)) {
    case Tag::Null: *value = QVariant(); return true;
    case Tag::Integer: {
        qint64 n = 0;
        if (!in.number(&n))
            return false;
        *value = n;
        return true;
    }
    case Tag::Real: {
        quint64 bits = 0;
        if (!in.number(&bits))
            return false;
        double d = 0;
        std::memcpy(&d, &bits, sizeof d);
        *value = d;
        return true;
    }
    case Tag::Text: {
        QByteArray bytes;
        if (!in.blob(&bytes))
            return false;
        *value = QString::fromUtf8(bytes);
        return true;
    }
    case Tag::Bytes: {
        QByteArray bytes;
        if (!in.blob(&bytes))
            return false;
        *value = bytes;
        return true;
    }
    case Tag::Boolean: {
        quint8 b = 0;
        // Only the two bytes the encoder writes are accepted.
        if (!in.number(&b) || b > 1)
            return false;
        *value = bool(b);
        return true;
    }
    case Tag::Date: {
        qint64 day = 0;
        if (!in.number(&day))
            return false;
        const QDate date = QDate::fromJulianDay(day);
        *value = date.isValid() ? QVariant(date) : QVariant();
        return date.isValid();
    }
    case Tag::DateTime: {
        qint64 day = 0;
        qint32 msecs = 0;
        if (!in.number(&day) || !in.number(&msecs))
            return false;
        const QDate date = QDate::fromJulianDay(day);
        // Gives an invalid time outside 0 to 86399999, which the next check turns into a refusal.
        const QTime time = QTime::fromMSecsSinceStartOfDay(msecs);
        if (!date.isValid() || !time.isValid())
            return false;
        *value = QDateTime(date, time);
        return true;
    }
    case Tag::Time: {
        qint32 msecs = 0;
        if (!in.number(&msecs))
            return false;
        const QTime time = QTime::fromMSecsSinceStartOfDay(msecs);
        *value = time;
        return time.isValid();
    }
    }
    return false;
}

} // namespace

// Leaves *maxPayload untouched when it returns false.
bool knownType(quint8 type, qint64* maxPayload)
{
    switch (Type(type)) {
    case Type::Columns:
    case Type::RowCount:
    case Type::Row:
    case Type::Refusal:
    case Type::End: *maxPayload = maxRecordBytes; return true;
    case Type::Image: *maxPayload = maxImageBytes; return true;
    }
    return false;
}

QByteArray header(Type type, qint64 payloadBytes)
{
    QByteArray out;
    // The length field is 32 bits wide, so payloadBytes must fit it; the largest cap, 268435464,
    // does. A Row of 9 bytes gets 09 00 00 00 52.
    putNumber<quint32>(out, quint32(payloadBytes));
    out.append(char(type));
    return out;
}

QByteArray encodeValues(const QVariantList& values)
{
    QByteArray out;
    for (const QVariant& v : values) {
        // A date or time that is none (a cell that failed to convert) goes as null.
        const bool invalidDate = (v.typeId() == QMetaType::QDate && !v.toDate().isValid())
            || (v.typeId() == QMetaType::QDateTime && !v.toDateTime().isValid())
            || (v.typeId() == QMetaType::QTime && !v.toTime().isValid());
        // In Qt 6 isNull() does not look inside a date or time, hence the second test. Sent as it
        // is, an invalid date would make decodeValues refuse the whole payload, and an invalid
        // time would arrive as midnight.
        if (v.isNull() || invalidDate) {
            out.append(char(Tag::Null));
            continue;
        }
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
            // The narrower types are all widened to 8 bytes and come back as qint64.
            out.append(char(Tag::Integer));
            putNumber<qint64>(out, v.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float: {
            out.append(char(Tag::Real));
            const double d = v.toDouble();
            quint64 bits = 0;
            std::memcpy(&bits, &d, sizeof bits);
            putNumber<quint64>(out, bits);
            break;
        }
        case QMetaType::QByteArray: putBlob(out, Tag::Bytes, v.toByteArray()); break;
        case QMetaType::Bool:
            out.append(char(Tag::Boolean));
            out.append(char(v.toBool() ? 1 : 0));
            break;
        case QMetaType::QDate:
            out.append(char(Tag::Date));
            putNumber<qint64>(out, v.toDate().toJulianDay());
            break;
        case QMetaType::QDateTime: {
            // Only the date and the time of day travel, without a zone; the decoder builds a local
            // date-time from them.
            const QDateTime dt = v.toDateTime();
            out.append(char(Tag::DateTime));
            putNumber<qint64>(out, dt.date().toJulianDay());
            putNumber<qint32>(out, dt.time().msecsSinceStartOfDay());
            break;
        }
        case QMetaType::QTime:
            out.append(char(Tag::Time));
            putNumber<qint32>(out, v.toTime().msecsSinceStartOfDay());
            break;
        // Types without a case of their own arrive as text: a quint64 of 42 comes back as the
        // string "42".
        default: putBlob(out, Tag::Text, v.toString().toUtf8()); break;
        }
    }
    return out;
}

bool decodeValues(const QByteArray& payload, QVariantList* values)
{
    values->clear();
    Cursor in(payload);
    // Each successful decodeOne takes at least the tag byte, so the loop ends. An empty payload is
    // a valid empty list; after a failure the list still holds the values read before it.
    while (!in.atEnd()) {
        QVariant value;
        if (!decodeOne(in, &value))
            return false;
        values->append(value);
    }
    return true;
}

} // namespace Frames
