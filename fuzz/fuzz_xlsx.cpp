// SPDX-License-Identifier: GPL-2.0-or-later
// The .xlsx reader on hostile files: any input either reads row by row or gives the reader's
// own error, never a crash and never unbounded memory.
//
// An input starting with "PK" is taken as the whole file, which exercises the zip layer. Any
// other input is the workbook's parts separated by NUL bytes (sheet, shared strings, styles,
// workbook, workbook relationships), stored in a fresh zip, so that mutations reach the XML
// parsing instead of failing the zip checksums. Each such part is also parsed by both XML
// engines: what expat reads, the scanner must read into the same events, whether it gets the
// bytes whole or a few at a time. The sheet is read twice, its texts made QStrings as they are
// read and kept as UTF-8 until asked for: both must give the same cells or the same error.
#include "errors.h"
#include "fuzzsupport.h"
#include "xlsxsheetreader.h"
#include "trickledevice.h"
#include "xmlstream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <minizip/zip.h>
#include <algorithm>
#include <cstring>
#include <optional>

namespace {

const char* const partNames[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                                 "xl/workbook.xml", "xl/_rels/workbook.xml.rels"};

bool writeParts(const QString& path, const QByteArray& bundle)
{
    const QList<QByteArray> parts = bundle.split('\0');
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    for (qsizetype i = 0; i < qMin(parts.size(), qsizetype(std::size(partNames))); ++i) {
        if (zipOpenNewFileInZip64(zip, partNames[i], nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, 0) != ZIP_OK)
            break;
        zipWriteInFileInZip(zip, parts[i].constData(), unsigned(parts[i].size()));
        zipCloseFileInZip(zip);
    }
    return zipClose(zip, nullptr) == ZIP_OK;
}

// The events of a document, neighbouring text joined; empty when it is refused.
class Recorder : public XmlStream::Handler {
public:
    void startElement(std::string_view name, const char** attributes) override
    {
        flush();
        m_events.append('<').append(name.data(), qsizetype(name.size()));
        for (; *attributes; ++attributes)
            m_events.append('\1').append(*attributes);
    }
    void endElement(std::string_view name) override
    {
        flush();
        m_events.append('/').append(name.data(), qsizetype(name.size()));
    }
    void characters(std::string_view text) override { m_text.append(text.data(), qsizetype(text.size())); }

    static std::optional<QByteArray> of(const QByteArray& document, XmlStream::Engine engine, qint64 step)
    {
        Recorder recorder;
        TrickleDevice device(document, step);
        try {
            XmlStream xml(device, recorder, engine);
            while (xml.run()) {
            }
        } catch (const XmlStream::Error&) {
            return std::nullopt;
        }
        recorder.flush();
        return recorder.m_events;
    }

private:
    void flush()
    {
        if (!m_text.isEmpty())
            m_events.append('\2').append(m_text);
        m_text.clear();
    }
    QByteArray m_events;
    QByteArray m_text;
};

void compareEngines(const QByteArray& bundle)
{
    for (const QByteArray& part : bundle.split('\0')) {
        const auto expat = Recorder::of(part, XmlStream::Engine::Expat, part.size() + 1);
        if (!expat)
            continue;
        for (const qint64 step : {qint64(part.size()) + 1, qint64(7)})
            if (Recorder::of(part, XmlStream::Engine::Fastest, step) != expat)
                abort();
    }
}

// The cells of every row (type and text: a number may be NaN, unequal to itself), and the error
// that ended the read.
std::pair<QStringList, QString> readSheet(const QString& path, bool textsAsUtf8)
{
    QStringList cells;
    try {
        XlsxSheetReader reader(path);
        if (textsAsUtf8)
            reader.keepTextsAsUtf8();
        SheetRow row;
        while (reader.nextRow(row)) {
            cells << QString::number(row.number);
            for (int column = 0; column < row.cells.size(); ++column) {
                const QVariant cell = row.cell(column);
                cells << QString::number(cell.typeId()) + u':' + cell.toString();
            }
        }
    } catch (const AppError& e) {
        return {cells, e.text()};
    }
    return {cells, {}};
}

bool writeWhole(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("fuzz-xlsx-%1.xlsx").arg(QCoreApplication::applicationPid()));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QFile::remove(path);
    if (!bytes.startsWith("PK"))
        compareEngines(bytes);
    if (!(bytes.startsWith("PK") ? writeWhole(path, bytes) : writeParts(path, bytes)))
        return 0;
    if (readSheet(path, false) != readSheet(path, true))
        abort();
    return 0;
}
