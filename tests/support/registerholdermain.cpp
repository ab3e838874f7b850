// SPDX-License-Identifier: GPL-2.0-or-later
// Holds a data file's register lock as a running taxi does, until its input ends; with --writing
// the file's write lock instead, as a program in the middle of a change holds it.
#include "registeruse.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <cstdio>

namespace {

void waitForInputToEnd()
{
    while (std::getchar() != EOF) {
    }
}

int holdWriting(const QString& dataFile)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(dataFile);
    const bool held = db.open() && QSqlQuery(db).exec(QStringLiteral("BEGIN IMMEDIATE"));
    std::puts(held ? "held" : "refused");
    std::fflush(stdout);
    waitForInputToEnd();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[2]) == "--writing") {
        QCoreApplication app(argc, argv);
        return holdWriting(QString::fromLocal8Bit(argv[1]));
    }
    if (argc != 2)
        return 2;
    const QString dataFile = QString::fromLocal8Bit(argv[1]);
    const RegisterUse use(dataFile, RegisterUse::Mode::Shared);
    // A running taxi reads the side file again now and then (its file type sniffed when the data
    // folder is listed): the lock must outlive that.
    QFile(RegisterUse::sideFile(dataFile)).open(QIODevice::ReadOnly);
    std::puts(use.held() ? "held" : "refused");
    std::fflush(stdout);
    waitForInputToEnd();
    return 0;
}
