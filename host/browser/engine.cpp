#include "host/browser/engine.h"

#include "host/browser/localfiles.h"
#include "host/browser/pageaccessibility.h"
#include "host/browser/runfolders.h"

#include <QAccessibleObject>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWindow>
#include <QtPlugin>
#include <cstdio>
#include <cstdlib>
#include <dbus/dbus.h>
#include <nss.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Where the engine finds the computer's position (host/browser/positionsource.h).
Q_IMPORT_PLUGIN(DesktopPositionPlugin)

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

// Folders the engine makes itself (deepest first, removed only while empty): taken away, with the
// run's own folder, once the engine has ended.
QStringList &emptyFoldersAtEnd()
{
    static auto *folders = new QStringList;
    return *folders;
}

void removeLeftovers()
{
    removeOwnFolder(runFolder());
    for (const QString &folder : std::as_const(emptyFoldersAtEnd()))
        QDir().rmdir(folder);
}

// At its first secure connection Chromium opens the NSS certificate database in $HOME/.pki/nssdb
// (the temp folder without a HOME), and where the user has none it makes the folder and a new
// database in it. Where there is none NSS starts here without a database, as Chromium starts it
// itself where it cannot make that folder; Chromium's own start then opens none. It still makes
// the folder beforehand, with nothing in it, and that goes again at the end; so do such empty
// folders where they are there already, as a run that was killed leaves them.
void startCertificateStoreInMemory()
{
    const QString home
        = qEnvironmentVariableIsEmpty("HOME") ? QDir::tempPath() : qEnvironmentVariable("HOME");
    const QString pki = home + QStringLiteral("/.pki");
    const QString database = pki + QStringLiteral("/nssdb");
    // The user's own certificates (the legacy database of older NSS as well) stay in use.
    if (QFileInfo::exists(database + QStringLiteral("/cert9.db"))
        || QFileInfo::exists(database + QStringLiteral("/cert8.db")))
        return;
    if (NSS_NoDB_Init(nullptr) != SECSuccess)
        return;
    const auto holds = [](const QString &folder) {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    if (!holds(database).isEmpty())
        return;
    emptyFoldersAtEnd() << database;
    if (!QFileInfo::exists(pki) || holds(pki) == QStringList {QStringLiteral("nssdb")})
        emptyFoldersAtEnd() << pki;
}

// Where no session bus answers, libdbus starts one at the first connection ("autolaunch" with
// dbus-x11's dbus-launch): a bus that writes under HOME and outlives the program. libdbus reads
// the session bus's address once a process, at its first connection; here it reads one where
// nothing answers, and the environment is as it was again for the programs the program starts.
void keepSessionBusFromStarting()
{
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"))
        return;
    // libdbus's other place for the bus: a socket of the user's in the runtime folder.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat bus;
    if (!runtime.isEmpty() && lstat(runtime + "/bus", &bus) == 0 && S_ISSOCK(bus.st_mode)
        && bus.st_uid == getuid())
        return;
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
    DBusError error;
    dbus_error_init(&error);
    if (DBusConnection *connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error)) {
        dbus_connection_close(connection);
        dbus_connection_unref(connection);
    }
    dbus_error_free(&error);
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}

// libpulse, the engine's way to a sound server, looks for the user's server in the user's
// runtime folder (XDG_RUNTIME_DIR/pulse) or, without one, behind a link in its configuration
// folder to a folder of the temp folder, and makes what of it is not there (the folder, or the
// configuration folder, the link and the folder it names) before it tries to connect, though no
// server can listen in a folder that was not there. Where it is not there, libpulse is given a
// place where nothing can be made: it then tries the system's own server, and the engine falls
// back to ALSA. Where it is there, a server may listen in it, and libpulse is left as it is, as
// it is where the user named a server or a place. An earlier copy of the program's value, which
// the programs it starts inherit, is looked at again.
const char NoSoundServerFolder[] = "/dev/null/no-sound-server";

QByteArray machineId()
{
    for (const char *name : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(name));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray id = file.readLine().trimmed();
            if (!id.isEmpty())
                return id;
        }
    }
    return QSysInfo::machineHostName().toLocal8Bit();
}

bool soundServerFolderExists()
{
    struct stat folder;
    if (qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
        return stat(qgetenv("XDG_RUNTIME_DIR") + "/pulse", &folder) == 0 && S_ISDIR(folder.st_mode);
    const QByteArray home = QFile::encodeName(QDir::homePath());
    QByteArray pulse = home + "/.pulse";
    if (access(pulse.constData(), F_OK) != 0) {
        pulse = qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME")
            ? home + "/.config/pulse"
            : qgetenv("XDG_CONFIG_HOME") + "/pulse";
    }
    // libpulse takes the folder the link names only where it is the user's alone.
    const QByteArray link = pulse + '/' + machineId() + "-runtime";
    return stat(link.constData(), &folder) == 0 && S_ISDIR(folder.st_mode)
        && folder.st_uid == getuid() && (folder.st_mode & 0777) == 0700;
}

void keepSoundFoldersFromBeingMade()
{
    if (qgetenv("PULSE_RUNTIME_PATH") == NoSoundServerFolder)
        qunsetenv("PULSE_RUNTIME_PATH");
    if (qEnvironmentVariableIsSet("PULSE_RUNTIME_PATH") || qEnvironmentVariableIsSet("PULSE_SERVER")
        || soundServerFolderExists())
        return;
    qputenv("PULSE_RUNTIME_PATH", NoSoundServerFolder);
}

// At its start Qt looks for a file in the runtime folder (whether the program runs in a Flatpak)
// and, where XDG_RUNTIME_DIR names none, makes one for it in the temp folder (runtime-USER) that
// outlives the run. While the QApplication is made, the run's own folder stands in for it; then it
// goes again, and XDG_RUNTIME_DIR is as it was for all that comes after: the engine's processes,
// and the programs the program starts.
struct RuntimeFolderVariable
{
    bool set = false;
    QByteArray value;
};

RuntimeFolderVariable &givenRuntimeFolder()
{
    static RuntimeFolderVariable given;
    return given;
}

void lendRunFolderForQtsStart()
{
    if (qgetenv("XDG_RUNTIME_DIR").startsWith('/'))
        return;
    if (mkdir(QFile::encodeName(runFolder()).constData(), 0700) != 0)
        return;
    givenRuntimeFolder()
        = {qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"), qgetenv("XDG_RUNTIME_DIR")};
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runFolder()));
    // Called from the QApplication's making, after its platform has started.
    qAddPreRoutine([] {
        if (givenRuntimeFolder().set)
            qputenv("XDG_RUNTIME_DIR", givenRuntimeFolder().value);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        rmdir(QFile::encodeName(runFolder()).constData());
    });
}

// Chromium tells pages the colour scheme of its own native theme, which Qt WebEngine 6.4 never
// takes from Qt: light, whatever the desktop's. --force-dark-mode makes that theme dark: pages
// get prefers-color-scheme: dark, and the controls of a page that allows a dark scheme are drawn
// dark, while nothing of a page's own colours changes (Blink's forced darkening would invert the
// page instead). The engine reads it once, as it starts: its theme follows no later change.
void followDesktopColourScheme()
{
    const QPalette palette = QGuiApplication::palette();
    if (palette.color(QPalette::WindowText).lightness()
        > palette.color(QPalette::Window).lightness())
        appendChromiumFlags("--force-dark-mode");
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
    // Earlier runs that were killed had no end to take their folders away.
    removeFoldersOfEndedRuns();
    keepSoundFoldersFromBeingMade();
    lendRunFolderForQtsStart();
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
    // Each site in renderer processes of its own, its frames in other sites' pages included, as
    // desktop Chromium runs them: a hostile page or frame cannot reach another site's memory.
    // Qt WebEngine leaves it off by default.
    appendChromiumFlags("--site-per-process");

    // On Linux Qt WebEngine 6.4 shows a screen reader only an empty document unless this is set;
    // the engine still builds the page's tree only while a reader is listening. A value the user
    // set stays as it is.
    if (!qEnvironmentVariableIsSet("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY"))
        qputenv("QTWEBENGINE_ENABLE_LINUX_ACCESSIBILITY", "1");
    QAccessible::installFactory(accessibleApplication);
    startPageAccessibility();

    // The program writes nothing the user did not ask for: no shader caches of Qt's or Mesa's
    // in the user's cache folder.
    if (!qEnvironmentVariableIsSet("QT_DISABLE_SHADER_DISK_CACHE"))
        qputenv("QT_DISABLE_SHADER_DISK_CACHE", "1");
    if (!qEnvironmentVariableIsSet("MESA_SHADER_CACHE_DISABLE"))
        qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    // Qt runs its clean-up routines in the reverse order of their addition: added before the
    // engine adds its own, this one runs after the engine has ended and closed its files. An
    // exit() on the way (the display gone at the end of a session) still removes them. What they
    // read is made first, so that it outlives them at exit.
    emptyFoldersAtEnd();
    qAddPostRoutine(removeLeftovers);
    std::atexit(removeLeftovers);
    startCertificateStoreInMemory();
    keepSessionBusFromStarting();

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
        // The engine starts with the first profile. The programs the program starts find the
        // flags as they were, to follow the desktop as it is then.
        const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
        followDesktopColourScheme();
        theProfile = new QWebEngineProfile(QCoreApplication::instance());
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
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
        // A local page reads no other file, as in desktop browsers; the engine's own switch for
        // it would refuse the page its own pictures and links too (see LocalFiles).
        settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
        theProfile->setUrlRequestInterceptor(new LocalFiles(theProfile));
        // Off the record the engine still keeps files in the profile's storage path (its Web SQL
        // databases), by default in the user's data folder: in the run's own folder of the temp
        // folder instead. The engine makes it when a page first keeps something, most runs never.
        theProfile->setPersistentStoragePath(runFolder());
        // The engine makes its download folder when a download starts; every download goes
        // where the user chose, so the default is a folder that is there already.
        theProfile->setDownloadPath(existingDownloadFolder());
        QObject::connect(theProfile, &QObject::destroyed, theProfile, [] { theProfile = nullptr; });
    }
    return theProfile;
}

} // namespace host::browser
