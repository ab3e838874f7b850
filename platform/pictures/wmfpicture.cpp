// SPDX-License-Identifier: GPL-2.0-or-later
// Windows metafiles (.wmf) through libwmf's SVG device.
#include "metafilepicture.h"

#include "picturechecks.h"

#include <QtEndian>
#include <cmath>
#include <memory>
#include <optional>

#include <libwmf/api.h>
#include <libwmf/svg.h>

namespace {

constexpr quint32 placeableKey = 0x9AC6CDD7;
constexpr qsizetype placeableHeaderBytes = 22;
constexpr qsizetype metaHeaderBytes = 18;
constexpr double screenDpi = 96.0;

quint16 u16(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint16>(d.constData() + at); }
qint16 i16(const QByteArray& d, qsizetype at) { return qFromLittleEndian<qint16>(d.constData() + at); }
quint32 u32(const QByteArray& d, qsizetype at) { return qFromLittleEndian<quint32>(d.constData() + at); }

// The picture frame an Aldus placeable header gives: its size in logical units and their number
// per inch. Files without that header leave the frame to what libwmf finds drawn.
struct Frame {
    int width = 0;
    int height = 0;
    int unitsPerInch = 0;
};

// Checks headers and the chain of records up to the end record; the frame when there is one.
bool checkStructure(const QByteArray& data, std::optional<Frame>* frame)
{
    qsizetype at = 0;
    if (data.size() >= 4 && u32(data, 0) == placeableKey) {
        if (data.size() < placeableHeaderBytes)
            return false;
        Frame f{std::abs(i16(data, 10) - i16(data, 6)), std::abs(i16(data, 12) - i16(data, 8)), u16(data, 14)};
        if (f.width == 0 || f.height == 0 || f.unitsPerInch == 0)
            return false;
        *frame = f;
        at = placeableHeaderBytes;
    }
    if (data.size() - at < metaHeaderBytes)
        return false;
    const quint16 type = u16(data, at);
    if ((type != 1 && type != 2) || u16(data, at + 2) != metaHeaderBytes / 2)
        return false;
    at += metaHeaderBytes;
    while (data.size() - at >= 6) {
        const qint64 bytes = qint64(u32(data, at)) * 2;
        if (bytes < 6 || bytes > data.size() - at)
            return false;
        if (u16(data, at + 4) == 0)
            return true;
        at += bytes;
    }
    return false;
}

struct ApiDeleter {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};

QByteArray toSvg(const QByteArray& data, const std::optional<Frame>& frame, QSize* size, QString* reason)
{
    *reason = PictureChecks::brokenReason();
    wmfAPI_Options options{};
    options.function = wmf_svg_function;
    wmfAPI* raw = nullptr;
    const unsigned long flags = WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
    if (wmf_api_create(&raw, flags, &options) != wmf_E_None) {
        if (raw)
            wmf_api_destroy(raw);
        return {};
    }
    std::unique_ptr<wmfAPI, ApiDeleter> api(raw);
    // libwmf reads the buffer in place and never writes it.
    auto* bytes = reinterpret_cast<unsigned char*>(const_cast<char*>(data.constData()));
    wmfD_Rect box{};
    if (wmf_mem_open(api.get(), bytes, long(data.size())) != wmf_E_None || wmf_scan(api.get(), 0, &box) != wmf_E_None)
        return {};

    wmf_svg_t* device = WMF_SVG_GetData(api.get());
    if (frame) {
        // libwmf draws in points from the window origin; the frame starts there too. Without
        // this, the scanned box (what is drawn) would be stretched over the whole picture.
        box.TL = {0, 0};
        box.BR = {float(frame->width * 72.0 / frame->unitsPerInch), float(frame->height * 72.0 / frame->unitsPerInch)};
        *size = QSize(qRound(frame->width * screenDpi / frame->unitsPerInch),
                      qRound(frame->height * screenDpi / frame->unitsPerInch));
    } else {
        unsigned int width = 0;
        unsigned int height = 0;
        if (wmf_display_size(api.get(), &width, &height, screenDpi, screenDpi) != wmf_E_None)
            return {};
        *size = QSize(int(qMin(width, 1u << 30)), int(qMin(height, 1u << 30)));
    }
    if (!PictureChecks::fits(*size)) {
        if (!size->isEmpty())
            *reason = PictureChecks::tooLargeReason(*size);
        return {};
    }
    device->bbox = box;
    device->width = unsigned(size->width());
    device->height = unsigned(size->height());
    // Bitmaps inside the metafile go into the SVG text, not into files beside it.
    device->flags |= WMF_SVG_INLINE_IMAGES;
    device->out = wmf_stream_create(api.get(), nullptr);
    const wmf_error_t played = wmf_play(api.get(), 0, &box);
    char* text = nullptr;
    unsigned long length = 0;
    wmf_stream_destroy(api.get(), device->out, &text, &length);
    // The stream's memory belongs to the API and goes with it: copy it first.
    return played == wmf_E_None && text ? QByteArray(text, qsizetype(length)) : QByteArray();
}

} // namespace

namespace MetafilePicture {

QImage fromWmf(const QByteArray& data, QString* reason)
{
    std::optional<Frame> frame;
    if (!checkStructure(data, &frame)) {
        *reason = PictureChecks::brokenReason();
        return {};
    }
    QSize size;
    const QByteArray svg = toSvg(data, frame, &size, reason);
    return svg.isEmpty() ? QImage() : renderSvg(svg, size, reason);
}

} // namespace MetafilePicture
