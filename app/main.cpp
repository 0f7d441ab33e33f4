#include "app/formnames.h"
#include "app/project.h"
#include "app/startup.h"
#include "host/forms/forms.h"
#include "host/qt/engine.h"
#include "host/qt/qtservices.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    host::qt::prepareEngine();
    QApplication app(argc, argv);
    startup::setUpApplication();

    const QString appPath = QCoreApplication::applicationDirPath();
    host::qt::QtServices services(appPath, startup::browserSettings(appPath));
    host::Runtime runtime(services, projectIdentity());
    describeProject(runtime);
    runtime.run([&] { runtime.Show(forms::frmMain); });
    return app.exec();
}
