// SPDX-License-Identifier: GPL-2.0-or-later
// The upgrader as a user meets it, for upgrader_bench: the program starts as upgrader does, its
// window shows, the two folders are typed, the button is pressed, the question with the counts is
// answered Yes, the progress window runs through every table and the indexes, and the closing
// message is answered. Prints the process's peak memory and the message.
//   upgrader_session OLD_FOLDER NEW_FOLDER
#include "guardedapplication.h"
#include "upgraderstart.h"
#include "upgraderwindow.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <sys/resource.h>

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    if (app.arguments().size() != 3) {
        std::fprintf(stderr, "usage: upgrader_session OLD_FOLDER NEW_FOLDER\n");
        return 2;
    }
    UpgraderStart::prepare(app);
    TForm1 window;
    window.show();
    QString message;
    // The question with the counts and the closing message are modal: each answered as soon as it
    // is up (a coarser look would add its wait to the upgrader's time, which the command line does
    // not pay). The question gets its Yes; the closing message is kept.
    QTimer answer;
    answer.setInterval(1);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
            yes->click();
            return;
        }
        message = box->text();
        box->accept();
    });
    answer.start();
    QTimer::singleShot(0, &window, [&] {
        window.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(app.arguments()[1]);
        window.findChild<QLineEdit*>(QStringLiteral("Edit2"))->setText(app.arguments()[2]);
        window.findChild<QPushButton*>(QStringLiteral("Button1"))->click();
        QApplication::quit();
    });
    app.exec();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak %ld kB\n%s\n", usage.ru_maxrss, qPrintable(message));
    return message.startsWith(QStringLiteral("导入完成")) ? 0 : 1;
}
