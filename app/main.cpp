#include "app/project.h"
#include "app/startup.h"
#include "host/forms/forms.h"
#include "host/qt/engine.h"
#include "host/qt/qtservices.h"
#include "window_names/formnames.h"

#include <QApplication>

int main(int, char *argv[])
{
    host::qt::prepareEngine();
    // The program reads no command line, and neither does Qt for it: an argument such as
    // -reverse or -platform must not change the program. Its environment settings still work.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    startup::setUpApplication();

    const QString appPath = QCoreApplication::applicationDirPath();
    host::qt::QtServices services(appPath, startup::browserSettings(appPath));
    host::Runtime runtime(services, projectIdentity());
    describeProject(runtime);
    runtime.run([&] { runtime.Show(forms::frmMain); });
    return app.exec();
}
