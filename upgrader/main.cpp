// Copies an old installation's data into a new one.
#include "guardedapplication.h"

#include <QLabel>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    QLabel window(QStringLiteral("旧版本数据导入"));
    window.setObjectName(QStringLiteral("Form1"));
    window.show();
    return app.exec();
}
