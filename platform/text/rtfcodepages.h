// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>

namespace Rtf {

// The Windows code page of an RTF \fcharset, or 0 when the charset leaves it to the document.
int codePageOfCharset(int charset);

// Bytes of a Windows code page as text. Unknown code pages read as GBK, the office's own;
// bytes that do not decode show as replacement characters.
QString decodeCodePage(QByteArrayView bytes, int codePage);

} // namespace Rtf
