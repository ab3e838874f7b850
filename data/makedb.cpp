// SPDX-License-Identifier: GPL-2.0-or-later
// Makes a data file, or the register in a server database, from the layout: empty for a new
// installation, or with demonstration rows.
#include "demodata.h"
#include "errors.h"
#include "schema.h"
#include "serverconnection.h"
#include "serverlayout.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

// Exit codes: 0 when the target was made, 1 when making it failed (the reason goes to stderr), 2
// for a wrong number of arguments, where showHelp() ends the program itself.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("创建数据文件 data.vhx，或在数据库服务器上建立数据库结构"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the data file to create, or postgresql://… of an empty server database"));
    const QCommandLineOption demo(QStringLiteral("demo"), QStringLiteral("fill with demonstration rows"));
    const QCommandLineOption vehicles(QStringLiteral("vehicles"), QStringLiteral("number of taxis"), QStringLiteral("N"), QStringLiteral("36"));
    const QCommandLineOption fees(QStringLiteral("fees"), QStringLiteral("number of fee rows"), QStringLiteral("M"), QStringLiteral("120"));
    const QCommandLineOption months(QStringLiteral("months"), QStringLiteral("spread the fee rows over the last N months"),
                                    QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({demo, vehicles, fees, months});
    // Ends the program by itself for the help option or an unknown option, so nothing has been
    // created by then.
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString path = parser.positionalArguments().first();
    try {
        // Stays empty when no option asks for rows; then only the layout is made.
        std::optional<DemoData::Size> size;
        // One of the four options is enough, and the others keep their defaults: "--fees 500"
        // alone gives 36 taxis, 500 fee rows and no spreading over months.
        if (parser.isSet(demo) || parser.isSet(vehicles) || parser.isSet(fees) || parser.isSet(months))
            size = DemoData::Size{parser.value(vehicles).toInt(), parser.value(fees).toInt(), true,
                                  parser.value(months).toInt()};
        // The server branch hands on `size` even when it is empty, while a file has one maker with
        // rows and one without.
        if (Sql::isServerUrl(path))
            ServerLayout::createDatabase(path, size);
        else if (size)
            DemoData::createFile(path, *size);
        else
            Schema::createFile(path);
    } catch (const std::exception& e) {
        QTextStream(stderr) << errorText(e) << Qt::endl;
        return 1;
    }
    return 0;
}
