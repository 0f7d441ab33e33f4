#include "app/startup.h"

#include "app/version.h"
#include "host/forms/design.h"

#include <QApplication>

namespace startup {

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral(QUENZAR1_TITLE));
    QApplication::setApplicationVersion(QStringLiteral(QUENZAR1_VERSION));
    QApplication::setWindowIcon(host::design::programIcon());
    QApplication::setQuitOnLastWindowClosed(false);
}

host::qt::BrowserContext::Settings browserSettings(const QString &appPath)
{
    host::qt::BrowserContext::Settings browser;
    browser.homePage = QUrl::fromLocalFile(appPath + "/pages/start.html");
    browser.searchPage = QUrl::fromLocalFile(appPath + "/pages/search.html");
    return browser;
}

} // namespace startup
