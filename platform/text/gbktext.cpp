// SPDX-License-Identifier: GPL-2.0-or-later
#include "gbktext.h"

#include "errors.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace Gbk {

// Converts text to and from GBK, measures it in GBK bytes, and builds the list files on top of
// that. Both length functions encode the text and count the result, so they agree with what is
// written. In ListFile, parse() and serialize() work on bytes alone, while read(), load() and
// write() add the file access.
QByteArray encode(const QString& text)
{
    QStringEncoder encoder("GBK");
    return encoder.encode(text);
}

QString decode(const QByteArray& bytes)
{
    QStringDecoder decoder("GBK");
    return decoder.decode(bytes);
}

qsizetype byteLength(const QString& text)
{
    return encode(text).size();
}

qsizetype charsInBytes(const QString& text, qsizetype bytes)
{
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        // A surrogate pair is measured and taken as one step, so the cut cannot fall inside it; it
        // adds 2 to the result.
        const qsizetype step = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const qsizetype width = byteLength(text.mid(i, step));
        // For "京A1" and 3 bytes, 2 + 1 fit and the result is 2; with 1 byte the result is 0.
        if (used + width > bytes)
            break;
        used += width;
        i += step;
    }
    return i;
}

} // namespace Gbk

namespace ListFile {

QStringList parse(const QByteArray& bytes)
{
    QString text = Gbk::decode(bytes);
    // CR LF goes first, or its CR would become a line break of its own and add an empty entry.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops one empty entry at most: "a\n\n" keeps "a" and an empty one, and an empty file gives
    // an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray serialize(const QStringList& lines)
{
    QByteArray out;
    for (const QString& line : lines) {
        out += Gbk::encode(line);
        out += "\r\n";
    }
    return out;
}

QStringList read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

QStringList load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("无法打开文件“%1”：%2").arg(path, file.errorString()));
    return parse(file.readAll());
}

void write(const QString& path, const QStringList& lines)
{
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure at
    // any step leaves the old file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(serialize(lines)) < 0 || !file.commit())
        throw AppError(QStringLiteral("无法写入文件 %1：%2").arg(path, file.errorString()));
}

} // namespace ListFile
