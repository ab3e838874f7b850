// SPDX-License-Identifier: GPL-2.0-or-later
// taxi-reader KIND FILE [TABLE]: reads one file that only a fragile C library can parse and
// streams it to the program that started it (see platform/childreader). KIND is jet, xls, wmf or
// emf. Started by the program, never by a user; it writes nothing but its frames.
#include "childlimits.h"
#include "chinesefonts.h"
#include "frameout.h"
#include "jetreading.h"
#include "metafilereading.h"
#include "xlsreading.h"

#include <QGuiApplication>
#include <cstdlib>

int main(int argc, char** argv)
{
    ChildLimits::apply();
    FrameOut out;
    if (argc < 3)
        out.refuse(QStringLiteral("用法：taxi-reader jet|xls|wmf|emf 文件 [表]"));
    const QByteArray kind(argv[1]);
    const QString path = QString::fromLocal8Bit(argv[2]);
    if (kind == "jet")
        JetReading::serve(out, path, argc > 3 ? QString::fromUtf8(argv[3]) : QString());
    if (kind == "xls")
        XlsReading::serve(out, path);
    if (kind == "wmf" || kind == "emf") {
        // Text in a metafile needs fonts, which need an application; no screen is used.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int qtArgc = 1;
        QGuiApplication app(qtArgc, argv);
        ChineseFonts::install();
        MetafileReading::serve(out, path, kind == "emf");
    }
    out.refuse(QStringLiteral("不认识的文件种类：%1").arg(QString::fromLatin1(kind)));
}
