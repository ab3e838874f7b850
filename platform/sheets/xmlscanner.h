// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "xmlstream.h"

#include <QIODevice>
#include <string>
#include <string_view>
#include <vector>

// A UTF-8 XML reader for the parts of a workbook, several times faster than expat on a worksheet:
// it reads the device into one buffer and decodes names, attribute values and text in place, so
// a cell costs no allocation. It checks what expat checks of a document without a DTD (nesting,
// names, attributes, references, characters, UTF-8) and reports damage with expat's own words.
// A document in another encoding is left to expat: see begin().
//
// Memory stays bounded: a single tag, comment or CDATA section may hold at most maxToken bytes,
// the open elements' names at most maxToken bytes; text is handed on in pieces.
class XmlScanner {
public:
    static constexpr qint64 maxToken = 16 * 1024 * 1024;

    XmlScanner(QIODevice& device, XmlStream::Handler& handler);
    XmlScanner(const XmlScanner&) = delete;
    XmlScanner& operator=(const XmlScanner&) = delete;

    // Reads the document's start. False when it is not plain UTF-8 (a byte order mark of UTF-16, a
    // declared encoding other than UTF-8, a declaration out of the ordinary): the bytes read so
    // far are then in buffered(), for expat to go on with.
    bool begin();
    std::string_view buffered() const { return {m_buffer.data() + m_pos, m_end - m_pos}; }

    // As XmlStream::run(), pause() and stop().
    bool run();
    void pause() { m_paused = true; }
    void stop() { m_stopped = true; }

private:
    bool step();
    bool more();
    bool markup();
    void text();
    bool endTag(size_t at);
    bool startTag(size_t at);
    void plainContent();
    bool comment(size_t at);
    bool instruction(size_t at);
    bool cdata(size_t at);
    void endElement();
    size_t parseName(size_t at, size_t end) const;
    size_t decode(size_t from, size_t to, size_t& written, bool attribute, bool final);
    void outsideRoot(size_t from, size_t to);
    void validate(size_t from, size_t to);
    void checkTokenLength(size_t start) const;
    [[noreturn]] void fail(int expatCode, size_t at) const;

    QIODevice& m_device;
    XmlStream::Handler& m_handler;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    qint64 m_linesBefore = 0; // newlines in the bytes already dropped from the buffer
    bool m_eof = false;
    // The open elements' names, one after another.
    std::string m_names;
    std::vector<size_t> m_nameStarts;
    struct Span {
        size_t name, nameEnd, value, valueEnd;
    };
    std::vector<Span> m_spans; // of the attributes of the tag at hand
    std::vector<const char*> m_attributes;
    std::vector<std::string_view> m_attributeNames;
    bool m_rootSeen = false;
    bool m_pendingEnd = false; // an empty element's end, when its start paused the parse
    bool m_paused = false;
    bool m_stopped = false;
    bool m_ended = false;
};
