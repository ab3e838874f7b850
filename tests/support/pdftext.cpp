// SPDX-License-Identifier: GPL-2.0-or-later
#include "pdftext.h"

#include <QProcess>
#include <QRegularExpression>

namespace {
// Reads PDFs back by running poppler's command-line tools and capturing their standard output. The
// public functions choose the arguments and tidy or parse what run() returns. A tool that is
// missing, fails or takes over 30 seconds causes a warning and not an exception, so callers see it
// as empty or partial text, or as a page count of -1.
QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return QString::fromUtf8(process.readAllStandardOutput());
}
} // namespace

QString pdfText(const QString& path, int page)
{
    QStringList arguments{QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // The same number as first and last page limits the output to that page.
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    // The closing "-" sends the text to standard output, where run() picks it up.
    return run(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-"));
}

QString pdfDrawnText(const QString& path, int page)
{
    QStringList arguments{QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    if (page > 0)
        arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l") << QString::number(page);
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    // Line breaks and the form feeds between pages go too, so "A 1\nB" comes back as "A1B" and
    // expected texts must be written without blanks.
    return run(QStringLiteral("pdftotext"), arguments << path << QStringLiteral("-")).remove(blanks);
}

int pdfPageCount(const QString& path)
{
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    const auto match = pages.match(run(QStringLiteral("pdfinfo"), {path}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}
