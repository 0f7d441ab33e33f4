// The program writes nothing the user did not ask for and leaves no process behind. Each case
// runs the program's real host (this test again, as a process of its own) under a HOME, TMPDIR
// and runtime folder of its own, as root or as a normal user (with the sandbox on), with a
// session bus of its own or with none, with no runtime folder (XDG_RUNTIME_DIR unset), with
// TMPDIR naming a folder that is not there, with a sound server of the user's. The run browses:
// a page, a page window it opens, a download the user saves elsewhere, the real file dialog (so
// far nothing is under HOME or TMPDIR), an https page whose self-signed certificate the user
// accepts, a page that keeps cookies and storage, a page that plays a tone and listens to the
// microphone. Once the run has ended nothing may be left under HOME, TMPDIR or the runtime
// folder, no entry of its own in /tmp or /, and no process of it (the engine's helpers, a bus
// that libdbus would start where none answers); where a sound server runs, the page's sound
// reached it. A run killed once its page has kept things leaves its folder, which the program's
// next start takes away.
#include "app/project.h"
#include "app/startup.h"
#include "host/browser/browser.h"
#include "host/browser/engine.h"
#include "host/forms/forms.h"
#include "main_window/frmmain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/scriptedservices.h"
#include "tests/support/timeout.h"
#include "window_names/formnames.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSet>
#include <QSslCertificate>
#include <QSslKey>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using testsupport::Timeout;

namespace {

// Set in the environment of a run: its folder (home/, tmp/, runtime/, chosen/, the certificate).
const char RunVariable[] = "QUENZAR1_NOWRITES_RUN";
// Set in the environment of a probe, which only shows whether the run's user reaches the display.
const char ProbeVariable[] = "QUENZAR1_NOWRITES_PROBE";
// Set in the environment of a run that is to be killed: once its pages have kept their things it
// says so (KeptMark on a line) and waits.
const char KillVariable[] = "QUENZAR1_NOWRITES_KILL";
const char KeptMark[] = "kept, waiting to be killed";
// The normal user the test makes (or finds) when it runs as root.
const char TestUser[] = "quenzar1-test";
const int RunTimeout = 180000;
// Held by a case from before its run to its check of /tmp: the entries there are told apart only
// by their owner and group, which every run of this test on the machine shares (another make
// check, this test's Wayland twin), so no two runs may make theirs at the same time.
const char TmpLock[] = "/tmp/quenzar1-nowrites.lock";

QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(folder.size());
    entries.sort();
    return entries;
}

// What HOME and TMPDIR held when the run started: the desktop's, not the run's.
QMap<QString, QStringList> &atStart()
{
    static QMap<QString, QStringList> entries;
    return entries;
}

} // namespace

// One run of the program: what a user does in it, or only its start.
class OneRun : public QObject
{
    Q_OBJECT

private slots:
    void browse();
    void start();
};

void OneRun::browse()
{
    const QString folder = qEnvironmentVariable(RunVariable);
    // The sandbox is off for root only.
    QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), geteuid() == 0);
    // The programs the program starts get the session bus it was given, or none: its
    // environment now is the one it started with (/proc/self/environ).
    QFile started(QStringLiteral("/proc/self/environ"));
    QVERIFY(started.open(QIODevice::ReadOnly));
    const QByteArray name = "DBUS_SESSION_BUS_ADDRESS";
    QByteArray given;
    for (const QByteArray &variable : started.readAll().split('\0')) {
        if (variable.startsWith(name + '='))
            given = variable;
    }
    const QByteArray now = qEnvironmentVariableIsSet(name) ? name + '=' + qgetenv(name) : "";
    QCOMPARE(now, given);

    testsupport::HttpServer server;
    QVERIFY(server.listen());
    server.setPage("/one.html", "One",
        "<a id=it href='/two.html' target='_blank' style='display:block;width:300px;"
        "height:100px;background:#ccf'>two</a>");
    server.setPage("/two.html", "Two", "<p>two</p>");
    testsupport::HttpServer::Response file;
    file.contentType = "application/zip";
    file.body = "a file the user saves";
    server.setResponse("/file.zip", file);

    QFile certificate(folder + "/cert.pem");
    QFile key(folder + "/key.pem");
    QVERIFY(certificate.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly));
    testsupport::HttpServer secure;
    QVERIFY(secure.listenTls(QSslCertificate(&certificate), QSslKey(&key, QSsl::Rsa)));
    testsupport::HttpServer::Response kept;
    kept.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sent=1; Max-Age=3600")));
    kept.body = testsupport::HttpServer::page("Keeping", R"(<script>
        document.cookie = 'set=1; max-age=3600';
        localStorage.setItem('kept', 'local');
        sessionStorage.setItem('kept', 'session');
        const idb = indexedDB.open('kept', 1);
        idb.onupgradeneeded = () => idb.result.createObjectStore('things');
        const stored = new Promise((done, failed) => { idb.onerror = () => failed(idb.error);
            idb.onsuccess = () => { const t = idb.result.transaction('things', 'readwrite');
                t.objectStore('things').put('x'.repeat(100000), 'many');
                t.oncomplete = done; t.onerror = () => failed(t.error); }; });
        const cached = caches.open('kept').then(c => c.put('/thing', new Response('thing')));
        const sql = new Promise((done, failed) => openDatabase('kept', '1', 'kept', 100000)
            .transaction(t => t.executeSql('CREATE TABLE things (thing)'),
                e => failed(e.message), done));
        Promise.all([stored, cached, sql]).then(() => { document.title = 'Kept'; },
            e => { document.title = 'Not kept: ' + e; });
        </script>)");
    secure.setResponse("/kept.html", kept);

    testsupport::ScriptedDialogs dialogs;
    const QString chosen = folder + "/chosen/file.zip";
    dialogs.saveAnswers.push_back(chosen);
    // Yes to the self-signed certificate.
    dialogs.yesNoAnswers.push_back(true);
    auto services
        = std::make_unique<testsupport::ScriptedServices>(QStringLiteral(QUENZAR1_APP_DIR));
    auto browser = std::make_unique<host::browser::Browser>(
        startup::browserSettings(QUENZAR1_APP_DIR), dialogs);
    auto runtime = std::make_unique<host::Runtime>(*services, *browser, projectIdentity());
    describeProject(*runtime);
    auto *form = runtime->Show<frmMain>();
    QVERIFY(QTest::qWaitForWindowExposed(form, Timeout));
    // The engine's view comes once the window's first picture is on the screen.
    QWebEngineView *view = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(view = form->WebBrowser1->findChild<QWebEngineView *>(), Timeout);

    // A page typed into the address box, a page window it opens, a file downloaded.
    form->Text1->setText(server.url("/one.html").toString());
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QString("One"), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), Timeout);
    QVERIFY(testsupport::click(view, "it"));
    QTRY_COMPARE_WITH_TIMEOUT(browser->pageWindows().windows().size(), 1, Timeout);
    // Where TMPDIR names no folder the engine saves no download (left alone: the engine's own).
    const bool temp = QFileInfo(qEnvironmentVariable("TMPDIR")).isDir();
    if (temp) {
        view->page()->download(server.url("/file.zip"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(chosen), Timeout);
    }

    // The real file dialog of Open Local URL, closed again as soon as it is up.
    QTimer::singleShot(0, this, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    form->OpenPageMnu->trigger();

    // Nothing of it so far, while the program runs: no shader caches, no dialog history, no
    // profile folders, no download folder, no runtime folder.
    for (const char *place : {"HOME", "TMPDIR"}) {
        QStringList entries = entriesBelow(qEnvironmentVariable(place));
        for (const QString &entry : std::as_const(atStart()[place]))
            entries.removeOne(entry);
        QVERIFY2(entries.isEmpty(),
            qPrintable(
                QStringLiteral("in %1 while the program runs: %2").arg(place, entries.join(", "))));
    }

    // An https page the user lets through, and cookies and storage of every kind it offers:
    // what the engine makes for them (the folders of its certificate store, its off-the-record
    // scratch) goes once the run has ended.
    form->Text1->setText(secure.url("/kept.html").toString());
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QString("Kept"), Timeout);
    QCOMPARE(dialogs.asked.size(), temp ? 2 : 1);
    QVERIFY2(dialogs.asked.last().startsWith("yesno Certificate error"),
        qPrintable(dialogs.asked.last()));

    // A page that plays a tone and listens to the microphone, both started by a click as a page
    // must: the engine's sound goes through libpulse, or ALSA where no sound server answers.
    server.setPage("/sound.html", "Sound", R"(<button id=it style='display:block;width:300px;
        height:100px;border:none;background:rgb(0,128,0)'>play</button><script>
        document.getElementById('it').onclick = () => {
            const context = new AudioContext();
            const tone = context.createOscillator();
            tone.connect(context.destination);
            tone.start();
            const heard = navigator.mediaDevices.getUserMedia({audio: true}).then(stream => {
                context.createMediaStreamSource(stream).connect(context.createAnalyser());
                return 'heard';
            }, e => e.name);
            const played = new Promise(done => { const check = () => context.currentTime > 0.5
                ? done(context.state) : setTimeout(check, 50); check(); });
            Promise.all([played, heard]).then(r => { document.title = 'Sounded ' + r.join(' '); });
        };
        </script>)");
    form->Text1->setText(server.url("/sound.html").toString());
    QTest::mouseClick(form->Command1, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QString("Sound"), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), Timeout);
    // Yes to the microphone, where the engine finds one to ask for. The engine drops a click
    // that comes before the button is drawn.
    dialogs.yesNoAnswers.push_back(true);
    const QPoint button(150, 50);
    QTRY_COMPARE_WITH_TIMEOUT(
        view->focusProxy()->grab().toImage().pixelColor(button), QColor(0, 128, 0), Timeout);
    QTest::mouseClick(view->focusProxy(), Qt::LeftButton, Qt::NoModifier, button);
    QTRY_VERIFY_WITH_TIMEOUT(view->title().startsWith("Sounded"), Timeout);
    std::printf("The page's sound: %s\n", qPrintable(view->title()));
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet(KillVariable)) {
        std::printf("%s\n", KeptMark);
        std::fflush(stdout);
        QTest::qWait(RunTimeout);
        QFAIL("not killed");
    }

    runtime.reset();
    browser.reset();
    services.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void OneRun::start()
{
    testsupport::ScriptedDialogs dialogs;
    auto services
        = std::make_unique<testsupport::ScriptedServices>(QStringLiteral(QUENZAR1_APP_DIR));
    auto browser = std::make_unique<host::browser::Browser>(
        startup::browserSettings(QUENZAR1_APP_DIR), dialogs);
    auto runtime = std::make_unique<host::Runtime>(*services, *browser, projectIdentity());
    describeProject(*runtime);
    auto *form = runtime->Show<frmMain>();
    QVERIFY(QTest::qWaitForWindowExposed(form, Timeout));
    QTRY_VERIFY_WITH_TIMEOUT(form->WebBrowser1->findChild<QWebEngineView *>(), Timeout);
    runtime.reset();
    browser.reset();
    services.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The cases, each a run of the program, checked once it has ended.
class tst_NoWrites : public QObject
{
    Q_OBJECT

public:
    // What a case changes of a desktop session's environment, and how the run ends.
    enum Setting {
        NoSessionBus = 1,
        NoRuntimeFolder = 2, // XDG_RUNTIME_DIR unset
        MissingTmpdir = 4, // TMPDIR names a folder that is not there
        SoundServer = 8, // a sound server of the user's runs
        Killed = 16, // the run is killed (SIGKILL), and the program started again
    };

private slots:
    void initTestCase();
    void cleanupTestCase();
    void runLeavesNothing_data();
    void runLeavesNothing();

private:
    // Who a run runs as. Its files in /tmp are told from those of other programs by owner and
    // group together, which only a run with a group of its own makes unique.
    struct Account
    {
        QString name;
        uid_t uid = 0;
        gid_t gid = 0;
        bool groupOfItsOwn = false;
    };

    static QString normalAccount(Account &account);
    static std::unique_ptr<QProcess> startAs(const Account &account, const QString &program,
        const QStringList &arguments, const QProcessEnvironment &environment, const QString &folder,
        QProcess::ProcessChannelMode channels = QProcess::MergedChannels);
    static QString refusal(const Account &account, const QString &folder);
    QString makeFolders(const QString &folder, const Account &account);
    static QMap<QString, quint64> entriesIn(const QString &place);
    static QStringList newEntries(
        const QString &place, const QMap<QString, quint64> &before, const Account &account);
    static QString describeProcesses(const QList<pid_t> &processes);
    static QList<pid_t> processesBelow(pid_t root, const QSet<pid_t> &except);
    static void endProcesses(const QList<pid_t> &processes);

    QString m_root;
    int m_cases = 0;
};

void tst_NoWrites::initTestCase()
{
    // Every process a run leaves becomes a child of this test when its parent ends, even a
    // daemon that forked itself away, so that this test sees it and can end it.
    QVERIFY(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0);
    QByteArray root = QDir::tempPath().toLocal8Bit() + "/quenzar1-nowrites-XXXXXX";
    QVERIFY(mkdtemp(root.data()));
    m_root = QString::fromLocal8Bit(root);
    QVERIFY(chmod(root.constData(), 0755) == 0);
    QProcess openssl;
    openssl.setWorkingDirectory(m_root);
    openssl.start("openssl",
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
            "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", "key.pem", "-out", "cert.pem"});
    QVERIFY2(openssl.waitForFinished(Timeout) && openssl.exitCode() == 0,
        openssl.readAllStandardError().constData());
}

void tst_NoWrites::cleanupTestCase()
{
    if (!m_root.isEmpty())
        QDir(m_root).removeRecursively();
}

QString tst_NoWrites::normalAccount(Account &account)
{
    if (geteuid() != 0) {
        const passwd *self = getpwuid(getuid());
        account = {self ? QString::fromLocal8Bit(self->pw_name) : QString::number(getuid()),
            getuid(), getgid(), false};
        return QString();
    }
    const passwd *user = getpwnam(TestUser);
    QString failure;
    // Tests running side by side may make it at the same moment, and all but one fail to.
    for (int attempt = 0; !user && attempt < 5; ++attempt) {
        if (attempt > 0)
            QTest::qWait(200);
        QProcess useradd;
        useradd.start("useradd",
            {"--no-create-home", "--home-dir", "/nonexistent", "--shell", "/usr/sbin/nologin",
                "--user-group", "--comment", "Quenzar1 tests", TestUser});
        if (!useradd.waitForFinished(Timeout))
            return QStringLiteral("no normal user: useradd does not run");
        failure = QString::fromLocal8Bit(useradd.readAllStandardError()).trimmed();
        user = getpwnam(TestUser);
    }
    if (!user)
        return QStringLiteral("no normal user: useradd %1 failed: %2").arg(TestUser, failure);
    account = {QString::fromLocal8Bit(user->pw_name), user->pw_uid, user->pw_gid, true};
    return QString();
}

std::unique_ptr<QProcess> tst_NoWrites::startAs(const Account &account, const QString &program,
    const QStringList &arguments, const QProcessEnvironment &environment, const QString &folder,
    QProcess::ProcessChannelMode channels)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessChannelMode(channels);
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(folder);
    if (account.uid == geteuid() && account.gid == getegid()) {
        process->start(program, arguments);
    } else {
        QStringList switched;
        if (account.uid != geteuid())
            switched << QStringLiteral("--reuid=%1").arg(account.uid);
        switched << QStringLiteral("--regid=%1").arg(account.gid) << "--clear-groups"
                 << "--" << program << arguments;
        process->start("setpriv", switched);
    }
    return process;
}

// Why the run's account cannot run the program here, if it cannot: tested the way the run
// would fail, so that a case is skipped only where the account itself is missing a means.
QString tst_NoWrites::refusal(const Account &account, const QString &folder)
{
    if (account.uid == geteuid() && account.gid == getegid())
        return QString();
    if (QStandardPaths::findExecutable("setpriv").isEmpty())
        return QStringLiteral("setpriv (util-linux) is missing: no run as %1").arg(account.name);
    // The probes keep what they make apart from the run's folders, and start no bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR"})
        environment.insert(name, folder + "/bus");
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
    environment.insert(ProbeVariable, "1");
    const std::unique_ptr<QProcess> probe = startAs(
        account, QCoreApplication::applicationFilePath(), {}, environment, folder + "/bus");
    if (!probe->waitForFinished(Timeout) || probe->exitStatus() != QProcess::NormalExit
        || probe->exitCode() != 0)
        return QStringLiteral("%1 cannot reach this display or run this test's program: %2")
            .arg(account.name, QString::fromLocal8Bit(probe->readAll()).trimmed());
    if (account.uid != 0) {
        const std::unique_ptr<QProcess> sandbox = startAs(account, "unshare",
            {"--user", "--pid", "--net", "--fork", "true"}, environment, folder + "/bus");
        if (!sandbox->waitForFinished(Timeout) || sandbox->exitCode() != 0)
            return QStringLiteral("%1 may not make user namespaces here, which Chromium's "
                                  "sandbox needs: %2")
                .arg(account.name, QString::fromLocal8Bit(sandbox->readAll()).trimmed());
    }
    return QString();
}

QString tst_NoWrites::makeFolders(const QString &folder, const Account &account)
{
    for (const char *name : {"", "/home", "/tmp", "/runtime", "/chosen", "/bus"}) {
        const QByteArray path = QFile::encodeName(folder + name);
        const bool own = std::strcmp(name, "/runtime") == 0 || std::strcmp(name, "/bus") == 0;
        if (mkdir(path.constData(), own ? 0700 : 0755) != 0
            || chown(path.constData(), account.uid, account.gid) != 0)
            return QStringLiteral("cannot make %1").arg(folder + name);
    }
    for (const char *name : {"/cert.pem", "/key.pem"}) {
        const QByteArray path = QFile::encodeName(folder + name);
        if (!QFile::copy(m_root + name, folder + name)
            || chown(path.constData(), account.uid, account.gid) != 0)
            return QStringLiteral("cannot copy %1").arg(name);
    }
    return QString();
}

// The entries directly in a shared folder (/tmp, /), by name, with their inode (a name taken
// again is a new entry).
QMap<QString, quint64> tst_NoWrites::entriesIn(const QString &place)
{
    QMap<QString, quint64> entries;
    const QStringList names = QDir(place).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        struct stat entry;
        if (lstat(QFile::encodeName(place + '/' + name).constData(), &entry) == 0)
            entries.insert(name, entry.st_ino);
    }
    return entries;
}

// The paths of the entries made there since before (new names, or names taken again) by the
// account.
QStringList tst_NoWrites::newEntries(
    const QString &place, const QMap<QString, quint64> &before, const Account &account)
{
    QStringList made;
    const QMap<QString, quint64> now = entriesIn(place);
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const QString path = QDir::cleanPath(place + '/' + it.key());
        struct stat entry;
        if (before.value(it.key()) != it.value()
            && lstat(QFile::encodeName(path).constData(), &entry) == 0
            && entry.st_uid == account.uid && entry.st_gid == account.gid)
            made << path;
    }
    return made;
}

QString tst_NoWrites::describeProcesses(const QList<pid_t> &processes)
{
    QStringList lines;
    for (const pid_t pid : processes) {
        QFile command(QStringLiteral("/proc/%1/cmdline").arg(pid));
        QByteArray line;
        if (command.open(QIODevice::ReadOnly))
            line = command.readAll().replace('\0', ' ').trimmed();
        lines << QStringLiteral("%1 %2").arg(pid).arg(QString::fromLocal8Bit(line));
    }
    return lines.join(", ");
}

// The living processes below root (not root itself), but none of those below the except ones.
QList<pid_t> tst_NoWrites::processesBelow(pid_t root, const QSet<pid_t> &except)
{
    QHash<pid_t, pid_t> parents;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const pid_t pid = entry.toInt(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[0] != "Z" && fields[0] != "X")
            parents.insert(pid, fields[1].toInt());
    }
    QList<pid_t> below;
    for (auto it = parents.cbegin(); it != parents.cend(); ++it) {
        for (pid_t up = it.value(); up > 1; up = parents.value(up, 0)) {
            if (except.contains(up) || except.contains(it.key()))
                break;
            if (up == root) {
                below << it.key();
                break;
            }
        }
    }
    return below;
}

void tst_NoWrites::endProcesses(const QList<pid_t> &processes)
{
    for (const pid_t pid : processes)
        kill(pid, SIGKILL);
    // Those that became this test's children are reaped; for the others this returns at once.
    for (const pid_t pid : processes)
        waitpid(pid, nullptr, 0);
}

void tst_NoWrites::runLeavesNothing_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<int>("setting");
    for (const bool asRoot : {true, false}) {
        const QByteArray who = asRoot ? "as root, " : "as a normal user, ";
        const auto row = [&](const char *what, int setting) {
            QTest::newRow((who + what).constData()) << asRoot << setting;
        };
        row("with a session bus", 0);
        row("no session bus", NoSessionBus);
        row("no runtime folder", NoRuntimeFolder);
        row("no runtime folder, TMPDIR missing", NoRuntimeFolder | MissingTmpdir);
        row("with a sound server", SoundServer);
        row("killed, then started again", Killed);
    }
}

void tst_NoWrites::runLeavesNothing()
{
    QFETCH(bool, asRoot);
    QFETCH(int, setting);
    Account account;
    const QString noAccount = normalAccount(account);
    if (asRoot) {
        if (geteuid() != 0)
            QSKIP("The test is not running as root: no run as root");
        // Root with the test user's group, which tells its files in /tmp from other programs'.
        account = {
            QStringLiteral("root"), 0, noAccount.isEmpty() ? account.gid : 0, noAccount.isEmpty()};
    } else if (!noAccount.isEmpty()) {
        QSKIP(qPrintable(noAccount));
    }
    if ((setting & SoundServer) && QStandardPaths::findExecutable("pulseaudio").isEmpty())
        QSKIP("pulseaudio is missing (scripts/setup.sh test installs it): no sound server");
    const QString folder = m_root + QStringLiteral("/run%1").arg(++m_cases);
    const QString cannotMake = makeFolders(folder, account);
    QVERIFY2(cannotMake.isEmpty(), qPrintable(cannotMake));
    const QString refused = refusal(account, folder);
    if (!refused.isEmpty())
        QSKIP(qPrintable(refused));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
             "XDG_DATA_HOME", "XDG_STATE_HOME", "QTWEBENGINE_DISABLE_SANDBOX", "PULSE_SERVER",
             "PULSE_RUNTIME_PATH", "PULSE_CONFIG_PATH", "PULSE_STATE_PATH", "PULSE_COOKIE"})
        environment.remove(name);
    environment.insert("USER", account.name);
    environment.insert("LOGNAME", account.name);
    QLockFile alone(QString::fromLatin1(TmpLock));
    alone.setStaleLockTime(2 * RunTimeout);
    QVERIFY2(alone.tryLock(2 * RunTimeout), "another run of the test holds /tmp");
    const QMap<QString, quint64> tmpBefore = entriesIn("/tmp");
    const QMap<QString, quint64> rootBefore = entriesIn("/");

    // A session bus as a desktop session has one, with its own home and runtime folder: what
    // it and the services it starts keep is the desktop's, not the program's.
    QSet<pid_t> harness;
    std::unique_ptr<QProcess> bus;
    if (!(setting & NoSessionBus)) {
        QProcessEnvironment busEnvironment = environment;
        for (const char *name : {"HOME", "TMPDIR", "XDG_RUNTIME_DIR"})
            busEnvironment.insert(name, folder + "/bus");
        bus = startAs(account, "dbus-daemon",
            {"--session", "--nofork", "--nopidfile", "--print-address",
                "--address=unix:path=" + folder + "/bus/socket"},
            busEnvironment, folder + "/bus", QProcess::SeparateChannels);
        QVERIFY2(bus->waitForStarted(Timeout), "dbus-daemon does not start");
        QTRY_VERIFY_WITH_TIMEOUT(bus->canReadLine(), Timeout);
        environment.insert(
            "DBUS_SESSION_BUS_ADDRESS", QString::fromLocal8Bit(bus->readLine()).trimmed());
        harness << pid_t(bus->processId());
    }

    const QString home = folder + "/home";
    const QString temp = folder + (setting & MissingTmpdir ? "/missing" : "/tmp");
    const QString runtime = folder + "/runtime";
    environment.insert("HOME", home);
    environment.insert("TMPDIR", temp);
    if (setting & NoRuntimeFolder)
        environment.remove("XDG_RUNTIME_DIR");
    else
        environment.insert("XDG_RUNTIME_DIR", runtime);

    // A sound server as a user's desktop runs one: in the user's runtime folder, its own files
    // (its cookie) in the user's HOME, made before the program starts. Its sink takes what is
    // played, its monitor is the microphone; its log tells what reached it.
    std::unique_ptr<QProcess> sound;
    const QString soundLog = folder + "/sound.log";
    if (setting & SoundServer) {
        sound = startAs(account, "pulseaudio",
            {"--daemonize=no", "--exit-idle-time=-1", "-n", "--load=module-native-protocol-unix",
                "--load=module-null-sink sink_name=heard",
                "--load=module-null-source source_name=microphone", "--log-target=file:" + soundLog,
                "--log-level=info"},
            environment, home, QProcess::SeparateChannels);
        QVERIFY2(sound->waitForStarted(Timeout), "pulseaudio does not start");
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(runtime + "/pulse/native") || sound->state() == QProcess::NotRunning,
            Timeout);
        QVERIFY2(sound->state() == QProcess::Running,
            qPrintable(
                "pulseaudio ended: " + QString::fromLocal8Bit(sound->readAllStandardError())));
        harness << pid_t(sound->processId());
    }
    const QStringList homeBefore = entriesBelow(home);
    const QStringList runtimeBefore = entriesBelow(runtime);

    environment.insert(RunVariable, folder);
    QProcessEnvironment runEnvironment = environment;
    if (setting & Killed)
        runEnvironment.insert(KillVariable, "1");
    std::unique_ptr<QProcess> run = startAs(
        account, QCoreApplication::applicationFilePath(), {"browse"}, runEnvironment, home);
    QString output;
    QStringList killedLeft;
    if (setting & Killed) {
        // Killed once its pages have kept their things, as the system kills a program.
        const bool kept = QTest::qWaitFor(
            [&] {
                output += QString::fromLocal8Bit(run->readAll());
                return output.contains(KeptMark) || run->state() == QProcess::NotRunning;
            },
            RunTimeout);
        if (!kept || run->state() != QProcess::Running) {
            std::fprintf(stderr, "The run's output:\n%s\n", qPrintable(output));
            QFAIL("the run to be killed did not get so far (its output is above)");
        }
        kill(pid_t(run->processId()), SIGKILL);
        run->waitForFinished();
        output += QString::fromLocal8Bit(run->readAll());
        // Its helpers end once they find it gone; what stays is its folder.
        QList<pid_t> helpers;
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return (helpers = processesBelow(getpid(), harness)).isEmpty(); }, Timeout),
            qPrintable("the killed run's helpers go on: " + describeProcesses(helpers)));
        killedLeft = entriesBelow(temp) + entriesBelow(home);
        QVERIFY2(
            !entriesBelow(temp).isEmpty(), "the killed run left no folder: the case shows nothing");
        run = startAs(
            account, QCoreApplication::applicationFilePath(), {"start"}, environment, home);
    }
    const bool ended = run->waitForFinished(RunTimeout);
    if (!ended) {
        run->kill();
        run->waitForFinished();
    }
    const bool ranThrough
        = ended && run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
    output += QString::fromLocal8Bit(run->readAll());

    // Once the run has ended (its application gone, as after Exit) nothing of it goes on: the
    // engine's helpers end with it, and no bus was started for it. The desktop's bus and sound
    // server go on.
    QList<pid_t> processes;
    const bool noneLeft = QTest::qWaitFor(
        [&] { return (processes = processesBelow(getpid(), harness)).isEmpty(); }, Timeout);
    QStringList left;
    if (!noneLeft)
        left << "processes: " + describeProcesses(processes);
    const auto newBelow = [](const QString &place, const QStringList &before) {
        QStringList made = entriesBelow(place);
        for (const QString &entry : before)
            made.removeOne(entry);
        return made;
    };
    const QStringList inHome = newBelow(home, homeBefore);
    if (!inHome.isEmpty())
        left << "in HOME: " + inHome.join(", ");
    const QStringList inTmpdir = entriesBelow(temp);
    if (!inTmpdir.isEmpty())
        left << "in TMPDIR: " + inTmpdir.join(", ");
    const QStringList inRuntime = newBelow(runtime, runtimeBefore);
    if (!inRuntime.isEmpty())
        left << "in XDG_RUNTIME_DIR: " + inRuntime.join(", ");
    const QStringList shared = account.groupOfItsOwn
        ? newEntries("/tmp", tmpBefore, account) + newEntries("/", rootBefore, account)
        : QStringList();
    if (!shared.isEmpty())
        left << "in /tmp and /: " + shared.join(", ");
    if (!killedLeft.isEmpty())
        qInfo("The killed run left %s", qPrintable(killedLeft.join(", ")));

    // The page's sound reached the desktop's server: a stream played into its sink, one recorded
    // from its monitor, and the page had its microphone.
    QStringList unheard;
    if (sound) {
        QFile log(soundLog);
        const QByteArray said = log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
        if (!said.contains("sink-input.c: Created input"))
            unheard << "nothing played into the sound server";
        if (!said.contains("source-output.c: Created output"))
            unheard << "nothing recorded from the sound server";
        if (!output.contains("The page's sound: Sounded running heard"))
            unheard << "the page had no microphone";
    }

    // Nothing of a run that left something stays on the machine.
    endProcesses(processes);
    for (const QString &path : shared) {
        if (!QFile::remove(path))
            QDir(path).removeRecursively();
    }
    for (QProcess *server : {sound.get(), bus.get()}) {
        if (!server)
            continue;
        server->terminate();
        if (!server->waitForFinished(Timeout))
            server->kill();
    }
    // What the bus started for the desktop ends with it.
    if (!QTest::qWaitFor([&] { return processesBelow(getpid(), {}).isEmpty(); }, Timeout))
        endProcesses(processesBelow(getpid(), {}));

    QStringList failures;
    if (!ranThrough) {
        // Whole, where a failure's message would be cut short.
        std::fprintf(stderr, "The run's output:\n%s\n", qPrintable(output));
        failures << "the run failed (its output is above)";
    }
    if (!left.isEmpty())
        failures << "the run left " + left.join("; ");
    if (!unheard.isEmpty())
        failures << "the page's sound: " + unheard.join("; ");
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    if (!account.groupOfItsOwn)
        qInfo("/tmp and / are not checked: a run as %s has no group of its own that tells its "
              "entries there from other programs'",
            qPrintable(account.name));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ProbeVariable)) {
        QGuiApplication probe(argc, argv);
        return 0;
    }
    if (qEnvironmentVariableIsSet(RunVariable)) {
        for (const char *place : {"HOME", "TMPDIR"})
            atStart()[place] = entriesBelow(qEnvironmentVariable(place));
        // The program's own start, with nothing of this test before it.
        host::browser::prepareEngine();
        QApplication app(argc, argv);
        startup::setUpApplication();
        OneRun run;
        return QTest::qExec(&run, argc, argv);
    }
    QCoreApplication app(argc, argv);
    tst_NoWrites test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_nowrites.moc"
