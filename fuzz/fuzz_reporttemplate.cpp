// SPDX-License-Identifier: GPL-2.0-or-later
// Report templates (.frf) are files a user may edit or replace: any bytes either load or give
// the loader's own error, never a crash.
#include "errors.h"
#include "fuzzsupport.h"
#include "reporttemplate.h"

#include <cmath>

namespace {

// Layout and painting do arithmetic with every length; infinities and NaN must not reach them.
bool finite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const ReportTemplate report = ReportTemplate::fromXml(xml, QStringLiteral("fuzz.frf"));
        for (const ReportPage& page : report.pages) {
            fuzzCheck(finite({page.size.width(), page.size.height(), page.margins.left(), page.margins.top(),
                              page.margins.right(), page.margins.bottom()}),
                      "page lengths are finite");
            page.band(BandKind::Data);
            for (const ReportBand& band : page.bands) {
                fuzzCheck(finite({band.height}), "band heights are finite");
                for (const ReportText& text : band.texts) {
                    fuzzCheck(finite({text.rect.x(), text.rect.y(), text.rect.width(), text.rect.height(),
                                      text.pointSize, text.frame.width}),
                              "text lengths are finite");
                    fuzzCheck(report.findText(text.name) != nullptr, "every named text is found");
                    text.font();
                }
                for (const ReportLine& line : band.lines)
                    fuzzCheck(finite({line.line.x1(), line.line.y1(), line.line.x2(), line.line.y2(), line.width}),
                              "line lengths are finite");
            }
        }
    } catch (const AppError&) {
    }
    return 0;
}
