#include "app/startup.h"

#include "host/forms/design.h"
#include "host/forms/forms.h"

#include <QApplication>

namespace startup {

void setUpApplication()
{
    QApplication::setApplicationName(QString::fromLatin1(host::Runtime::Title));
    QApplication::setApplicationVersion(QStringLiteral("0.0.1"));
    QApplication::setWindowIcon(host::design::programIcon());
    QApplication::setQuitOnLastWindowClosed(false);
}

host::qt::QtWebBrowser::Settings browserSettings(const QString &appPath)
{
    host::qt::QtWebBrowser::Settings browser;
    browser.homePage = QUrl::fromLocalFile(appPath + "/pages/start.html");
    browser.searchPage = QUrl::fromLocalFile(appPath + "/pages/search.html");
    return browser;
}

} // namespace startup
