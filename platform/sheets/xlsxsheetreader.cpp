#include "xlsxsheetreader.h"

#include "textreplace.h"

#include "errors.h"
#include "ziparchive.h"

#include <QDateTime>
#include <QRegularExpression>


namespace {

const QString kRelationshipsNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");

// "AD17" gives column 29 (0-based) and row 17; either is -1 when absent.
void splitReference(QStringView reference, int& column, int& row)
{
    int c = 0, i = 0;
    for (; i < reference.size() && reference[i].isLetter(); ++i)
        c = c * 26 + (reference[i].toUpper().unicode() - u'A' + 1);
    column = c - 1;
    bool ok = false;
    row = reference.mid(i).toInt(&ok);
    if (!ok)
        row = -1;
}

// Characters the file format cannot hold as they are come as "_xHHHH_".
QString unescape(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    return replaceMatches(text, escaped, [](const QRegularExpressionMatch& m) {
        return QString(QChar(char16_t(m.captured(1).toUShort(nullptr, 16))));
    });
}

// The text of a string item (<si> or <is>): its <t> elements, runs included, phonetic hints not.
QString readStringItem(QXmlStreamReader& xml)
{
    const QString end = xml.name().toString();
    QString text;
    int phonetic = 0;
    while (xml.readNext() != QXmlStreamReader::Invalid) {
        if (xml.isStartElement()) {
            if (xml.name() == u"rPh")
                ++phonetic;
            else if (xml.name() == u"t" && !phonetic)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (xml.isEndElement()) {
            if (xml.name() == u"rPh")
                --phonetic;
            else if (xml.name() == end)
                break;
        }
    }
    return unescape(text);
}

bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format shows a date or time when it has a date or time token outside quotes, escapes and
// [colour] brackets.
bool isDateFormatCode(const QString& code)
{
    bool quoted = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == u'\\' || c == u'_' || c == u'*')
            ++i;
        else if (c == u'[') {
            const qsizetype close = code.indexOf(u']', i);
            if (close < 0)
                return false;
            i = close;
        } else if (QStringLiteral("dDmMyYhHsS").contains(c))
            return true;
        else if (c == u';')
            return false; // the first section decides
    }
    return false;
}

QString resolveTarget(const QString& target)
{
    if (target.startsWith(u'/'))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

} // namespace

XlsxSheetReader::XlsxSheetReader(const QString& path) : m_path(path), m_zip(std::make_unique<ZipArchive>(path))
{
    if (!m_zip->isOpen())
        fail(QStringLiteral("文件已损坏或不是 xlsx 工作簿"));
    const Parts parts = findParts();
    readStyles(readPart(parts.styles, false));
    readSharedStrings(readPart(parts.sharedStrings, false));
    openSheet(parts.sheet);
}

XlsxSheetReader::~XlsxSheetReader()
{
    m_sheetFile.reset(); // before the archive it reads from
}

void XlsxSheetReader::fail(const QString& reason) const
{
    throw AppError(QStringLiteral("无法读取电子表格文件“%1”：%2。").arg(m_path, reason));
}

// An optional part that is missing reads as empty.
QByteArray XlsxSheetReader::readPart(const QString& name, bool required)
{
    const auto part = m_zip->openEntry(name);
    if (!part) {
        if (required)
            fail(QStringLiteral("缺少“%1”部分，不是 xlsx 工作簿").arg(name));
        return {};
    }
    QByteArray bytes;
    char buffer[65536];
    qint64 n = 0;
    while ((n = part->read(buffer, sizeof buffer)) > 0)
        bytes.append(buffer, n);
    if (n < 0)
        fail(QStringLiteral("“%1”已损坏").arg(name));
    return bytes;
}

XlsxSheetReader::Parts XlsxSheetReader::findParts()
{
    QString firstSheetId;
    QXmlStreamReader workbook(readPart(QStringLiteral("xl/workbook.xml"), true));
    while (!workbook.atEnd()) {
        if (workbook.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (workbook.name() == u"workbookPr") {
            const auto v = workbook.attributes().value(QStringLiteral("date1904"));
            m_date1904 = v == u"1" || v == u"true";
        } else if (workbook.name() == u"sheet" && firstSheetId.isEmpty()) {
            firstSheetId = workbook.attributes().value(kRelationshipsNs, QStringLiteral("id")).toString();
        }
    }
    if (workbook.hasError() || firstSheetId.isEmpty())
        fail(QStringLiteral("找不到工作表"));

    Parts parts;
    QXmlStreamReader rels(readPart(QStringLiteral("xl/_rels/workbook.xml.rels"), true));
    while (!rels.atEnd()) {
        if (rels.readNext() != QXmlStreamReader::StartElement || rels.name() != u"Relationship")
            continue;
        const auto a = rels.attributes();
        const QString target = resolveTarget(a.value(QStringLiteral("Target")).toString());
        const auto type = a.value(QStringLiteral("Type"));
        if (a.value(QStringLiteral("Id")) == firstSheetId)
            parts.sheet = target;
        else if (type.endsWith(u"/sharedStrings"))
            parts.sharedStrings = target;
        else if (type.endsWith(u"/styles"))
            parts.styles = target;
    }
    if (rels.hasError() || parts.sheet.isEmpty())
        fail(QStringLiteral("找不到第一个工作表"));
    return parts;
}

void XlsxSheetReader::readSharedStrings(const QByteArray& xml)
{
    if (xml.isEmpty())
        return;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (reader.name() == u"sst") {
            const int count = reader.attributes().value(QStringLiteral("uniqueCount")).toInt();
            m_sharedStrings.reserve(count);
        } else if (reader.name() == u"si") {
            m_sharedStrings << readStringItem(reader);
        }
    }
    if (reader.hasError())
        fail(QStringLiteral("共享文字已损坏：%1").arg(reader.errorString()));
}

void XlsxSheetReader::readStyles(const QByteArray& xml)
{
    if (xml.isEmpty())
        return;
    QHash<int, bool> customIsDate;
    QXmlStreamReader reader(xml);
    bool inCellXfs = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::EndElement && reader.name() == u"cellXfs")
            inCellXfs = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        const auto a = reader.attributes();
        if (reader.name() == u"numFmt") {
            customIsDate.insert(a.value(QStringLiteral("numFmtId")).toInt(),
                                isDateFormatCode(a.value(QStringLiteral("formatCode")).toString()));
        } else if (reader.name() == u"cellXfs") {
            inCellXfs = true;
        } else if (reader.name() == u"xf" && inCellXfs) {
            const int id = a.value(QStringLiteral("numFmtId")).toInt();
            m_dateStyles << customIsDate.value(id, isBuiltInDateFormat(id));
        }
    }
    if (reader.hasError())
        fail(QStringLiteral("单元格格式已损坏：%1").arg(reader.errorString()));
}

void XlsxSheetReader::openSheet(const QString& name)
{
    m_sheetFile = m_zip->openEntry(name);
    if (!m_sheetFile)
        fail(QStringLiteral("缺少工作表“%1”").arg(name));
    m_xml.setDevice(m_sheetFile.get());
    while (!m_xml.atEnd()) {
        if (m_xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (m_xml.name() == u"dimension") {
            const QString ref = m_xml.attributes().value(QStringLiteral("ref")).toString();
            int column = -1, lastRow = -1;
            splitReference(QStringView(ref).mid(ref.indexOf(u':') + 1), column, lastRow);
            m_rowCountHint = lastRow;
        } else if (m_xml.name() == u"sheetData") {
            return;
        }
    }
    fail(m_xml.hasError() ? QStringLiteral("工作表已损坏：%1").arg(m_xml.errorString())
                          : QStringLiteral("工作表没有数据部分"));
}

bool XlsxSheetReader::nextRow(SheetRow& row)
{
    if (m_atEnd)
        return false;
    row.cells.clear();
    while (!m_xml.atEnd()) {
        const auto token = m_xml.readNext();
        if (token == QXmlStreamReader::EndElement && m_xml.name() == u"sheetData") {
            m_atEnd = true;
            return false;
        }
        if (token != QXmlStreamReader::StartElement || m_xml.name() != u"row")
            continue;
        bool ok = false;
        const int number = m_xml.attributes().value(QStringLiteral("r")).toInt(&ok);
        row.number = m_lastRow = ok ? number : m_lastRow + 1;
        int column = -1;
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"c") {
                m_xml.skipCurrentElement();
                continue;
            }
            const QVariant value = readCell(column);
            if (!value.isNull()) {
                if (column >= row.cells.size())
                    row.cells.resize(column + 1);
                row.cells[column] = value;
            }
        }
        if (!m_xml.hasError())
            return true;
    }
    fail(QStringLiteral("工作表在第 %1 行附近已损坏：%2")
             .arg(m_lastRow)
             .arg(m_xml.hasError() ? m_xml.errorString() : QStringLiteral("数据不完整")));
}

// Reads one <c> element; `column` is the previous cell's column on entry and this one's on return.
QVariant XlsxSheetReader::readCell(int& column)
{
    const auto a = m_xml.attributes();
    int row = -1, referenced = -1;
    splitReference(a.value(QStringLiteral("r")), referenced, row);
    column = referenced >= 0 ? referenced : column + 1;
    const QString type = a.value(QStringLiteral("t")).toString();
    const int style = a.value(QStringLiteral("s")).toInt();

    QString raw;
    QVariant inlineText;
    while (m_xml.readNextStartElement()) {
        if (m_xml.name() == u"v")
            raw = m_xml.readElementText();
        else if (m_xml.name() == u"is")
            inlineText = readStringItem(m_xml);
        else
            m_xml.skipCurrentElement();
    }
    if (type == u"inlineStr")
        return inlineText.toString().isEmpty() ? QVariant() : inlineText;
    if (raw.isEmpty())
        return {};
    if (type == u"s") {
        const int index = raw.toInt();
        if (index < 0 || index >= m_sharedStrings.size())
            fail(QStringLiteral("第 %1 行的单元格引用了不存在的共享文字").arg(m_lastRow));
        const QString& text = m_sharedStrings[index];
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    if (type == u"str" || type == u"e")
        return unescape(raw);
    if (type == u"b")
        return raw == u"1" || raw == u"true";
    if (type == u"d") {
        const QDateTime at = QDateTime::fromString(raw, Qt::ISODate);
        return at.time() == QTime(0, 0) ? QVariant(at.date()) : QVariant(at);
    }
    bool ok = false;
    const double number = raw.toDouble(&ok);
    if (!ok)
        fail(QStringLiteral("第 %1 行的单元格“%2”不是数值").arg(m_lastRow).arg(raw));
    if (style >= 0 && style < m_dateStyles.size() && m_dateStyles[style])
        return dateFromSerial(number, m_date1904);
    return number;
}
