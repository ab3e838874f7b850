// Copies an old installation's data into a new one.
#include "upgraderwindow.h"
#include "guardedapplication.h"

int main(int argc, char** argv)
{
    GuardedApplication app(argc, argv);
    TForm1 window;
    window.show();
    return app.exec();
}
