// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QString>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

class QIODevice;
class XmlScanner;
struct XML_ParserStruct;

// Parses an XML document from a device one chunk at a time, so memory stays the same whatever the
// document's length. A handler may pause the parse to hand its caller what it has gathered (a
// row, say); run() goes on from there. Element and attribute names come without their namespace
// prefix. Documents with a DTD are refused: no part of a workbook has one.
// A UTF-8 document, which every workbook part is in practice, is read by XmlScanner; any other
// encoding by expat. Both give the handler the same events.
class XmlStream {
public:
    class Handler {
    public:
        virtual ~Handler() = default;
        // `attributes` alternates names and values and ends with null.
        virtual void startElement(std::string_view name, const char** attributes) = 0;
        virtual void endElement(std::string_view name) = 0;
        // Text inside elements, in pieces of any size.
        virtual void characters(std::string_view) {}
    };

    // Why a document cannot be read, in Chinese.
    class Error : public std::runtime_error {
    public:
        explicit Error(const QString& reason) : std::runtime_error(reason.toStdString()), m_reason(reason) {}
        const QString& reason() const { return m_reason; }

    private:
        QString m_reason;
    };

    enum class Engine { Fastest, Expat };

    XmlStream(QIODevice& device, Handler& handler, Engine engine = Engine::Fastest);
    ~XmlStream();
    XmlStream(const XmlStream&) = delete;
    XmlStream& operator=(const XmlStream&) = delete;

    // Parses on until a handler pauses (true) or the document ends or a handler stops it (false).
    // Throws Error when the document or the device is damaged; passes on what a handler threw.
    bool run();
    // From a handler: return from run() after this event.
    void pause();
    // From a handler: the rest of the document is not wanted.
    void stop();

    // The value of the attribute named `name` (without prefix), or null.
    static const char* attribute(const char** attributes, std::string_view name);

    // The errors both engines give.
    static Error malformed(qint64 line, qint64 column, const char* reason);
    static Error tokenTooLong(qint64 maxBytes);
    static Error withDoctype();

private:
    static void onStart(void* self, const char* name, const char** attributes);
    static void onEnd(void* self, const char* name);
    static void onText(void* self, const char* text, int length);
    static void onDoctype(void* self, const char*, const char*, const char*, int);
    void fail(std::exception_ptr error);
    [[noreturn]] void throwParseError();

    QIODevice& m_device;
    Handler& m_handler;
    std::unique_ptr<XmlScanner> m_scanner; // null when expat reads the document
    bool m_begun = false;
    std::string m_pending; // what the scanner read before it left the document to expat
    XML_ParserStruct* m_parser;
    std::exception_ptr m_failure;
    bool m_finalChunk = false;
    bool m_suspended = false;
    bool m_stopped = false;
    bool m_ended = false;
};
