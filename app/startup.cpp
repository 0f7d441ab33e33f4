#include "app/startup.h"

#include "app/version.h"
#include "host/forms/design.h"

#include <QApplication>
#include <QSettings>
#ifdef QUENZAR1_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#include <thread>
#endif

namespace startup {

namespace {

#ifdef QUENZAR1_HAVE_FONTCONFIG
std::thread &fontReader()
{
    static std::thread reader;
    return reader;
}
#endif

} // namespace

void readFontsAhead()
{
#ifdef QUENZAR1_HAVE_FONTCONFIG
    // fontconfig reads its configuration and the font caches once a process, 8 ms here, when
    // Qt first measures a text: while the first window is being made. Read meanwhile, beside
    // Qt's and the engine's own start, Qt finds it done. fontconfig takes care of a second
    // caller itself; the thread has ended before any window is made all the same.
    if (!fontReader().joinable())
        fontReader() = std::thread([] { FcInit(); });
#endif
}

void setUpApplication()
{
#ifdef QUENZAR1_HAVE_FONTCONFIG
    if (fontReader().joinable())
        fontReader().join();
#endif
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

host::qt::BrowserContext::Settings browserSettings(const QString &appPath)
{
    host::qt::BrowserContext::Settings browser;
    browser.homePage = QUrl::fromLocalFile(appPath + "/pages/start.html");
    browser.searchPage = QUrl::fromLocalFile(appPath + "/pages/search.html");
    return browser;
}

} // namespace startup
