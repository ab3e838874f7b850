// SPDX-License-Identifier: GPL-2.0-or-later
// RTF as the vehicle notes and the help text store it: any bytes are read without a crash, and
// what was read survives being written out and read again.
#include "fuzzsupport.h"
#include "rtf.h"

#include <QTextDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Rtf::isRtf(bytes);

    QTextDocument doc;
    Rtf::read(bytes, doc);
    QTextDocument again;
    Rtf::read(Rtf::write(doc), again);
    fuzzCheck(again.toPlainText() == doc.toPlainText(), "text written as RTF reads back the same");

    QTextDocument field;
    Rtf::loadField(QString::fromUtf8(bytes), field);
    Rtf::saveField(field);
    return 0;
}
