// The program writes nothing the user did not ask for and leaves no process behind. Each case
// runs the program's real host (this test again, as a process of its own) under a HOME, TMPDIR
// and runtime folder of its own, as root or as a normal user (with the sandbox on), with a
// session bus of its own or with none. The run browses: a page, a page window it opens, a
// download the user saves elsewhere, the real file dialog (so far nothing is under HOME or
// TMPDIR), an https page whose self-signed certificate the user accepts, a page that keeps
// cookies and storage. Once the run has ended nothing may be left under HOME or TMPDIR, no
// entry of its own in /tmp, and no process of it (the engine's helpers, a bus that libdbus
// would start where none answers).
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

} // namespace

// One run of the program: what a user does in it.
class OneRun : public QObject
{
    Q_OBJECT

private slots:
    void browse();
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
    view->page()->download(server.url("/file.zip"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(chosen), Timeout);

    // The real file dialog of Open Local URL, closed again as soon as it is up.
    QTimer::singleShot(0, this, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    form->OpenPageMnu->trigger();

    // Nothing of it so far, while the program runs: no shader caches, no dialog history, no
    // profile folders, no download folder.
    for (const char *place : {"HOME", "TMPDIR"}) {
        const QStringList entries = entriesBelow(qEnvironmentVariable(place));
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
    QCOMPARE(dialogs.asked.size(), 2);
    QVERIFY2(dialogs.asked[1].startsWith("yesno Certificate error"), qPrintable(dialogs.asked[1]));

    runtime.reset();
    browser.reset();
    services.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The cases, each a run of the program, checked once it has ended.
class tst_NoWrites : public QObject
{
    Q_OBJECT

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
    static QMap<QString, quint64> tmpEntries();
    static QStringList newTmpEntries(const QMap<QString, quint64> &before, const Account &account);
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

// The entries directly in /tmp, by name, with their inode (a name taken again is a new entry).
QMap<QString, quint64> tst_NoWrites::tmpEntries()
{
    QMap<QString, quint64> entries;
    const QStringList names
        = QDir(QStringLiteral("/tmp"))
              .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        struct stat entry;
        if (lstat(QFile::encodeName("/tmp/" + name).constData(), &entry) == 0)
            entries.insert(name, entry.st_ino);
    }
    return entries;
}

// The entries in /tmp made since before (new names, or names taken again) by the account.
QStringList tst_NoWrites::newTmpEntries(
    const QMap<QString, quint64> &before, const Account &account)
{
    QStringList made;
    const QMap<QString, quint64> now = tmpEntries();
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        struct stat entry;
        if (before.value(it.key()) != it.value()
            && lstat(QFile::encodeName("/tmp/" + it.key()).constData(), &entry) == 0
            && entry.st_uid == account.uid && entry.st_gid == account.gid)
            made << it.key();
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
    QTest::addColumn<bool>("sessionBus");
    QTest::newRow("as root, with a session bus") << true << true;
    QTest::newRow("as root, no session bus") << true << false;
    QTest::newRow("as a normal user, with a session bus") << false << true;
    QTest::newRow("as a normal user, no session bus") << false << false;
}

void tst_NoWrites::runLeavesNothing()
{
    QFETCH(bool, asRoot);
    QFETCH(bool, sessionBus);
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
    const QString folder = m_root + QStringLiteral("/run%1").arg(++m_cases);
    const QString cannotMake = makeFolders(folder, account);
    QVERIFY2(cannotMake.isEmpty(), qPrintable(cannotMake));
    const QString refused = refusal(account, folder);
    if (!refused.isEmpty())
        QSKIP(qPrintable(refused));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DBUS_SESSION_BUS_ADDRESS", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
             "XDG_DATA_HOME", "XDG_STATE_HOME", "QTWEBENGINE_DISABLE_SANDBOX"})
        environment.remove(name);
    environment.insert("USER", account.name);
    environment.insert("LOGNAME", account.name);
    QLockFile alone(QString::fromLatin1(TmpLock));
    alone.setStaleLockTime(2 * RunTimeout);
    QVERIFY2(alone.tryLock(2 * RunTimeout), "another run of the test holds /tmp");
    const QMap<QString, quint64> tmpBefore = tmpEntries();

    // A session bus as a desktop session has one, with its own home and runtime folder: what
    // it and the services it starts keep is the desktop's, not the program's.
    QSet<pid_t> harness;
    std::unique_ptr<QProcess> bus;
    if (sessionBus) {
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

    environment.insert("HOME", folder + "/home");
    environment.insert("TMPDIR", folder + "/tmp");
    environment.insert("XDG_RUNTIME_DIR", folder + "/runtime");
    environment.insert(RunVariable, folder);
    const std::unique_ptr<QProcess> run = startAs(account, QCoreApplication::applicationFilePath(),
        {"browse"}, environment, folder + "/home");
    const bool ended = run->waitForFinished(RunTimeout);
    if (!ended) {
        run->kill();
        run->waitForFinished();
    }
    const bool ranThrough
        = ended && run->exitStatus() == QProcess::NormalExit && run->exitCode() == 0;
    const QString output = QString::fromLocal8Bit(run->readAll());

    // Once the run has ended (its application gone, as after Exit) nothing of it goes on: the
    // engine's helpers end with it, and no bus was started for it. The desktop's bus goes on.
    QList<pid_t> processes;
    const bool noneLeft = QTest::qWaitFor(
        [&] { return (processes = processesBelow(getpid(), harness)).isEmpty(); }, Timeout);
    QStringList left;
    if (!noneLeft)
        left << "processes: " + describeProcesses(processes);
    const QStringList inHome = entriesBelow(folder + "/home");
    if (!inHome.isEmpty())
        left << "in HOME: " + inHome.join(", ");
    const QStringList inTmpdir = entriesBelow(folder + "/tmp");
    if (!inTmpdir.isEmpty())
        left << "in TMPDIR: " + inTmpdir.join(", ");
    const QStringList inTmp
        = account.groupOfItsOwn ? newTmpEntries(tmpBefore, account) : QStringList();
    if (!inTmp.isEmpty())
        left << "in /tmp: " + inTmp.join(", ");

    // Nothing of a run that left something stays on the machine.
    endProcesses(processes);
    for (const QString &name : inTmp) {
        if (!QFile::remove("/tmp/" + name))
            QDir("/tmp/" + name).removeRecursively();
    }
    if (bus) {
        bus->terminate();
        if (!bus->waitForFinished(Timeout))
            bus->kill();
        // What the bus started for the desktop ends with it.
        if (!QTest::qWaitFor([&] { return processesBelow(getpid(), {}).isEmpty(); }, Timeout))
            endProcesses(processesBelow(getpid(), {}));
    }

    QStringList failures;
    if (!ranThrough) {
        // Whole, where a failure's message would be cut short.
        std::fprintf(stderr, "The run's output:\n%s\n", qPrintable(output));
        failures << "the run failed (its output is above)";
    }
    if (!left.isEmpty())
        failures << "the run left " + left.join("; ");
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join("\n")));
    if (!account.groupOfItsOwn)
        qInfo("/tmp is not checked: a run as %s has no group of its own that tells its entries "
              "there from other programs'",
            qPrintable(account.name));
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(ProbeVariable)) {
        QGuiApplication probe(argc, argv);
        return 0;
    }
    if (qEnvironmentVariableIsSet(RunVariable)) {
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
