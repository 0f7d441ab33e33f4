#include "app/startup.h"

#include "app/version.h"
#include "host/forms/design.h"

#include <QApplication>
#include <QSettings>

namespace startup {

void setUpApplication()
{
    QApplication::setApplicationName(QStringLiteral(QUENZAR1_TITLE));
    QApplication::setApplicationVersion(QStringLiteral(QUENZAR1_VERSION));
    // The desktop entry's name: on Wayland the compositor finds the program's icon and launcher
    // by it (the application id) whatever the executable is called.
    QGuiApplication::setDesktopFileName(QStringLiteral("quenzar1"));
    QApplication::setWindowIcon(host::design::programIcon());
    QApplication::setQuitOnLastWindowClosed(false);
    forgetQtSettings();
}

void forgetQtSettings()
{
    // The program keeps no settings. Qt's own file dialog would keep its folder history in the
    // user's configuration (QtProject.conf) and carry it into the next run; Qt's settings are
    // sent to a place where nothing can be written instead, so they live for this run only.
    for (const auto format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/nowhere"));
        QSettings::setPath(format, QSettings::SystemScope, QStringLiteral("/dev/null/nowhere"));
    }
}

host::browser::BrowserContext::Settings browserSettings(const QString &appPath)
{
    host::browser::BrowserContext::Settings browser;
    browser.homePage = QUrl::fromLocalFile(appPath + "/pages/start.html");
    browser.searchPage = QUrl::fromLocalFile(appPath + "/pages/search.html");
    return browser;
}

} // namespace startup
