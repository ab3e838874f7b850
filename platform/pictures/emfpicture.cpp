// SPDX-License-Identifier: GPL-2.0-or-later
// Enhanced metafiles (.emf) through libemf2svg.
#include "metafilepicture.h"

#include "picturechecks.h"

#include <QRect>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <emf2svg.h>

namespace {

constexpr quint32 headerType = 1;
constexpr quint32 endType = 14;
constexpr quint32 signature = 0x464D4520; // " EMF"
constexpr qsizetype headerBytes = 88;
constexpr double screenDpi = 96.0;
constexpr double hundredthsOfMmPerInch = 2540.0;

quint32 u32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); }
qint32 i32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<qint32>(d.constData() + at); }

QRect rectAt(const QByteArray& d, qsizetype at)
{
    return QRect(QPoint(i32(d, at), i32(d, at + 4)), QPoint(i32(d, at + 8), i32(d, at + 12)));
}

// Checks the header and the chain of records up to the end record.
bool checkStructure(const QByteArray& data)
{
    if (data.size() < headerBytes || u32(data, 0) != headerType || u32(data, 40) != signature)
        return false;
    qsizetype at = 0;
    while (data.size() - at >= 8) {
        const quint32 bytes = u32(data, at + 4);
        if (bytes < 8 || bytes % 4 != 0 || bytes > data.size() - at)
            return false;
        if (u32(data, at) == endType)
            return true;
        at += bytes;
    }
    return false;
}

// The natural size as Windows shows it: the frame (hundredths of a millimetre) at screen
// resolution; the bounds in device pixels when the frame is empty.
QSize naturalSize(const QByteArray& data)
{
    // Beyond int, a side is absurd anyway: clamp so that the size check refuses it.
    const auto side = [](double length) { return int(qBound(0.0, std::round(length), double(INT_MAX))); };
    const QRect frame = rectAt(data, 24);
    const double frameWidth = double(frame.right()) - frame.left();
    const double frameHeight = double(frame.bottom()) - frame.top();
    if (frameWidth > 0 && frameHeight > 0)
        return QSize(side(frameWidth * screenDpi / hundredthsOfMmPerInch), side(frameHeight * screenDpi / hundredthsOfMmPerInch));
    const QRect bounds = rectAt(data, 8);
    return QSize(side(double(bounds.right()) - bounds.left() + 1), side(double(bounds.bottom()) - bounds.top() + 1));
}

QByteArray toSvg(const QByteArray& data)
{
    generatorOptions options{};
    options.nameSpace = const_cast<char*>("");
    options.svgDelimiter = true;
    // EMF+ records come with plain EMF records beside them, which emf2svg draws more completely.
    options.emfplus = false;
    QByteArray input = data; // emf2svg takes a writable buffer
    char* text = nullptr;
    size_t length = 0;
    const int converted = emf2svg(input.data(), size_t(input.size()), &text, &length, &options);
    QByteArray svg = converted && text ? QByteArray(text, qsizetype(length)) : QByteArray();
    std::free(text);
    return svg;
}

} // namespace

namespace MetafilePicture {

QImage fromEmf(const QByteArray& data, QString* reason)
{
    if (!checkStructure(data)) {
        *reason = PictureChecks::brokenReason();
        return {};
    }
    const QSize size = naturalSize(data);
    if (!PictureChecks::fits(size)) {
        *reason = size.isEmpty() ? PictureChecks::brokenReason() : PictureChecks::tooLargeReason(size);
        return {};
    }
    const QByteArray svg = toSvg(data);
    if (svg.isEmpty()) {
        *reason = PictureChecks::brokenReason();
        return {};
    }
    return renderSvg(svg, size, reason);
}

} // namespace MetafilePicture
