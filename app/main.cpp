#include "data1.h"
#include "errors.h"
#include "guardedapplication.h"
#include "mainwindow.h"
#include "messages.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    app.setApplicationDisplayName(QStringLiteral("出租车管理"));
    std::unique_ptr<TData1> data;
    try {
        data = std::make_unique<TData1>();
    } catch (const std::exception& e) {
        Message::showDefaultError(errorText(e));
        return 1;
    }
    Tmainform mainform(*data);
    mainform.showMaximized();
    return app.exec();
}
