// Holds a data file's register lock as a running taxi does, until its input ends.
#include "registeruse.h"

#include <QString>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const RegisterUse use(QString::fromLocal8Bit(argv[1]), RegisterUse::Mode::Shared);
    std::puts(use.held() ? "held" : "refused");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
