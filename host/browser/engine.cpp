#include "host/browser/engine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <cstdio>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace host::browser {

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

bool softwareRasterizerOnly()
{
    if (qEnvironmentVariableIntValue("LIBGL_ALWAYS_SOFTWARE"))
        return true;
#ifdef Q_OS_LINUX
    // A GPU's driver offers a DRM render node; without one Mesa draws with llvmpipe.
    return QDir(QStringLiteral("/dev/dri"))
        .entryList({QStringLiteral("renderD*")}, QDir::System)
        .isEmpty();
#else
    return false;
#endif
}

void releaseStartUpMemory()
{
#if defined(__GLIBC__)
    static bool released = false;
    if (released)
        return;
    released = true;
    // After whatever the load's own handlers do, so that the load is not the later for it.
    QTimer::singleShot(0, [] { malloc_trim(0); });
#endif
}

QString existingDownloadFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void prepareEngine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    // Where OpenGL is only drawn in software, Qt Quick's software renderer draws the page area:
    // the window stays an ordinary raster window, and a repaint of a control beside the page
    // (the status line, GO!) flushes that control's rectangle instead of composing the whole
    // window again in software GL. With a GPU the OpenGL scene graph stays; a backend the user
    // chose (QT_QUICK_BACKEND, QSG_RHI_BACKEND) is left as it is.
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND")
        && !qEnvironmentVariableIsSet("QSG_RHI_BACKEND") && softwareRasterizerOnly())
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    // No update checks, field trials, safe-browsing or translate downloads behind the user's
    // back: the program only fetches what it is asked to.
    appendChromiumFlags("--disable-background-networking --disable-component-update");

    // The program writes nothing the user did not ask for: no shader caches of Qt's or Mesa's
    // in the user's cache folder.
    if (!qEnvironmentVariableIsSet("QT_DISABLE_SHADER_DISK_CACHE"))
        qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");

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
        // A page may ask to capture the screen, as it may ask for the camera: the user decides.
        settings->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, true);
        settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
        // The engine makes its download folder when a download starts; every download goes
        // where the user chose, so the default is a folder that is there already.
        theProfile->setDownloadPath(existingDownloadFolder());
        QObject::connect(theProfile, &QObject::destroyed, theProfile, [] { theProfile = nullptr; });
    }
    return theProfile;
}

} // namespace host::browser
