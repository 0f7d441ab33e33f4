// The program on the real engine under faults and bad input: a renderer that dies leaves a page
// of ours and a window that goes on working, and whatever is typed into the address box (huge,
// control characters, NULs, any script, any scheme) ends its load and is quoted exactly.
#include "app/project.h"
#include "host/browser/browser.h"
#include "host/forms/forms.h"
#include "host/webbrowser.h"
#include "main_window/frmmain.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/scriptedservices.h"
#include "tests/support/timeout.h"

#include <QApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>
#include <optional>

using testsupport::Timeout;

namespace {

const QString StoppedWorking = QStringLiteral("This page stopped working");
const QString CannotShow = QStringLiteral("This address cannot be shown");
const QString Complete = QStringLiteral("Document Complete");

// The events of one load that shows a document.
const QStringList LoadEvents
    = {"DownloadBegin", "NavigateComplete2", "DownloadComplete", "DocumentComplete"};

// What the page area raised, with the status line as the window's handler left it.
struct Seen
{
    QString event;
    QString status;
};

// Where two texts part, for texts too long to print.
QByteArray difference(const QString &got, const QString &wanted)
{
    qsizetype at = 0;
    while (at < got.size() && at < wanted.size() && got.at(at) == wanted.at(at))
        ++at;
    return QString("%1 characters where %2 were wanted, first different at %3: \"%4\"")
        .arg(got.size())
        .arg(wanted.size())
        .arg(at)
        .arg(got.mid(qMax<qsizetype>(0, at - 20), 60))
        .toUtf8();
}

} // namespace

// A helper that failed has said why; the rest of the test would only wait and mislead.
#define STEP(call)                                                                                 \
    do {                                                                                           \
        call;                                                                                      \
        if (QTest::currentTestFailed())                                                            \
            return;                                                                                \
    } while (false)

class tst_Hardening : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rendererCrashLeavesAWorkingWindow();
    void badAddress_data();
    void badAddress();

private:
    void go(const QString &text);
    void awaitEnd();
    void awaitTitle(const QString &title);
    void finishWithMarker();
    QStringList eventNames() const;
    QString pageText();

    testsupport::HttpServer m_server;
    QTemporaryDir m_dir;
    testsupport::ScriptedDialogs m_dialogs;
    std::unique_ptr<testsupport::ScriptedServices> m_services;
    std::unique_ptr<host::browser::Browser> m_browser;
    std::unique_ptr<host::Runtime> m_runtime;
    frmMain *m_form = nullptr;
    QWebEngineView *m_view = nullptr;
    QList<Seen> m_seen;
};

void tst_Hardening::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setPage("/one.html", "One", "<p>one</p>");
    m_server.setPage("/two.html", "Two", "<p>two</p>");
    m_server.setPage("/marker.html", "Marker", "<p>marker</p>");
    m_server.setPage("/home.html", "Home", "<p>home</p>");
    m_server.setPage("/search.html", "Search", "<p>search</p>");
    QVERIFY(m_dir.isValid());
    QFile local(m_dir.filePath("local.html"));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("<!DOCTYPE html><title>Local</title><p>a file the user typed</p>");
}

void tst_Hardening::init()
{
    host::browser::BrowserContext::Settings settings;
    settings.homePage = m_server.url("/home.html");
    settings.searchPage = m_server.url("/search.html");
    m_services = std::make_unique<testsupport::ScriptedServices>(m_dir.path());
    m_browser = std::make_unique<host::browser::Browser>(settings, m_dialogs);
    m_runtime = std::make_unique<host::Runtime>(*m_services, *m_browser, projectIdentity());
    describeProject(*m_runtime);
    m_form = m_runtime->Show<frmMain>();
    QVERIFY(QTest::qWaitForWindowExposed(m_form, Timeout));
    // The engine's view comes once the window's first picture is on the screen.
    QTRY_VERIFY_WITH_TIMEOUT(m_view = m_form->WebBrowser1->findChild<QWebEngineView *>(), Timeout);
    // Connected after the window's own handlers, so each status is the one they wrote.
    m_seen.clear();
    const auto record = [this](const char *event) {
        return [this, event] {
            m_seen << Seen {QString::fromLatin1(event), m_form->StatusBar2->SimpleText()};
        };
    };
    host::WebBrowser *browser = m_form->WebBrowser1;
    connect(browser, &host::WebBrowser::DownloadBegin, this, record("DownloadBegin"));
    connect(browser, &host::WebBrowser::NavigateComplete2, this, record("NavigateComplete2"));
    connect(browser, &host::WebBrowser::DownloadComplete, this, record("DownloadComplete"));
    connect(browser, &host::WebBrowser::DocumentComplete, this, record("DocumentComplete"));
}

void tst_Hardening::cleanup()
{
    const QStringList boxes = m_services->boxes;
    m_runtime.reset();
    m_browser.reset();
    m_services.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(boxes.isEmpty(), qPrintable("a box came up: " + boxes.join(" | ")));
}

// As a user pastes a text into the address box and clicks GO!.
void tst_Hardening::go(const QString &text)
{
    m_seen.clear();
    m_form->Text1->setText(text);
    QTest::mouseClick(m_form->Command1, Qt::LeftButton);
}

// The load GO! began has ended, in whatever way.
void tst_Hardening::awaitEnd()
{
    QTRY_VERIFY2_WITH_TIMEOUT(
        eventNames().contains("DownloadComplete"), qPrintable(eventNames().join(" | ")), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->StatusBar2->SimpleText(), Complete, Timeout);
}

void tst_Hardening::awaitTitle(const QString &title)
{
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), title, Timeout);
    awaitEnd();
}

// A last load, so that every event of the one before has come in, and proof that the window
// still takes a command.
void tst_Hardening::finishWithMarker()
{
    const QList<Seen> before = m_seen;
    go(m_server.url("/marker.html").toString());
    QTRY_VERIFY2_WITH_TIMEOUT(
        eventNames().contains("DocumentComplete"), qPrintable(eventNames().join(" | ")), Timeout);
    QCOMPARE(m_view->title(), QString("Marker"));
    QCOMPARE(m_form->StatusBar2->SimpleText(), Complete);
    // The marker's own load is the only one after the GO! that started it.
    QCOMPARE(eventNames(), LoadEvents);
    m_seen = before;
}

QStringList tst_Hardening::eventNames() const
{
    QStringList names;
    for (const Seen &s : m_seen)
        names << s.event;
    return names;
}

QString tst_Hardening::pageText()
{
    // Shared with the callback, which may still come after a wait that gave up.
    const auto text = std::make_shared<std::optional<QString>>();
    m_view->page()->toPlainText([text](const QString &t) { *text = t; });
    if (!QTest::qWaitFor([&] { return text->has_value(); }, Timeout))
        return QStringLiteral("(the page never gave its text)");
    return **text;
}

void tst_Hardening::rendererCrashLeavesAWorkingWindow()
{
    const QString one = m_server.url("/one.html").toString();
    go(one);
    STEP(awaitTitle("One"));
    const qint64 renderer = m_view->page()->renderProcessPid();

    QSignalSpy died(m_view->page(), &QWebEnginePage::renderProcessTerminated);
    go("chrome://crash");
    STEP(awaitTitle(StoppedWorking));
    QCOMPARE(died.count(), 1);
    QVERIFY(died.at(0).at(0).value<QWebEnginePage::RenderProcessTerminationStatus>()
        != QWebEnginePage::NormalTerminationStatus);
    const QString text = pageText();
    QVERIFY2(text.contains("chrome://crash stopped working"), qPrintable(text));
    // The load the crash cut short is closed like any other, quoting the box.
    QCOMPARE(eventNames(), LoadEvents);
    QCOMPARE(m_seen.at(0).status, QString("Contacting chrome://crash..."));
    QCOMPARE(m_seen.at(1).status, QString("chrome://crash Contacted. Waiting for reply..."));

    // GO! gets a new renderer.
    const QString two = m_server.url("/two.html").toString();
    go(two);
    STEP(awaitTitle("Two"));
    QCOMPARE(m_server.requestCount("/two.html"), 1);
    QVERIFY(m_view->page()->renderProcessPid() > 0);
    QVERIFY(m_view->page()->renderProcessPid() != renderer);

    // Back passes the page that died, shown as it was left, on its way to the one before.
    m_seen.clear();
    m_form->Toolbar1->buttonWidget("keyBack")->click();
    STEP(awaitTitle(StoppedWorking));
    m_seen.clear();
    m_form->Toolbar1->buttonWidget("keyBack")->click();
    STEP(awaitTitle("One"));
    QCOMPARE(m_server.requestCount("/one.html"), 2);

    m_seen.clear();
    m_form->ReloadMnu->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("/one.html"), 3, Timeout);
    STEP(awaitEnd());
    QCOMPARE(m_view->title(), QString("One"));
    QCOMPARE(eventNames(), LoadEvents);
    STEP(finishWithMarker());
    QCOMPARE(died.count(), 1); // nothing on the way loaded the crash address again
}

void tst_Hardening::badAddress_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title"); // empty: whatever the engine's error page calls itself

    const QString one = m_server.url("/one.html").toString();
    const QString megabyte(1 << 20, QChar(u'q'));
    const QString overTwo(2 * (1 << 20), QChar(u'q'));
    // clang-format off
    QTest::newRow("1 MB of text")                << megabyte                                   << CannotShow;
    QTest::newRow("1 MB address to the server")  << one + "?" + megabyte                       << "One";
    QTest::newRow("control characters")          << one + "?a\t\x01\x02\x1b[31m\x7f" "b"       << "One";
    QTest::newRow("control characters only")     << QString("\x01\x02\x03\x1b")                << CannotShow;
    QTest::newRow("NUL in an address")           << one + "?a" + QChar(0) + "b"                << "One";
    QTest::newRow("NUL in a text")               << QString("a") + QChar(0) + "b"              << CannotShow;
    QTest::newRow("right to left")               << one + QString::fromUtf8("?q=\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xe2\x80\xae" "cba") << "One";
    QTest::newRow("emoji")                       << one + QString::fromUtf8("?q=\xf0\x9f\x98\x80\xf0\x9f\x8c\x8d") << "One";
    QTest::newRow("combining marks")             << one + QString::fromUtf8("?q=e\xcc\x81\xcc\x81\xcc\x81") << "One";
    QTest::newRow("javascript:")                 << QString("javascript:alert(1)")            << CannotShow;
    QTest::newRow("2 MB of javascript:")         << "javascript:" + overTwo                    << CannotShow;
    QTest::newRow("address over 2 MB")           << one + "?" + overTwo                       << CannotShow;
    QTest::newRow("missing file")                << QString("file:///nonexistent")            << QString();
    QTest::newRow("local file")                  << QUrl::fromLocalFile(m_dir.filePath("local.html")).toString() << "Local";
    QTest::newRow("local path")                  << m_dir.filePath("local.html")               << "Local";
    QTest::newRow("unknown scheme")              << QString("foo://bar")                      << CannotShow;
    QTest::newRow("nothing")                     << QString()                                 << CannotShow;
    QTest::newRow("scheme alone")                << QString("http://")                        << CannotShow;
    // clang-format on
}

// Each GO! ends its load; the status texts quote the box as it stands, in full.
void tst_Hardening::badAddress()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    go(text);
    STEP(awaitEnd());
    if (!title.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), title, Timeout);
    const QString box = m_form->Text1->text();
    // A page of ours quotes the start of a long text, not megabytes of it.
    if (title == CannotShow)
        QVERIFY(m_view->page()->contentsSize().height() < 2000);
    STEP(finishWithMarker());

    QCOMPARE(eventNames(), LoadEvents);
    QVERIFY2(box == text, difference(box, text));
    const QString contacting = "Contacting " + box + "...";
    QVERIFY2(m_seen.at(0).status == contacting, difference(m_seen.at(0).status, contacting));
    const QString contacted = box + " Contacted. Waiting for reply...";
    QVERIFY2(m_seen.at(1).status == contacted, difference(m_seen.at(1).status, contacted));
    QCOMPARE(m_seen.at(2).status, Complete);
    QCOMPARE(m_seen.at(3).status, Complete);
    QCOMPARE(m_form->Caption(), QString("--==[ Quenzar1 ]==--"));
}

QUENZAR1_E2E_MAIN(tst_Hardening)
#include "tst_hardening.moc"
