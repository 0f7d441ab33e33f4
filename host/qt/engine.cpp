#include "engine.h"

#include <QAccessibleObject>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWindow>
#include <cstdio>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// The application as a screen reader lists it: its windows, less those never made, which can
// never be on the screen. The engine's view draws through a window of Qt Quick's that stays
// unmade ("Offscreen"); a reader would list it as an empty frame of the program's.
class AccessibleApplication : public QAccessibleApplication
{
public:
    int childCount() const override { return int(windows().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QObjectList all = windows();
        return index >= 0 && index < all.size() ? QAccessible::queryAccessibleInterface(all[index])
                                                : nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child ? int(windows().indexOf(child->object())) : -1;
    }

private:
    static QObjectList windows()
    {
        QObjectList all;
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            if (window->type() == Qt::Popup || window->type() == Qt::Desktop || !window->handle())
                continue;
            if (QAccessibleInterface *root = window->accessibleRoot(); root && root->object())
                all.append(root->object());
        }
        return all;
    }
};

QAccessibleInterface *accessibleApplication(const QString &className, QObject *object)
{
    if (className == QLatin1String("QApplication") && object == QCoreApplication::instance())
        return new AccessibleApplication;
    return nullptr;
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

    // On Linux Qt WebEngine 6.4 shows a screen reader only an empty document unless this is set;
    // the engine still builds the page's tree only while a reader is listening. A value the user
    // set stays as it is.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    QAccessible::installFactory(accessibleApplication);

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
        // The engine makes its download folder when a download starts; every download goes
        // where the user chose, so the default is a folder that is there already.
        theProfile->setDownloadPath(existingDownloadFolder());
        QObject::connect(theProfile, &QObject::destroyed, theProfile, [] { theProfile = nullptr; });
    }
    return theProfile;
}

} // namespace host::qt
