// Sites apart: a page and its frames from other sites run in renderer processes of their own, as
// in desktop browsers, so that a hostile frame cannot reach its page's memory. Checked as root
// (the engine without its sandbox) and as a normal user (with it), on a page from 127.0.0.1 with
// frames from localhost and from a.localhost (names of the same loopback server, other sites).
// Which process holds which frame is found by stopping each of the program's renderers in turn:
// a frame whose renderer is stopped no longer answers its page.
#include "host/browser/engine.h"
#include "host/browser/qtwebbrowser.h"
#include "tests/support/httpserver.h"
#include "tests/support/otheruser.h"
#include "tests/support/pagearea.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <cstdio>
#include <unistd.h>

using testsupport::HttpServer;
namespace otheruser = testsupport::otheruser;

namespace {

constexpr int Timeout = 30000;

// The living processes below root, with their parents.
QList<pid_t> processesBelow(pid_t root)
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
            if (up == root) {
                below << it.key();
                break;
            }
        }
    }
    return below;
}

QByteArray commandLine(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().replace('\0', ' ') : QByteArray();
}

// Kilobytes of anonymous memory of the process, counted in shares among the processes that map
// it (Pss_Anon), or 0 when it is gone.
qint64 pssAnon(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("Pss_Anon:"))
            return line.mid(9).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

} // namespace

// The case itself, run in a process of its own as the row's user.
class SitesCase : public QObject
{
    Q_OBJECT

private slots:
    void framesOfOtherSitesRunApart();
};

void SitesCase::framesOfOtherSitesRunApart()
{
    // The engine's sandbox is off for root only.
    QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), geteuid() == 0);
    HttpServer server;
    QVERIFY(server.listen());
    const auto from = [&](const QString &host) {
        QUrl url = server.url("/frame.html");
        url.setHost(host);
        return url.toString();
    };
    server.setPage("/main.html", "Loading",
        QStringLiteral("<iframe src='%1'></iframe><iframe src='%2'></iframe><script>"
                       "let loaded = 0; for (const f of document.querySelectorAll('iframe'))"
                       " f.onload = () => { if (++loaded == 2) document.title = 'Main'; };"
                       "function ping(i) { return new Promise(done => {"
                       " const t = setTimeout(() => done('silent'), 5000);"
                       " addEventListener('message', function answer(e) {"
                       "  if (e.source !== frames[i]) return; clearTimeout(t);"
                       "  removeEventListener('message', answer); done(e.data); });"
                       " frames[i].postMessage('ping', '*'); }); }</script>")
            .arg(from("localhost"), from("a.localhost")));
    server.setPage("/frame.html", "Frame",
        "<script>onmessage = e => e.source.postMessage(location.hostname, '*');</script>");
    testsupport::PageArea area({});
    QVERIFY(area.ready());
    QVERIFY(area.load(server.url("/main.html"), "Main"));
    // Which frames answer their page now, in the order of the page.
    const auto answering = [&] {
        area.js("window.pong = null; Promise.all([ping(0), ping(1)])"
                ".then(r => window.pong = r.join(' '))");
        QString pong;
        const bool answered = QTest::qWaitFor(
            [&] {
                pong = area.js("window.pong").toString();
                return !pong.isEmpty();
            },
            Timeout);
        return answered ? pong : QStringLiteral("no answer");
    };
    QCOMPARE(answering(), QString("localhost a.localhost"));

    const pid_t page = pid_t(area.browser->view()->page()->renderProcessPid());
    QList<pid_t> renderers;
    for (const pid_t pid : processesBelow(getpid())) {
        if (commandLine(pid).contains("--type=renderer"))
            renderers << pid;
    }
    QVERIFY2(renderers.contains(page), qPrintable(QString::number(page)));
    // A frame that never goes silent is in the page's renderer; one that goes silent with two
    // renderers was only slow to answer, and tells nothing.
    QHash<QString, pid_t> held {{"localhost", page}, {"a.localhost", page}};
    for (const pid_t renderer : std::as_const(renderers)) {
        if (renderer == page)
            continue;
        QCOMPARE(kill(renderer, SIGSTOP), 0);
        const QStringList answers = answering().split(' ');
        QCOMPARE(kill(renderer, SIGCONT), 0);
        for (const int frame : {0, 1}) {
            const QString host = frame == 0 ? "localhost" : "a.localhost";
            if (answers.value(frame) != "silent")
                continue;
            QVERIFY2(held[host] == page,
                qPrintable(host + " went silent with two renderers: the machine is too slow"));
            held[host] = renderer;
        }
    }
    qint64 memory = pssAnon(getpid());
    for (const pid_t pid : processesBelow(getpid()))
        memory += pssAnon(pid);
    // For the record of what it costs: the whole tree's anonymous memory.
    std::printf("renderers: %lld, page %d, localhost %d, a.localhost %d; Pss_Anon of the "
                "tree: %lld kB\n",
        qlonglong(renderers.size()), int(page), int(held["localhost"]), int(held["a.localhost"]),
        memory);
    std::fflush(stdout);
    QVERIFY2(held["localhost"] != page && held["a.localhost"] != page
            && held["localhost"] != held["a.localhost"],
        "the page's frames from other sites run in its renderer or share one");
}

class tst_SiteIsolation : public QObject
{
    Q_OBJECT

private slots:
    void sitesRunApart_data();
    void sitesRunApart();
};

void tst_SiteIsolation::sitesRunApart_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::newRow("as root, without the sandbox") << true;
    QTest::newRow("as a normal user, with the sandbox") << false;
}

void tst_SiteIsolation::sitesRunApart()
{
    QFETCH(bool, asRoot);
    otheruser::Account account;
    const QString none
        = asRoot ? otheruser::rootAccount(account) : otheruser::normalAccount(account);
    if (!none.isEmpty())
        QSKIP(qPrintable(none));
    const otheruser::Run run = otheruser::runCase(account, "framesOfOtherSitesRunApart");
    qInfo("%s", qPrintable(run.output.split('\n').filter("renderers:").join(' ')));
    if (!run.ranThrough)
        std::fprintf(stderr, "The run's output:\n%s\n", qPrintable(run.output));
    QVERIFY2(run.ranThrough, "the run failed (its output is above)");
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(otheruser::CaseVariable)) {
        host::browser::prepareEngine();
        QApplication app(argc, argv);
        SitesCase test;
        return QTest::qExec(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    tst_SiteIsolation test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_siteisolation.moc"
