// SPDX-License-Identifier: GPL-2.0-or-later
#include "xmlstream.h"

#include "xmlscanner.h"

#include <QIODevice>
#include <expat.h>
#include <cstring>
#include <new>

namespace {

// Feeds an XML document to a Handler through XmlScanner or expat and turns what either meets into
// return values and exceptions. The first run() settles the engine, and the scanner then does all
// the work unless its begin() refuses the document. With expat, run() fills the parser's buffer
// and parses it, while the static callbacks pass events to the handler and leave their outcome in
// m_failure and m_stopped. run() reads those flags after each parse step, before it looks at
// expat's own status.
constexpr int kChunk = 64 * 1024;
// The most one token (a start tag with its attributes, a comment) may hold: expat keeps a token
// whole in its buffer, so an endless attribute would take all memory.
constexpr int kMaxToken = int(XmlScanner::maxToken);

std::string_view localName(const char* name)
{
    // "x:row" gives "row" and "row" stays as it is; the view points into the caller's string, so
    // it lives no longer than that.
    const std::string_view full(name);
    const size_t colon = full.rfind(':');
    return colon == std::string_view::npos ? full : full.substr(colon + 1);
}

} // namespace

// The expat parser is made even when the scanner is chosen, because the first run() may still have
// to fall back to it.
XmlStream::XmlStream(QIODevice& device, Handler& handler, Engine engine)
    : m_device(device),
      m_handler(handler),
      m_scanner(engine == Engine::Fastest ? std::make_unique<XmlScanner>(device, handler) : nullptr),
      m_parser(XML_ParserCreate(nullptr))
{
    if (!m_parser)
        throw std::bad_alloc();
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, onStart, onEnd);
    XML_SetCharacterDataHandler(m_parser, onText);
    XML_SetStartDoctypeDeclHandler(m_parser, onDoctype);
}

XmlStream::~XmlStream()
{
    XML_ParserFree(m_parser);
}

// Called for every cell: an unprefixed name is told without measuring it first.
const char* XmlStream::attribute(const char** attributes, std::string_view name)
{
    for (; *attributes; attributes += 2) {
        const char* candidate = attributes[0];
        // Equal first characters are not enough: "r" also begins "ref", so the candidate must end
        // right there.
        if (std::strncmp(candidate, name.data(), name.size()) == 0 && candidate[name.size()] == '\0')
            return attributes[1];
        if (std::strchr(candidate, ':') && localName(candidate) == name)
            return attributes[1];
    }
    return nullptr;
}

// Exceptions must not cross expat's C frames: they are kept and thrown again from run().
void XmlStream::onStart(void* self, const char* name, const char** attributes)
{
    auto* stream = static_cast<XmlStream*>(self);
    // Expat may still deliver an event after it is told to stop, such as the end of an empty
    // element; the handler must not see it.
    if (stream->m_failure || stream->m_stopped)
        return;
    try {
        stream->m_handler.startElement(localName(name), attributes);
    } catch (...) {
        stream->fail(std::current_exception());
    }
}

void XmlStream::onEnd(void* self, const char* name)
{
    auto* stream = static_cast<XmlStream*>(self);
    if (stream->m_failure || stream->m_stopped)
        return;
    try {
        stream->m_handler.endElement(localName(name));
    } catch (...) {
        stream->fail(std::current_exception());
    }
}

void XmlStream::onText(void* self, const char* text, int length)
{
    auto* stream = static_cast<XmlStream*>(self);
    if (stream->m_failure || stream->m_stopped)
        return;
    try {
        stream->m_handler.characters(std::string_view(text, size_t(length)));
    } catch (...) {
        stream->fail(std::current_exception());
    }
}

void XmlStream::onDoctype(void* self, const char*, const char*, const char*, int)
{
    auto* stream = static_cast<XmlStream*>(self);
    stream->fail(std::make_exception_ptr(withDoctype()));
}

XmlStream::Error XmlStream::malformed(qint64 line, qint64 column, const char* reason)
{
    return Error(QStringLiteral("XML 格式错误（第 %1 行第 %2 列：%3）").arg(line).arg(column).arg(QString::fromUtf8(reason)));
}

XmlStream::Error XmlStream::tokenTooLong(qint64 maxBytes)
{
    return Error(QStringLiteral("有超过 %1 MB 的单个 XML 标记").arg(maxBytes >> 20));
}

XmlStream::Error XmlStream::withDoctype()
{
    return Error(QStringLiteral("含有文档类型定义（DTD），不是工作簿的内容"));
}

void XmlStream::fail(std::exception_ptr error)
{
    // The first failure is the one run() throws; a later one does not replace it.
    if (!m_failure)
        m_failure = error;
    XML_StopParser(m_parser, XML_FALSE);
}

void XmlStream::pause()
{
    if (m_scanner)
        m_scanner->pause();
    else
        XML_StopParser(m_parser, XML_TRUE);
}

void XmlStream::stop()
{
    if (m_scanner) {
        m_scanner->stop();
        return;
    }
    // Expat reports a stop as an error, so this flag is what lets run() end quietly instead of
    // throwing a parse error.
    m_stopped = true;
    XML_StopParser(m_parser, XML_FALSE);
}

void XmlStream::throwParseError()
{
    const XML_Error code = XML_GetErrorCode(m_parser);
    if (code == XML_ERROR_NO_MEMORY)
        throw std::bad_alloc();
    throw malformed(qint64(XML_GetCurrentLineNumber(m_parser)), qint64(XML_GetCurrentColumnNumber(m_parser)),
                    XML_ErrorString(code));
}

bool XmlStream::run()
{
    if (!m_begun) {
        m_begun = true;
        if (m_scanner && !m_scanner->begin()) {
            // These bytes have already left the device, so expat must get them before anything
            // else is read. They are copied before the scanner is destroyed.
            m_pending = std::string(m_scanner->buffered());
            m_scanner.reset();
        }
    }
    if (m_scanner)
        return m_scanner->run();
    while (!m_ended) {
        XML_Status status;
        if (m_suspended) {
            // Expat still holds the unparsed rest of the last buffer; reading on before that is
            // used up would break the order.
            m_suspended = false;
            status = XML_ResumeParser(m_parser);
        } else if (m_finalChunk) {
            m_ended = true;
            break;
        } else {
            const int size = m_pending.empty() ? kChunk : int(m_pending.size());
            void* buffer = XML_GetBuffer(m_parser, size);
            if (!buffer)
                throw std::bad_alloc();
            qint64 n;
            if (m_pending.empty()) {
                n = m_device.read(static_cast<char*>(buffer), kChunk);
            } else {
                std::memcpy(buffer, m_pending.data(), m_pending.size());
                n = qint64(m_pending.size());
                m_pending = std::string();
            }
            if (n < 0)
                throw Error(m_device.errorString());
            // An empty read marks the end. Expat is still called with 0 bytes and the final flag,
            // so that it reports elements left open.
            m_finalChunk = n == 0;
            status = XML_ParseBuffer(m_parser, int(n), m_finalChunk);
        }
        // Tested before the status, because fail() makes expat return an error whose own text
        // would hide the real cause.
        if (m_failure) {
            m_ended = true;
            std::rethrow_exception(m_failure);
        }
        if (m_stopped) {
            m_ended = true;
            break;
        }
        if (status == XML_STATUS_SUSPENDED) {
            m_suspended = true;
            return true;
        }
        if (status == XML_STATUS_ERROR) {
            m_ended = true;
            throwParseError();
        }
        int offset = 0, held = 0;
        // Both numbers start at 0 because expat leaves them alone when it has no current event to
        // report.
        XML_GetInputContext(m_parser, &offset, &held);
        if (held > kMaxToken) {
            m_ended = true;
            throw tokenTooLong(kMaxToken);
        }
    }
    return false;
}
