// SPDX-License-Identifier: GPL-2.0-or-later
#include "commandline.h"

#include "chineselanguage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstring>

namespace CommandLine {

// Scans the raw arguments before any application object exists, and builds a core application only
// when one of them asks for help or the version. Qt allows one application object at a time, so
// answerHelpAndVersion must run before the program creates its own.
static bool asksHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        for (const char* ask : {"-h", "--help", "-?", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], ask) == 0)
                return true;
        // What follows "--" is a plain argument, even a file named -h.
        if (std::strcmp(argv[i], "--") == 0)
            break;
    }
    return false;
}

void answerHelpAndVersion(int argc, char** argv, const std::function<void(QCommandLineParser&)>& describe)
{
    if (!asksHelpOrVersion(argc, argv))
        return;
    QCoreApplication app(argc, argv);
    ChineseLanguage::install(app);
    QCommandLineParser parser;
    describe(parser);
    parser.process(app);  // prints and exits for --help and --version
}

} // namespace CommandLine
