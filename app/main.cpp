#include "app/program.h"
#include "app/startup.h"
#include "host/browser/engine.h"

#include <QApplication>

int main(int, char *argv[])
{
    host::browser::prepareEngine();
    // The program reads no command line, and neither does Qt for it: an argument such as
    // -reverse or -platform must not change the program. Its environment settings still work.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    startup::setUpApplication();
    Program program(QCoreApplication::applicationDirPath());
    program.start();
    return app.exec();
}
