/*
 * Installs the Chinese fonts, then Qt's own Chinese texts; the translator belongs to the
 * application, or is deleted at once when its file does not load.
 */
#include "chinesedesktop.h"

#include "chinesefonts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace ChineseDesktop {

void install(QCoreApplication& app)
{
    ChineseFonts::install();
    auto* translator = new QTranslator(&app);
    if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(translator);
    else
        delete translator;
}

} // namespace ChineseDesktop
