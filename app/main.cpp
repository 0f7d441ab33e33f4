#include "app/project.h"
#include "app/startup.h"
#include "host/browser/browser.h"
#include "host/browser/engine.h"
#include "host/browser/qtbrowserdialogs.h"
#include "host/forms/forms.h"
#include "host/qt/qtservices.h"
#include "host/registry/registry.h"
#include "window_names/formnames.h"

#include <QApplication>
#include <memory>

// The one place that picks the real implementations: the system's registry, the desktop's
// services and dialogs, and the page area on Qt WebEngine.
int main(int, char *argv[])
{
    host::browser::prepareEngine();
    // The program reads no command line, and neither does Qt for it: an argument such as
    // -reverse or -platform must not change the program. Its environment settings still work.
    int qtArgc = 1;
    char *qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    startup::setUpApplication();

    const QString appPath = QCoreApplication::applicationDirPath();
    const std::unique_ptr<host::Registry> registry = host::createSystemRegistry();
    host::qt::QtServices services(appPath, *registry);
    host::browser::QtBrowserDialogs dialogs;
    host::browser::Browser browser(startup::browserSettings(appPath), dialogs);
    host::Runtime runtime(services, browser, projectIdentity());
    describeProject(runtime);
    runtime.run([&] { runtime.Show(forms::frmMain); });
    return app.exec();
}
