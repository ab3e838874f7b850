// Holds a data file's register lock as a running taxi does, until its input ends.
#include "registeruse.h"

#include <QFile>
#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const QString dataFile = QString::fromLocal8Bit(argv[1]);
    const RegisterUse use(dataFile, RegisterUse::Mode::Shared);
    // A running taxi reads the side file again now and then (its file type sniffed when the data
    // folder is listed): the lock must outlive that.
    QFile(RegisterUse::sideFile(dataFile)).open(QIODevice::ReadOnly);
    std::puts(use.held() ? "held" : "refused");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
