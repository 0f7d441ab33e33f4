#include "app/project.h"
#include "app/startup.h"
#include "host/forms/forms.h"
#include "host/qt/engine.h"
#include "host/qt/qtservices.h"
#include "main_window/frmmain.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    host::qt::prepareEngine();
    QApplication app(argc, argv);
    startup::setUpApplication();

    const QString appPath = QCoreApplication::applicationDirPath();
    host::qt::QtServices services(appPath, startup::browserSettings(appPath));
    host::Runtime runtime(services);
    describeProject(runtime);
    runtime.run([&] { runtime.Show(QString::fromLatin1(frmMain::Name)); });
    return app.exec();
}
