// SPDX-License-Identifier: GPL-2.0-or-later
#include "reporttemplate.h"

#include "errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <cmath>

// Turns a report template's XML into pages, bands and the objects inside them, and looks these up
// afterwards. Loading from a path reads the bytes and hands them to the XML parse, which descends
// from report to page to band to text, line or picture. Each element's read method starts with the
// reader on the start tag and returns with the matching end tag consumed, which keeps the nested
// loops at the right depth. A refused value throws AppError out of the whole descent, so the
// caller gets a complete template or none.
QFont ReportText::font() const
{
    QFont f(fontFamily);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    f.setUnderline(underline);
    return f;
}

// Gives the first band of that kind, or null. The pointer leads into `bands`, so adding or
// removing bands makes it stale.
const ReportBand* ReportPage::band(BandKind kind) const
{
    for (const ReportBand& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// Searches in document order and the first exact match wins. Reading does not check names for
// duplicates, so a later text with the same name cannot be reached this way; an empty name finds
// the first unnamed text.
const ReportText* ReportTemplate::findText(const QString& name) const
{
    for (const ReportPage& page : pages)
        for (const ReportBand& band : page.bands)
            for (const ReportText& text : band.texts)
                if (text.name == name)
                    return &text;
    return nullptr;
}

ReportText* ReportTemplate::findText(const QString& name)
{
    return const_cast<ReportText*>(std::as_const(*this).findText(name));
}

const ReportPicture* ReportTemplate::findPicture(const QString& name) const
{
    for (const ReportPage& page : pages)
        for (const ReportBand& band : page.bands)
            for (const ReportPicture& picture : band.pictures)
                if (picture.name == name)
                    return &picture;
    return nullptr;
}

ReportPicture* ReportTemplate::findPicture(const QString& name)
{
    return const_cast<ReportPicture*>(std::as_const(*this).findPicture(name));
}

namespace {

// Reads one template; each fault becomes an AppError carrying the line it was found on.
class TemplateReader {
public:
    TemplateReader(const QByteArray& xml, const QString& origin) : m_xml(xml), m_origin(origin) {}

    ReportTemplate read()
    {
        ReportTemplate result;
        // Empty input ends here too, because no start element is ever found.
        if (!m_xml.readNextStartElement() || m_xml.name() != u"report")
            fail(QStringLiteral("根元素应为 report"));
        result.title = m_xml.attributes().value(QLatin1String("title")).toString();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"page")
                fail(QStringLiteral("未知元素 %1").arg(m_xml.name()));
            result.pages << readPage();
        }
        // readNextStartElement() returns false both at an end tag and on malformed XML, so the
        // loops here, in readPage() and in readBand() simply stop on a fault. This check tells the
        // two apart, and it comes before the test for no pages so that a broken file gets the
        // parser's own message.
        if (m_xml.hasError())
            fail(m_xml.errorString());
        if (result.pages.isEmpty())
            fail(QStringLiteral("模板没有页面"));
        return result;
    }

private:
    // Being noreturn lets bandKind() and flag() end in a call to it without returning a value.
    [[noreturn]] void fail(const QString& why) const
    {
        throw AppError(QStringLiteral("报表模板 %1 有误（第 %2 行）：%3")
                           .arg(m_origin)
                           .arg(m_xml.lineNumber())
                           .arg(why));
    }

    // An absent or empty attribute gives the fallback; zero is accepted. The decimal sign is a
    // point whatever the locale, so "10.5" reads and "10,5" fails.
    double number(const char* attribute, double fallback) const
    {
        const auto text = m_xml.attributes().value(QLatin1String(attribute));
        if (text.isEmpty())
            return fallback;
        bool ok = false;
        const double value = text.toDouble(&ok);
        // "inf" and "nan" read as numbers, but layout and painting cannot work with them.
        if (!ok || !std::isfinite(value) || value < 0)
            fail(QStringLiteral("属性 %1 应为非负数：%2").arg(attribute).arg(text));
        return value;
    }

    double requiredNumber(const char* attribute) const
    {
        if (!m_xml.attributes().hasAttribute(QLatin1String(attribute)))
            fail(QStringLiteral("缺少属性 %1").arg(attribute));
        return number(attribute, 0);
    }

    bool flag(const char* attribute, bool fallback) const
    {
        const auto text = m_xml.attributes().value(QLatin1String(attribute));
        if (text.isEmpty())
            return fallback;
        if (text == u"true")
            return true;
        if (text == u"false")
            return false;
        fail(QStringLiteral("属性 %1 应为 true 或 false：%2").arg(attribute).arg(text));
    }

    ReportPage readPage()
    {
        ReportPage page;
        page.size = QSizeF(requiredNumber("width"), requiredNumber("height"));
        // Negative sizes have already been refused by number(), so this catches a width or height
        // of zero.
        if (page.size.isEmpty())
            fail(QStringLiteral("页面尺寸不能为零"));
        // `margin` is the fallback for each side: margin="15" left="20" gives 20 on the left and
        // 15 elsewhere, and with none of the attributes every side is 10.
        const double margin = number("margin", 10);
        page.margins = QMarginsF(number("left", margin), number("top", margin), number("right", margin),
                                 number("bottom", margin));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != u"band")
                fail(QStringLiteral("页面中只能有 band，不能有 %1").arg(m_xml.name()));
            const ReportBand band = readBand();
            // Must run before the band is appended, or it would find itself. It makes
            // ReportPage::band() unambiguous for a template that was read from XML.
            if (page.band(band.kind))
                fail(QStringLiteral("同一页面中每种 band 只能有一个"));
            page.bands << band;
        }
        return page;
    }

    BandKind bandKind() const
    {
        static const QList<std::pair<QString, BandKind>> kinds = {
            {QStringLiteral("title"), BandKind::Title},
            {QStringLiteral("pageHeader"), BandKind::PageHeader},
            {QStringLiteral("data"), BandKind::Data},
            {QStringLiteral("summary"), BandKind::Summary},
            {QStringLiteral("pageFooter"), BandKind::PageFooter},
        };
        const auto type = m_xml.attributes().value(QLatin1String("type"));
        for (const auto& [name, kind] : kinds)
            if (type == name)
                return kind;
        fail(QStringLiteral("未知的 band 类型：%1").arg(type));
    }

    ReportBand readBand()
    {
        ReportBand band;
        band.kind = bandKind();
        band.height = requiredNumber("height");
        band.dataset = m_xml.attributes().value(QLatin1String("dataset")).toString();
        if (band.kind == BandKind::Data && band.dataset.isEmpty())
            fail(QStringLiteral("数据 band 须指定 dataset"));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == u"text")
                band.texts << readText();
            else if (m_xml.name() == u"line")
                band.lines << readLine();
            else if (m_xml.name() == u"picture")
                band.pictures << readPicture();
            else
                fail(QStringLiteral("未知元素 %1").arg(m_xml.name()));
        }
        return band;
    }

    Qt::Alignment alignment() const
    {
        // Ends up with exactly one horizontal and one vertical flag. Without attributes that is
        // left and vertically centred, the same as ReportText's own default.
        Qt::Alignment result;
        const auto align = m_xml.attributes().value(QLatin1String("align"));
        if (align.isEmpty() || align == u"left")
            result |= Qt::AlignLeft;
        else if (align == u"center")
            result |= Qt::AlignHCenter;
        else if (align == u"right")
            result |= Qt::AlignRight;
        else
            fail(QStringLiteral("align 应为 left、center 或 right：%1").arg(align));
        const auto valign = m_xml.attributes().value(QLatin1String("valign"));
        if (valign.isEmpty() || valign == u"center")
            result |= Qt::AlignVCenter;
        else if (valign == u"top")
            result |= Qt::AlignTop;
        else if (valign == u"bottom")
            result |= Qt::AlignBottom;
        else
            fail(QStringLiteral("valign 应为 top、center 或 bottom：%1").arg(valign));
        return result;
    }

    ReportFrame frame() const
    {
        ReportFrame result;
        result.width = number("frameWidth", result.width);
        // Sides add up, so "top bottom" draws two of them. Skipping empty parts matters when the
        // attribute is absent: splitting an empty string would otherwise give one empty side,
        // which would be refused as unknown.
        const auto sides = m_xml.attributes().value(QLatin1String("frame")).toString().split(u' ', Qt::SkipEmptyParts);
        for (const QString& side : sides) {
            if (side == u"all")
                result.left = result.top = result.right = result.bottom = true;
            else if (side == u"left")
                result.left = true;
            else if (side == u"top")
                result.top = true;
            else if (side == u"right")
                result.right = true;
            else if (side == u"bottom")
                result.bottom = true;
            else
                fail(QStringLiteral("未知的边框：%1").arg(side));
        }
        return result;
    }

    ReportText readText()
    {
        ReportText text;
        text.name = m_xml.attributes().value(QLatin1String("name")).toString();
        // The four lookups may run in any order, as they only inspect the current element; when
        // several are missing, which one the error names is not fixed.
        text.rect = QRectF(requiredNumber("x"), requiredNumber("y"), requiredNumber("width"),
                           requiredNumber("height"));
        const auto family = m_xml.attributes().value(QLatin1String("font"));
        if (!family.isEmpty())
            text.fontFamily = family.toString();
        // The struct's own initial value serves as the fallback, so the default size is kept in
        // one place, ReportText.
        text.pointSize = number("size", text.pointSize);
        text.bold = flag("bold", false);
        text.italic = flag("italic", false);
        text.underline = flag("underline", false);
        text.wordWrap = flag("wrap", true);
        text.alignment = alignment();
        text.frame = frame();
        const auto color = m_xml.attributes().value(QLatin1String("color"));
        if (!color.isEmpty()) {
            text.color = QColor::fromString(color);
            if (!text.color.isValid())
                fail(QStringLiteral("无效的颜色：%1").arg(color));
        }
        // Has to come last: it moves the reader to the end tag, after which the element's
        // attributes are gone. A child element inside the text raises a reader error, which stops
        // the enclosing loops and is reported by read().
        text.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        return text;
    }

    ReportLine readLine()
    {
        ReportLine line;
        line.line = QLineF(requiredNumber("x1"), requiredNumber("y1"), requiredNumber("x2"),
                           requiredNumber("y2"));
        line.width = number("width", line.width);
        // Consumes the end tag and ignores any children. Without it, readBand()'s loop would take
        // this element's end tag for the end of the band and drop the objects after it.
        m_xml.skipCurrentElement();
        return line;
    }

    ReportPicture readPicture()
    {
        ReportPicture picture;
        picture.name = m_xml.attributes().value(QLatin1String("name")).toString();
        picture.rect = QRectF(requiredNumber("x"), requiredNumber("y"), requiredNumber("width"),
                              requiredNumber("height"));
        m_xml.skipCurrentElement();
        return picture;
    }

    QXmlStreamReader m_xml;
    // Used only to name the template in error messages.
    QString m_origin;
};

} // namespace

ReportTemplate ReportTemplate::fromXml(const QByteArray& xml, const QString& origin)
{
    return TemplateReader(xml, origin).read();
}

ReportTemplate ReportTemplate::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法读取报表模板 %1：%2").arg(QDir::toNativeSeparators(path), file.errorString()));
    // Parse errors name the file without its folder, while the failure to open above shows the
    // full path.
    return fromXml(file.readAll(), QFileInfo(path).fileName());
}
