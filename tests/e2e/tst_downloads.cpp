// Downloads as they go wrong, on the real engine against the loopback server: a server that
// breaks off (the engine resumes the download itself), a question that stays open while other
// downloads run, a disk that fills, a file removed under the download, Cancel, the program's end
// and its kill; and a page saved with what it shows. Every question is answered by the scripted
// dialogs; the test runs under a HOME of its own, which is where downloads are proposed.
#include "host/browser/browser.h"
#include "host/browser/downloadwindow.h"
#include "host/browser/engine.h"
#include "host/browser/qtwebbrowser.h"
#include "host/pagerules/filenames.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>

using host::browser::DownloadWindow;
using testsupport::HttpServer;
namespace x11 = testsupport::x11;

namespace {

using testsupport::Timeout;

// Set for a run of this test as the program, a process of its own: "start" (the page area
// starts and the run ends), "exit" (a download is under way when the program ends) or "wait"
// (a download is under way until the process is killed); the download's address and where the
// user saves it.
const char ChildVariable[] = "QUENZAR1_DOWNLOADS_RUN";
const char UrlVariable[] = "QUENZAR1_DOWNLOADS_URL";
const char TargetVariable[] = "QUENZAR1_DOWNLOADS_TARGET";

QString clickPage(const QString &links)
{
    return QStringLiteral("<style>a{display:block;width:300px;height:100px;background:#ccf}"
                          "</style>%1")
        .arg(links);
}

// Bytes that show where a piece of them came from.
QByteArray bytes(int size)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(i % 251);
    return data;
}

// Every entry below folder, hidden ones too, relative to it.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(folder.size() + 1);
    entries.sort();
    return entries;
}

bool ended(const DownloadWindow *window)
{
    return !window->stateText().startsWith("Downloading");
}

// A file system of size bytes mounted at folder, as a small disk: root only.
class SmallDisk
{
public:
    SmallDisk(const QString &folder, int megabytes)
        : m_folder(folder)
    {
        if (geteuid() != 0) {
            m_refusal = "a small file system is mounted as root only";
            return;
        }
        QProcess mount;
        mount.start("mount",
            {"-t", "tmpfs", "-o", QStringLiteral("size=%1m,mode=0700").arg(megabytes), "tmpfs",
                folder});
        if (!mount.waitForFinished(30000) || mount.exitCode() != 0)
            m_refusal = "mount refused: " + mount.readAllStandardError().trimmed();
        else
            m_mounted = true;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            QProcess::execute("umount", {m_folder});
    }
    QString refusal() const { return m_refusal; }

private:
    QString m_folder;
    QString m_refusal;
    bool m_mounted = false;
};

} // namespace

class tst_Downloads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void brokenOff_data();
    void brokenOff();
    void aQuestionHoldsNoOtherDownload();
    void notWhole_data();
    void notWhole();
    void programEnds_data();
    void programEnds();
    void savedPageShowsWhatItShowed();

private:
    void load(const QString &path, const QString &title);
    testsupport::ScriptedDialogs &dialogs() { return m_area->dialogs; }
    QStringList newInHome() const;

    QTemporaryDir m_home;
    QStringList m_homeBefore;
    std::unique_ptr<HttpServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir; // where the user saves
    std::unique_ptr<testsupport::PageArea> m_area;
};

void tst_Downloads::initTestCase()
{
    // Where downloads are proposed and kept until they are whole: a home of the test's own, with
    // no download folder, as a new user's.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(host::browser::existingDownloadFolder(), m_home.path());
}

void tst_Downloads::init()
{
    m_server = std::make_unique<HttpServer>();
    QVERIFY(m_server->listen());
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_area = std::make_unique<testsupport::PageArea>(host::browser::BrowserContext::Settings {
        m_server->url("/none"), m_server->url("/none"), {}});
    QVERIFY(m_area->ready());
    m_homeBefore = entriesBelow(m_home.path());
}

void tst_Downloads::cleanup()
{
    m_area.reset();
    m_server.reset();
    m_dir.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
}

void tst_Downloads::load(const QString &path, const QString &title)
{
    QVERIFY(m_area->load(m_server->url(path), title));
}

QStringList tst_Downloads::newInHome() const
{
    QStringList entries = entriesBelow(m_home.path());
    for (const QString &entry : m_homeBefore)
        entries.removeAll(entry);
    return entries;
}

void tst_Downloads::brokenOff_data()
{
    QTest::addColumn<QString>("server"); // range, again, never
    QTest::addColumn<bool>("otherDisk"); // saved on another file system than the home's
    QTest::addColumn<QString>("end");
    QTest::newRow("the server goes on where it broke off") << "range" << false << "Done";
    QTest::newRow("the server starts it again") << "again" << false << "Done";
    QTest::newRow("the server breaks off every time")
        << "never" << false << "Failed: The server broke off before the whole file had come.";
    // Kept until whole where it was proposed, then copied whole to the disk the user chose.
    QTest::newRow("the server goes on, saved on another disk") << "range" << true << "Done";
}

// A server that sends less than its Content-Length: the engine resumes the download by itself,
// up to five times, each with a request of its own. The user started one download: one question,
// one window, which ends whole or with the reason.
void tst_Downloads::brokenOff()
{
    QFETCH(QString, server);
    QFETCH(bool, otherDisk);
    QFETCH(QString, end);
    std::unique_ptr<SmallDisk> disk;
    QString folder = m_dir->path();
    if (otherDisk) {
        folder = m_dir->filePath("other");
        QVERIFY(QDir().mkdir(folder));
        disk = std::make_unique<SmallDisk>(folder, 8);
        if (!disk->refusal().isEmpty())
            QSKIP(qPrintable(disk->refusal()));
    }
    const QByteArray body = bytes(200000);
    int served = 0;
    m_server->setHandler("/files/cut.bin", [&](const HttpServer::Request &request) {
        HttpServer::Response response;
        response.contentType = "application/octet-stream";
        response.body = body;
        ++served;
        if (server == "range") {
            response.headers.append(qMakePair(QByteArray("ETag"), QByteArray("\"one\"")));
            response.headers.append(qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes")));
            const QByteArray range = request.headers.value("range");
            if (range.startsWith("bytes=")) {
                const int from = range.mid(6).split('-').value(0).toInt();
                response.status = 206;
                response.body = body.mid(from);
                response.headers.append(qMakePair(QByteArray("Content-Range"),
                    "bytes " + QByteArray::number(from) + '-' + QByteArray::number(body.size() - 1)
                        + '/' + QByteArray::number(body.size())));
                return response;
            }
        }
        if (server != "again" || served == 1)
            response.cutAfter = 50000;
        return response;
    });
    m_server->setPage(
        "/downloads.html", "Downloads", clickPage("<a id=it href='/files/cut.bin'>the file</a>"));
    load("/downloads.html", "Downloads");
    const QString target = QDir(folder).filePath("cut.bin");
    for (int answer = 0; answer < 8; ++answer)
        dialogs().saveAnswers.push_back(target);
    QVERIFY(m_area->click("it"));

    const auto anyEnded = [this] {
        const QList<DownloadWindow *> windows = m_area->host.downloads().windows();
        return std::any_of(windows.cbegin(), windows.cend(), ended);
    };
    QTRY_VERIFY_WITH_TIMEOUT(anyEnded(), Timeout);
    const QList<DownloadWindow *> windows = m_area->host.downloads().windows();
    const QStringList asked = dialogs().asked;
    qInfo("%d requests, %d questions, %d windows", served, int(asked.size()), int(windows.size()));
    QCOMPARE(asked, QStringList {"save " + m_home.filePath("cut.bin")});
    QCOMPARE(windows.size(), 1);
    QVERIFY2(
        windows.first()->stateText().startsWith(end), qPrintable(windows.first()->stateText()));
    if (end == "Done") {
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == body);
        QCOMPARE(served, 2);
        QCOMPARE(entriesBelow(folder), QStringList {"cut.bin"});
    } else {
        QCOMPARE(served, 6); // the engine's five resumptions
        QCOMPARE(entriesBelow(folder), QStringList());
    }
    QCOMPARE(newInHome(), QStringList());
}

// While the user is asked where one download goes, the engine goes on: a download under way
// ends meanwhile, as in a browser.
void tst_Downloads::aQuestionHoldsNoOtherDownload()
{
    HttpServer::Response first;
    first.contentType = "application/octet-stream";
    first.body = bytes(2000000);
    first.hold = true;
    first.sendFirst = 1000000;
    m_server->setResponse("/files/first.bin", first);
    HttpServer::Response second;
    second.contentType = "application/octet-stream";
    second.body = bytes(1000);
    m_server->setResponse("/files/second.bin", second);
    m_server->setPage("/downloads.html", "Downloads",
        clickPage("<a id=first href='/files/first.bin'>first</a>"
                  "<a id=second href='/files/second.bin'>second</a>"));
    load("/downloads.html", "Downloads");
    dialogs().saveAnswers.push_back(m_dir->filePath("first.bin"));
    QVERIFY(m_area->click("first"));
    QTRY_COMPARE_WITH_TIMEOUT(m_area->host.downloads().windows().size(), 1, Timeout);
    DownloadWindow *running = m_area->host.downloads().windows().first();
    QTRY_VERIFY_WITH_TIMEOUT(running->stateText().startsWith("Downloading: 976.56 KiB"), Timeout);

    // The second one's question stays open until the first one is done, or long enough.
    QString firstWhileAsked;
    dialogs().whileOpen = [&](const QString &question) {
        if (!question.endsWith("second.bin"))
            return;
        m_server->release("/files/first.bin");
        QDeadlineTimer deadline(Timeout);
        while (!ended(running) && !deadline.hasExpired())
            QTest::qWait(50);
        firstWhileAsked = running->stateText();
    };
    dialogs().saveAnswers.push_back(m_dir->filePath("second.bin"));
    QVERIFY(m_area->click("second"));
    QTRY_COMPARE_WITH_TIMEOUT(m_area->host.downloads().windows().size(), 2, Timeout);
    QCOMPARE(firstWhileAsked, QString("Done: 1.91 MiB"));
    QTRY_COMPARE_WITH_TIMEOUT(m_area->host.downloads().windows().last()->stateText(),
        QString("Done: 1,000 bytes"), Timeout);
}

void tst_Downloads::notWhole_data()
{
    QTest::addColumn<QString>("how"); // cancel, full, fullhome, removed
    QTest::addColumn<QString>("end");
    QTest::newRow("cancelled") << "cancel"
                               << "Cancelled";
    const QString full = "Failed: There is not enough free space on the disk.";
    QTest::newRow("the disk full where the user saves it") << "full" << full;
    QTest::newRow("the disk full where it was proposed") << "fullhome" << full;
    QTest::newRow("the file removed while it downloads")
        << "removed"
        << "Failed: The file was removed before the download was complete.";
}

// A download that does not end whole leaves no file of it, and the user is told why.
void tst_Downloads::notWhole()
{
    QFETCH(QString, how);
    QFETCH(QString, end);
    // A disk of 5 MB, a download of 20.
    std::unique_ptr<SmallDisk> disk;
    QString folder = m_dir->path();
    const QByteArray home = qgetenv("HOME");
    const auto restore = qScopeGuard([&home] { qputenv("HOME", home); });
    if (how.startsWith("full")) {
        folder = m_dir->filePath("small");
        QVERIFY(QDir().mkdir(folder));
        disk = std::make_unique<SmallDisk>(folder, 5);
        if (!disk->refusal().isEmpty())
            QSKIP(qPrintable(disk->refusal()));
        if (how == "fullhome") {
            qputenv("HOME", QFile::encodeName(folder));
            QCOMPARE(host::browser::existingDownloadFolder(), folder);
        }
    }
    HttpServer::Response file;
    file.contentType = "application/octet-stream";
    if (how.startsWith("full")) {
        file.body = bytes(20 << 20);
    } else {
        file.body = bytes(2000000);
        file.hold = true;
        file.sendFirst = 1000000;
    }
    m_server->setResponse("/files/file.bin", file);
    m_server->setPage(
        "/downloads.html", "Downloads", clickPage("<a id=it href='/files/file.bin'>file</a>"));
    load("/downloads.html", "Downloads");
    const QString target = QDir(folder).filePath("file.bin");
    dialogs().saveAnswers.push_back(target);
    const QStringList before = entriesBelow(m_dir->path());
    QVERIFY(m_area->click("it"));
    QTRY_COMPARE_WITH_TIMEOUT(m_area->host.downloads().windows().size(), 1, Timeout);
    DownloadWindow *window = m_area->host.downloads().windows().first();
    QVERIFY(QTest::qWaitForWindowExposed(window, Timeout));
    if (!how.startsWith("full"))
        QTRY_VERIFY_WITH_TIMEOUT(
            window->stateText().startsWith("Downloading: 976.56 KiB"), Timeout);
    if (how == "cancel") {
        QPushButton *cancel = window->cancelButton();
        x11::click(cancel->mapToGlobal(cancel->rect().center()));
    } else if (how == "removed") {
        // Whatever of it there is by now, wherever it is.
        for (const QString &entry : newInHome())
            QVERIFY(QFile::remove(m_home.filePath(entry)));
        QStringList made = entriesBelow(m_dir->path());
        for (const QString &entry : before)
            made.removeAll(entry);
        for (const QString &entry : made)
            QVERIFY(QFile::remove(m_dir->filePath(entry)));
        m_server->release("/files/file.bin");
    }
    QTRY_VERIFY_WITH_TIMEOUT(ended(window), Timeout);
    m_server->release("/files/file.bin");
    const auto leftovers = [&] {
        return entriesBelow(folder) + newInHome();
    };
    qInfo("%s; left: %s", qPrintable(window->stateText()), qPrintable(leftovers().join(", ")));
    QCOMPARE(leftovers(), QStringList());
    QCOMPARE(window->stateText(), end);
    // Nor once its window is closed.
    QPointer<DownloadWindow> closing = window;
    QPushButton *close = window->closeButton();
    QVERIFY(close->isVisible());
    x11::click(close->mapToGlobal(close->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(!closing, Timeout);
    QCOMPARE(leftovers(), QStringList());
}

void tst_Downloads::programEnds_data()
{
    QTest::addColumn<QString>("how"); // exit, kill
    QTest::newRow("the program ends while it downloads") << "exit";
    QTest::newRow("the program is killed while it downloads; the next start tidies up") << "kill";
}

// The program's end takes its unfinished downloads along, and what a killed run left is removed
// by the next one, but nothing that is not the program's, nor what a running copy of it is
// downloading.
void tst_Downloads::programEnds()
{
    QFETCH(QString, how);
    m_area.reset(); // the runs are the program
    HttpServer::Response file;
    file.contentType = "application/octet-stream";
    file.body = bytes(4000000);
    file.hold = true;
    file.sendFirst = 1000000;
    m_server->setResponse("/files/file.bin", file);
    const QString target = m_dir->filePath("file.bin");

    QString output;
    const auto run = [&](QProcess &program, const QString &mode) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(ChildVariable, mode);
        environment.insert(UrlVariable, m_server->url("/files/file.bin").toString());
        environment.insert(TargetVariable, target);
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        connect(&program, &QProcess::readyReadStandardOutput, this,
            [&] { output += QString::fromUtf8(program.readAllStandardOutput()); });
        program.start(QCoreApplication::applicationFilePath());
        return program.waitForStarted();
    };
    QProcess program;
    QVERIFY(run(program, how == "exit" ? "exit" : "wait"));
    QTRY_VERIFY2_WITH_TIMEOUT(output.contains("downloading"), qPrintable(output), 60000);
    if (how == "kill") {
        program.kill();
    }
    QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 60000);
    m_server->release("/files/file.bin");
    const QStringList left = entriesBelow(m_dir->path()) + newInHome();
    qInfo("left after the run: %s", qPrintable(left.join(", ")));
    if (how == "exit") {
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(left, QStringList());
        return;
    }

    // Besides, a user's own file of the engine's kind, and what a running copy of the program
    // keeps (this process stands for it).
    QStringList others {"notes.txt.download",
        host::unfinishedDownloadName(QCoreApplication::applicationPid(), 1) + ".download"};
    others.sort();
    for (const QString &name : others) {
        QFile other(m_home.filePath(name));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("not the killed run's");
    }
    QProcess next;
    output.clear();
    QVERIFY(run(next, "start"));
    QTRY_COMPARE_WITH_TIMEOUT(next.state(), QProcess::NotRunning, 60000);
    QVERIFY2(output.contains("started"), qPrintable(output));
    QCOMPARE(entriesBelow(m_dir->path()), QStringList());
    QCOMPARE(newInHome(), others);
    for (const QString &name : others)
        QFile::remove(m_home.filePath(name));
}

// A saved page keeps what it showed: opened from the disk without the server, its picture and
// its style are there. The user's download folder is not made for it.
void tst_Downloads::savedPageShowsWhatItShowed()
{
    QImage red(100, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    HttpServer::Response picture;
    picture.contentType = "image/png";
    QBuffer png(&picture.body);
    QVERIFY(png.open(QIODevice::WriteOnly) && red.save(&png, "PNG"));
    m_server->setResponse("/pictures/red.png", picture);
    HttpServer::Response style;
    style.contentType = "text/css";
    style.body = "body { margin: 0 } #box { width: 100px; height: 100px; background: #0000ff }";
    m_server->setResponse("/styles/page.css", style);
    m_server->setPage("/page.html", "Saved",
        "<link rel=stylesheet href='/styles/page.css'>"
        "<img id=picture src='/pictures/red.png' style='display: block'><div id=box></div>");
    load("/page.html", "Saved");
    const QString target = m_dir->filePath("Saved.html");
    dialogs().saveAnswers.push_back(target);
    m_area->browser->run(host::PageCommand::SavePage);
    QTRY_COMPARE_WITH_TIMEOUT(m_area->host.downloads().windows().size(), 1, Timeout);
    DownloadWindow *window = m_area->host.downloads().windows().first();
    QTRY_VERIFY2_WITH_TIMEOUT(
        window->stateText().startsWith("Done"), qPrintable(window->stateText()), Timeout);
    QCOMPARE(dialogs().asked, QStringList {"save " + m_home.filePath("Saved.html")});
    m_server.reset();

    QVERIFY(m_area->load(QUrl::fromLocalFile(target), "Saved"));
    qInfo("saved: %s; made in the home: %s", qPrintable(entriesBelow(m_dir->path()).join(", ")),
        qPrintable(newInHome().join(", ")));
    QVERIFY(m_area->drawn("box"));
    QTRY_COMPARE_WITH_TIMEOUT(
        m_area->js("document.getElementById('picture').naturalWidth").toInt(), 100, Timeout);
    const QPoint centre = m_area->centreOf("picture");
    const QImage shown = m_area->input()->grab().toImage();
    QCOMPARE(shown.pixelColor(centre * shown.devicePixelRatio()), QColor(Qt::red));
    QCOMPARE(newInHome(), QStringList());
}

// One run of the program's page area as a process of its own (see ChildVariable).
static int runAsTheProgram(const QByteArray &mode)
{
    testsupport::PageArea area({QUrl("about:blank"), QUrl("about:blank"), {}});
    if (!area.ready())
        return 2;
    area.browser->view(); // the engine starts, and the page area with it
    if (mode == "start") {
        std::printf("started\n");
        std::fflush(stdout);
        return 0;
    }
    area.dialogs.saveAnswers.push_back(qEnvironmentVariable(TargetVariable));
    area.browser->view()->page()->download(QUrl(qEnvironmentVariable(UrlVariable)));
    QDeadlineTimer deadline(Timeout);
    while (area.host.downloads().windows().isEmpty()
        || !area.host.downloads().windows().first()->stateText().startsWith(
            "Downloading: 976.56 KiB")) {
        if (deadline.hasExpired())
            return 3;
        QTest::qWait(50);
    }
    std::printf("downloading\n");
    std::fflush(stdout);
    if (mode == "exit")
        return 0; // the page area, then the application end, as when the user ends the program
    for (;;)
        QTest::qWait(1000);
}

int main(int argc, char *argv[])
{
    host::browser::prepareEngine();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    if (qEnvironmentVariableIsSet(ChildVariable))
        return runAsTheProgram(qgetenv(ChildVariable));
    tst_Downloads test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_downloads.moc"
