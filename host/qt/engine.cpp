#include "engine.h"

#include <QCoreApplication>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cstdio>
#include <unistd.h>

namespace host::qt {

namespace {

void appendChromiumFlags(const QByteArray &flags)
{
    QByteArray all = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").trimmed();
    for (const QByteArray &flag : flags.split(' ')) {
        if (!flag.isEmpty() && !all.split(' ').contains(flag))
            all += (all.isEmpty() ? "" : " ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", all);
}

} // namespace

void prepareEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // No update checks, field trials, safe-browsing or translate downloads behind the user's
    // back: the program only fetches what it is asked to.
    appendChromiumFlags("--disable-background-networking --disable-component-update");

    if (geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        std::fprintf(stderr, "Quenzar1: running as root, the Chromium sandbox is turned off.\n");
    }
}

QWebEngineProfile *profile()
{
    // Parented to the application, which deletes it after the windows (and their pages) are gone.
    static QWebEngineProfile *theProfile = nullptr;
    if (!theProfile) {
        Q_ASSERT(QCoreApplication::instance());
        theProfile = new QWebEngineProfile(QCoreApplication::instance());
        QWebEngineSettings *settings = theProfile->settings();
        // A page opens windows only from a user's click, as desktop browsers allow it.
        settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // PDF files show in the engine's own viewer, which needs its plug-in support.
        settings->setAttribute(QWebEngineSettings::PluginsEnabled, true);
        settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, true);
        settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
        QObject::connect(theProfile, &QObject::destroyed, theProfile, [] { theProfile = nullptr; });
    }
    return theProfile;
}

} // namespace host::qt
