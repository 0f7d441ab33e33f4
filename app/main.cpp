#include "app/project.h"
#include "host/design.h"
#include "host/forms.h"
#include "host/qt/engine.h"
#include "host/qt/qtservices.h"
#include "main_window/frmmain.h"

#include <QApplication>
#include <QUrl>

int main(int argc, char *argv[])
{
    host::qt::prepareEngine();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(host::Runtime::Title));
    QApplication::setApplicationVersion(QStringLiteral("0.0.1"));
    QApplication::setWindowIcon(host::design::programIcon());
    // The forms runtime decides when the program ends: when its last visible window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    const QString appPath = QCoreApplication::applicationDirPath();
    host::qt::QtWebBrowser::Settings browser;
    browser.homePage = QUrl::fromLocalFile(appPath + "/pages/start.html");
    browser.searchPage = QUrl::fromLocalFile(appPath + "/pages/search.html");
    host::qt::QtServices services(appPath, browser);
    host::Runtime runtime(services);
    describeProject(runtime);
    runtime.run([&] { runtime.Show(QString::fromLatin1(frmMain::Name)); });
    return app.exec();
}
