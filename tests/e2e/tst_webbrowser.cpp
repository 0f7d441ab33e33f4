// The page-area control on the real Qt WebEngine, against a loopback server.
//
// Each row is a little script of steps (navigate, click, go back, wait for the server to see a
// request, ...) and the list of events the control must raise for it. To be sure that no further
// event trails in, every row ends with a navigation to a marker page, and the whole list must be
// the expected events followed by the marker's four: no fixed sleeps anywhere.

#include "host/browser/browser.h"
#include "host/browser/engine.h"
#include "host/browser/qtwebbrowser.h"
#include "host/error.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/timeout.h"

#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <memory>
#include <optional>
#include <signal.h>
#include <unistd.h>

using host::browser::QtWebBrowser;
using testsupport::HttpServer;
using testsupport::Timeout;

namespace {

// The names of the two signals that carry no address. The strings serve both as what record()
// notes and as what the rows expect.
const QString Begin = QStringLiteral("DownloadBegin");
const QString End = QStringLiteral("DownloadComplete");

// One function builds both the recorded line and the expected one, so their form cannot drift
// apart. In a row the address may still hold a placeholder: committed("{base}/a.html") is turned
// into the real address later by expand().
QString committed(const QString &url)
{
    return QStringLiteral("NavigateComplete2 ") + url;
}

// The line contains a space. A step such as "await event " + shown(url) still works because
// perform() takes everything after "event " as one piece.
QString shown(const QString &url)
{
    return QStringLiteral("DocumentComplete ") + url;
}

// The four events of a load that shows a document.
QStringList load(const QString &url)
{
    // The order matters, since lists are compared whole: DownloadComplete comes before
    // DocumentComplete.
    return {Begin, committed(url), End, shown(url)};
}

// A load that ends without showing anything (stopped, replaced or answered with nothing).
QStringList ended()
{
    // Rows put this in front of the load that takes over: ended() + load(b) is six events, Begin
    // and End of the first load and then the four of the second.
    return {Begin, End};
}

// Titles of the pages the control itself shows. Rows compare them with the view's title, so a
// change of wording in the control has to be made here too.
const QString CannotShow = QStringLiteral("This address cannot be shown");
const QString StoppedWorking = QStringLiteral("This page stopped working");

} // namespace

// Each row gets its own browser host and page area from init() and loses them in cleanup(), while
// the server, the temporary folder and the dialogs live as long as the test object. The control's
// signals go through record() into m_events, which the runner compares as one list. A new kind of
// step goes into perform(), a new scenario into one of the _data functions.
class tst_WebBrowser : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void engineSetup();
    void rendererStartsWithTheEngine();

    // Qt Test calls a _data function for the rows of the slot it is named after, then runs the
    // slot once for each row with init() and cleanup() around it. The slots with a one-line body
    // differ only in their rows.
    void navigate_data();
    void navigate() { runScenario(); }
    void history_data();
    void history() { runScenario(); }
    void fromThePage_data();
    void fromThePage() { runScenario(); }
    void stop_data();
    void stop() { runScenario(); }
    void replacedLoad_data();
    void replacedLoad() { runScenario(); }
    void homeAndSearch_data();
    void homeAndSearch() { runScenario(); }
    void refresh_data();
    void refresh() { runScenario(); }
    void rendererCrash_data();
    void rendererCrash() { runScenario(); }

    void errorPageEscapesText();
    void mouseClickOnLink();
    void badRefreshLevel();

private:
    void addColumns();
    void runScenario();
    void perform(const QString &step);
    void navigateAndWait(const QString &text, const QString &url);
    void finishWithMarker(const QStringList &expected);
    QVariant runJs(const QString &script);
    QString expand(QString text) const;
    QStringList expand(const QStringList &texts) const;
    void record(const QString &event);

    // Runs a call into the control with m_inCall set, so that record() can tell events raised
    // before the call returned from those raised later out of the event loop. The flag has to be
    // cleared when f throws as well, as "back fails" and badRefreshLevel() expect an error and go
    // on; otherwise every later event would count as raised inside a call. Calls must not be
    // nested, since the inner one would clear the flag for the outer.
    template<typename F> void call(F &&f)
    {
        m_inCall = true;
        try {
            f();
        } catch (...) {
            m_inCall = false;
            throw;
        }
        m_inCall = false;
    }

    HttpServer m_server;
    QTemporaryDir m_dir;
    // Found once in initTestCase() and put into the rows for {refused}.
    quint16 m_refusedPort = 0;
    testsupport::ScriptedDialogs m_dialogs;
    std::unique_ptr<host::browser::Browser> m_host;
    // Made without a parent, so the test owns it and cleanup() deletes it, before m_host, which
    // created it.
    QtWebBrowser *m_browser = nullptr;
    // Everything recorded since the last clear. A row's list is cleared after its preparation and
    // then left to grow until the marker has been shown.
    QStringList m_events;
    // Events raised while a call into the control was still running. The control must raise its
    // events only after the call has returned, so cleanup() requires this list to be empty after
    // every test.
    QStringList m_eventsInsideCalls;
    bool m_inCall = false;
    // Not reset between rows, so no marker address is used twice in a run.
    int m_markers = 0;
};

// Sets up what all rows share: the pages of the loopback server, a refused port and a local file.
// Rows refer to these paths by name and to their titles as the sign of which page is on show.
void tst_WebBrowser::initTestCase()
{
    QVERIFY(m_server.listen());
    QVERIFY(m_dir.isValid());

    {
        QTcpServer probe; // a loopback port nobody listens on once it is closed again
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        // Port 0 lets the system choose a free port. The number has to be read while the socket
        // still listens; the end of this block closes it.
        m_refusedPort = probe.serverPort();
    }

    m_server.setPage("/a.html", "Page A", "<p>a</p>");
    m_server.setPage("/b.html", "Page B", "<p>b</p>");
    m_server.setPage("/home.html", "Home", "<p>home</p>");
    m_server.setPage("/search.html", "Search", "<p>search</p>");
    m_server.setPage("/marker.html", "Marker", "<p>marker</p>");
    // The error status comes with a body and a title of its own, so a row can tell that the
    // server's page is shown and not one of the control's.
    m_server.setPage("/missing.html", "Not found", "<p>There is no such page.</p>", 404);
    m_server.setPage("/posted.html", "Posted", "<p>posted</p>");
    m_server.setRedirect("/redirect", "/b.html");
    // The page itself arrives but its picture is held back, which keeps the load open between
    // NavigateComplete2 and DocumentComplete for as long as a row needs.
    m_server.setPage("/withheldimage.html", "Held image", "<img src=\"/held.png\">");
    // The held picture keeps this page from completing by itself, so the script's redirect always
    // meets a load that is still under way.
    m_server.setPage("/scriptredirect.html", "Script redirect",
        "<img src=\"/held.png\"><script>location.href = '/b.html';</script>");
    // The ids are what "click ID" steps look for. The block link "big" is 400 by 200 pixels so
    // that a real mouse click can hit its centre, and its ?mouse query sets its address apart from
    // that of the plain link.
    m_server.setPage("/links.html", "Links",
        "<p><a id=\"link\" href=\"/b.html\">b</a> <a id=\"slow\" href=\"/held.html\">"
        "slow</a> <a id=\"frag\" href=\"#frag\">fragment</a></p>"
        "<form id=\"get\" action=\"/b.html\"><input name=\"q\" value=\"1\"></form>"
        "<form id=\"post\" method=\"post\" action=\"/posted.html\">"
        "<input name=\"q\" value=\"2\"></form>"
        "<a id=\"big\" href=\"/b.html?mouse\" style=\"display:block;width:400px;"
        "height:200px;background:#ccf\">big link</a><p id=\"frag\">here</p>");
    HttpServer::Response held;
    // A held response leaves the request counted but unanswered until cleanup() releases it. Rows
    // can therefore wait for the request and know that the load is still pending.
    held.hold = true;
    held.body = HttpServer::page("Held", "<p>held</p>");
    m_server.setResponse("/held.html", held);
    held.contentType = "image/png";
    held.body = "not really a picture";
    m_server.setResponse("/held.png", held);
    HttpServer::Response nothing;
    // No content: the load ends, but there is no document to put in place of the page on show.
    nothing.status = 204;
    m_server.setResponse("/nocontent", nothing);

    // The file object is closed, and its buffer written out, when the function returns, which is
    // before the first row reads the file.
    QFile file(m_dir.filePath("page.html"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(HttpServer::page("Local page", "<p>local</p>"));
}

void tst_WebBrowser::init()
{
    m_server.resetCounts();
    m_events.clear();
    m_eventsInsideCalls.clear();
    m_host = std::make_unique<host::browser::Browser>(
        host::browser::BrowserContext::Settings {
            m_server.url("/home.html"), m_server.url("/search.html"), {}},
        m_dialogs);
    m_browser = m_host->createPageArea(nullptr);
    m_browser->resize(800, 600);
    m_browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_browser, Timeout));
    connect(m_browser, &host::WebBrowser::DownloadBegin, this, [this] { record(Begin); });
    connect(m_browser, &host::WebBrowser::NavigateComplete2, this,
        [this](const QString &url) { record(committed(url)); });
    connect(m_browser, &host::WebBrowser::DownloadComplete, this, [this] { record(End); });
    connect(m_browser, &host::WebBrowser::DocumentComplete, this,
        [this](const QString &url) { record(shown(url)); });
}

// The page area goes first, then the host that made it, and only then are the held responses
// released, so that their late answers cannot raise events in this row. The checks come last
// because a failing QCOMPARE leaves the function at once and would skip the releases. The final
// loop makes sure that no box or window is left visible for the next row.
void tst_WebBrowser::cleanup()
{
    delete m_browser;
    m_browser = nullptr;
    m_host.reset();
    m_server.release("/held.html");
    m_server.release("/held.png");
    QCOMPARE(m_eventsInsideCalls, QStringList());
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        QVERIFY2(!window->isVisible(), qPrintable(window->objectName()));
}

void tst_WebBrowser::record(const QString &event)
{
    // An event raised inside a call goes into both lists: the row still compares the complete
    // sequence, and cleanup() reports the wrong moment separately.
    if (m_inCall)
        m_eventsInsideCalls.append(event);
    m_events.append(event);
}

void tst_WebBrowser::engineSetup()
{
    // The sandbox is off exactly when running as root (set by prepareEngine, nobody else).
    QCOMPARE(qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1", geteuid() == 0);
    QVERIFY(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--disable-background-networking"));
    QVERIFY(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    QWebEngineProfile *profile = host::browser::profile();
    QCOMPARE(host::browser::profile(), profile);
    QVERIFY(profile->isOffTheRecord());
    QCOMPARE(profile->parent(), QCoreApplication::instance());
    QCOMPARE(m_browser->view()->page()->profile(), profile);
    QVERIFY(m_browser->view()->page()->profile() != QWebEngineProfile::defaultProfile());
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->view()->geometry(), m_browser->rect(), Timeout);
}

// The page's renderer starts with the engine, not with the first navigation, which would wait
// for it; even a page area not shown yet has it. Starting it is none of the page area's events.
void tst_WebBrowser::rendererStartsWithTheEngine()
{
    QtWebBrowser hidden(nullptr, m_host->context());
    QStringList events;
    connect(&hidden, &host::WebBrowser::DownloadBegin, this, [&] { events << Begin; });
    connect(&hidden, &host::WebBrowser::NavigateComplete2, this,
        [&](const QString &url) { events << committed(url); });
    QWebEnginePage *page = hidden.view()->page();
    QTRY_VERIFY_WITH_TIMEOUT(page->renderProcessPid() > 0, Timeout);
    QCOMPARE(page->url(), QUrl());
    QCOMPARE(events, QStringList());
}

// ---- The scenario runner ----------------------------------------------------------------------
//
// prepare: texts to navigate to first, each waited for and its events dropped.
// steps:   "go TEXT", "back", "forward", "back fails", "forward fails", "home", "search",
//          "refresh", "refresh2", "refresh2 LEVEL", "stop", "click ID", "js SCRIPT",
//          "await request PATH [COUNT]", "await event EVENT", "kill renderer", "go+stop TEXT" (both
//          in one call).
// expected: the events of the steps. title: the document title afterwards (if not empty).
// requests: "PATH=N", how often the server saw PATH in this row.
// In all texts {base} is the server, {refused} a port nothing listens on, {dir} the temp dir.

void tst_WebBrowser::addColumns()
{
    // The order of the columns is the order in which each row streams its values; runScenario()
    // fetches them by these names. A row must give all five, with an empty list or string where
    // there is nothing to do or check.
    QTest::addColumn<QStringList>("prepare");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("requests");
}

// Runs one row: prepares the pages, drops their events, performs the steps, waits for enough
// events, then checks title and requests and ends with the marker. Placeholders are expanded here
// and not in the _data functions.
void tst_WebBrowser::runScenario()
{
    QFETCH(QStringList, prepare);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QString, title);
    QFETCH(QStringList, requests);
    expected = expand(expected);

    for (const QString &text : prepare) {
        const QString url = expand(text);
        navigateAndWait(url, url);
        // A failing check inside a helper returns only from that helper. Without this test the row
        // would go on with steps that make no sense any more.
        if (QTest::currentTestFailed())
            return;
    }
    // Only the events are dropped. The request counts stay, which is why "back" from b to a
    // expects "/a.html=2": one request from the preparation and one from the step.
    m_events.clear();
    for (const QString &step : steps) {
        perform(expand(step));
        if (QTest::currentTestFailed())
            return;
    }
    // Waits for at least the expected number, not for exactly that number: surplus events must not
    // turn into a timeout here, as the comparison in finishWithMarker() reports them with the
    // whole list. For a row that expects no events this holds at once.
    QTRY_VERIFY2_WITH_TIMEOUT(m_events.size() >= expected.size(),
        qPrintable(m_events.join(QStringLiteral(" | "))), Timeout);
    // Polled because the title may follow the events. An empty title means that the row does not
    // check it.
    if (!title.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_browser->view()->title(), title, Timeout);
    for (const QString &request : requests) {
        // "/a.html=2" splits into the path and the number, so a path here cannot contain "="
        // itself. The server counts by path without the query: the GET form goes to /b.html?q=1
        // and its row expects "/b.html=1".
        const QStringList parts = request.split('=');
        QCOMPARE(m_server.requestCount(parts.at(0)), parts.at(1).toInt());
    }
    finishWithMarker(expected);
}

// Carries out one expanded step. Calls into the control go through call(); what the page does by
// itself, through a script, a click or a killed renderer, does not.
void tst_WebBrowser::perform(const QString &step)
{
    // Only the first space separates verb and rest, so blanks in the rest survive: "go" with four
    // spaces navigates to three spaces, and "go " navigates to the empty text.
    const int space = int(step.indexOf(' '));
    const QString verb = space < 0 ? step : step.left(space);
    const QString rest = space < 0 ? QString() : step.mid(space + 1);
    if (verb == "go") {
        call([&] { m_browser->Navigate(rest); });
    } else if (verb == "go+stop") {
        // Both in one call, so the event loop does not run between them and Stop meets a
        // navigation that has only just been asked for.
        call([&] {
            m_browser->Navigate(rest);
            m_browser->Stop();
        });
    } else if (verb == "back" || verb == "forward") {
        const bool back = verb == "back";
        if (rest == "fails") {
            // The optional tells an error with an empty description apart from no error at all.
            std::optional<QString> description;
            try {
                call([&] { back ? m_browser->GoBack() : m_browser->GoForward(); });
            } catch (const host::Error &error) {
                description = error.description();
            }
            QVERIFY2(description, "host::Error expected");
            QVERIFY(description->contains(back ? "no earlier page" : "no later page"));
        } else {
            call([&] { back ? m_browser->GoBack() : m_browser->GoForward(); });
        }
    } else if (verb == "home") {
        call([&] { m_browser->GoHome(); });
    } else if (verb == "search") {
        call([&] { m_browser->GoSearch(); });
    } else if (verb == "refresh") {
        call([&] { m_browser->Refresh(); });
    } else if (verb == "refresh2") {
        // Without a level the variant stays invalid, which is how the empty argument is passed;
        // "refresh2 3" passes the integer 3.
        QVariant level = rest.isEmpty() ? QVariant() : QVariant(rest.toInt());
        call([&] { m_browser->Refresh2(level); });
    } else if (verb == "stop") {
        call([&] { m_browser->Stop(); });
    } else if (verb == "kill" && rest == "renderer") {
        const qint64 pid = m_browser->view()->page()->renderProcessPid();
        // This check has to stay in front of the kill: a process id of 0 would send the signal to
        // the test's own process group.
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
    } else if (verb == "click") {
        // A click made by script, which needs no position on the screen. mouseClickOnLink() covers
        // the way through real mouse input.
        runJs(QStringLiteral("document.getElementById('%1').click()").arg(rest));
    } else if (verb == "js") {
        runJs(rest);
    } else if (verb == "await" && rest.startsWith("request ")) {
        // Drops "request " and reads a path with an optional count, 1 if there is none. The count
        // is the total since init(): "/held.html 2" is satisfied by the second request, not by two
        // further ones.
        const QStringList words = rest.mid(8).split(' ');
        const QString path = words.at(0);
        const int count = words.size() > 1 ? words.at(1).toInt() : 1;
        QTRY_VERIFY2_WITH_TIMEOUT(m_server.requestCount(path) >= count, qPrintable(path), Timeout);
    } else if (verb == "await" && rest.startsWith("event ")) {
        // Takes the rest whole, since an event line contains a space. It looks through everything
        // recorded since the steps began, so it can wait for the first appearance of an event but
        // not for a repetition.
        const QString event = rest.mid(6);
        QTRY_VERIFY2_WITH_TIMEOUT(
            m_events.contains(event), qPrintable(m_events.join(QStringLiteral(" | "))), Timeout);
    } else {
        // A misspelt step fails the row instead of being passed over.
        QFAIL(qPrintable("unknown step " + step));
    }
}

// Types text and requires exactly the four events of a load that shows url. The list is cleared
// before the call, not after it, and keeps the four events afterwards, which
// errorPageEscapesText() relies on.
void tst_WebBrowser::navigateAndWait(const QString &text, const QString &url)
{
    m_events.clear();
    call([&] { m_browser->Navigate(text); });
    QTRY_VERIFY2_WITH_TIMEOUT(
        m_events.contains(shown(url)), qPrintable(m_events.join(QStringLiteral(" | "))), Timeout);
    QCOMPARE(m_events, load(url));
}

// Compares the whole record with the expected events plus the marker's four, so a row expecting
// load(a) ends with exactly eight entries. An event too many, whether before or between the
// marker's own, makes the lists differ. Callers must not clear m_events between their steps and
// this call.
void tst_WebBrowser::finishWithMarker(const QStringList &expected)
{
    // A fresh address each time, so the marker always commits with a URL change.
    const QString marker
        = m_server.url("/marker.html").toString() + QStringLiteral("?%1").arg(++m_markers);
    call([&] { m_browser->Navigate(marker); });
    QTRY_VERIFY2_WITH_TIMEOUT(m_events.contains(shown(marker)),
        qPrintable(m_events.join(QStringLiteral(" | "))), Timeout);
    QCOMPARE(m_events, expected + load(marker));
}

QVariant tst_WebBrowser::runJs(const QString &script)
{
    // The result is shared with the callback, so an answer that arrives after the wait has given
    // up still writes to memory that exists. The optional tells "no answer yet" apart from an
    // answer that is itself an invalid variant.
    auto result = std::make_shared<std::optional<QVariant>>();
    m_browser->view()->page()->runJavaScript(
        script, [result](const QVariant &value) { *result = value; });
    // A missing answer only warns; the caller then gets an invalid variant, and its own check
    // decides whether the test fails.
    if (!QTest::qWaitFor([&] { return result->has_value(); }, Timeout))
        qWarning("no answer to the script %s", qPrintable(script));
    return result->value_or(QVariant());
}

// Replaces placeholders anywhere in a text, so it works on steps, addresses and expected event
// lines alike. The order of the replacements does not matter: "{base-port}" does not contain
// "{base}", because the closing brace is part of the name.
QString tst_WebBrowser::expand(QString text) const
{
    text.replace("{base}", QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()));
    text.replace("{base-port}", QString::number(m_server.port()));
    text.replace("{refused}", QStringLiteral("http://127.0.0.1:%1").arg(m_refusedPort));
    text.replace("{dir}", m_dir.path());
    return text;
}

QStringList tst_WebBrowser::expand(const QStringList &texts) const
{
    QStringList out;
    for (const QString &text : texts)
        out.append(expand(text));
    return out;
}

// ---- Rows -------------------------------------------------------------------------------------

void tst_WebBrowser::navigate_data()
{
    addColumns();
    const QString a = "{base}/a.html";
    const QString file = "file://{dir}/page.html";
    QTest::newRow("http page") << QStringList() << QStringList {"go " + a} << load(a) << "Page A"
                               << QStringList {"/a.html=1"};
    QTest::newRow("host and port without scheme")
        << QStringList() << QStringList {"go 127.0.0.1:{base-port}/a.html"} << load(a) << "Page A"
        << QStringList {"/a.html=1"};
    // A load that fails still raises all four events under the address asked for, because an error
    // page is shown in its place. The title is left unchecked.
    QTest::newRow("refused port") << QStringList() << QStringList {"go {refused}/"}
                                  << load("{refused}/") << QString() << QStringList();
    QTest::newRow("unsafe port") << QStringList() << QStringList {"go http://127.0.0.1:9/"}
                                 << load("http://127.0.0.1:9/") << QString() << QStringList();
    // A text that cannot be loaded is reported exactly as typed, not in a corrected form, and the
    // control's own page takes the place of the document.
    QTest::newRow("http:// alone") << QStringList() << QStringList {"go http://"} << load("http://")
                                   << CannotShow << QStringList();
    QTest::newRow("empty text") << QStringList() << QStringList {"go "} << load("") << CannotShow
                                << QStringList();
    QTest::newRow("blanks only") << QStringList() << QStringList {"go    "} << load("   ")
                                 << CannotShow << QStringList();
    QTest::newRow("garbage") << QStringList() << QStringList {"go http://a b<c>/"}
                             << load("http://a b<c>/") << CannotShow << QStringList();
    QTest::newRow("unknown scheme") << QStringList() << QStringList {"go foo:bar"}
                                    << load("foo:bar") << CannotShow << QStringList();
    // Typed as an address, a script is not run against the page on show but answered like an
    // unknown scheme.
    QTest::newRow("javascript: url") << QStringList() << QStringList {"go javascript:void(0)"}
                                     << load("javascript:void(0)") << CannotShow << QStringList();
    QTest::newRow("about:blank") << QStringList() << QStringList {"go about:blank"}
                                 << load("about:blank") << QString() << QStringList();
    QTest::newRow("local file path") << QStringList() << QStringList {"go {dir}/page.html"}
                                     << load(file) << "Local page" << QStringList();
    QTest::newRow("file url") << QStringList() << QStringList {"go " + file} << load(file)
                              << "Local page" << QStringList();
    QTest::newRow("missing local file")
        << QStringList() << QStringList {"go {dir}/missing.html"}
        << load("file://{dir}/missing.html") << QString() << QStringList();
    QTest::newRow("404 page") << QStringList() << QStringList {"go {base}/missing.html"}
                              << load("{base}/missing.html") << "Not found"
                              << QStringList {"/missing.html=1"};
    // The redirect is followed within one load: both paths are requested, but the events name only
    // the address where it ended.
    QTest::newRow("redirect") << QStringList() << QStringList {"go {base}/redirect"}
                              << load("{base}/b.html") << "Page B"
                              << QStringList {"/redirect=1", "/b.html=1"};
    // Begin and End come without the other two events, and the title proves that the earlier page
    // is still on show.
    QTest::newRow("204 no content: nothing shown")
        << QStringList {a} << QStringList {"go {base}/nocontent"} << ended() << "Page A"
        << QStringList {"/nocontent=1"};
    QTest::newRow("same address again") << QStringList {a} << QStringList {"go " + a} << load(a)
                                        << "Page A" << QStringList {"/a.html=2"};
    // Moving within the page raises the four events of a load although nothing is fetched: the
    // single request is the preparation's.
    QTest::newRow("fragment of the page on show")
        << QStringList {"{base}/links.html"} << QStringList {"go {base}/links.html#frag"}
        << load("{base}/links.html#frag") << "Links" << QStringList {"/links.html=1"};
    // Seven events: the first page commits and ends without DocumentComplete, then the redirect's
    // target goes through a full load.
    QTest::newRow("script redirect while loading")
        << QStringList() << QStringList {"go {base}/scriptredirect.html"}
        << QStringList {Begin, committed("{base}/scriptredirect.html"), End} + load("{base}/b.html")
        << "Page B" << QStringList {"/b.html=1"};
    QTest::newRow("error text after a page") << QStringList {a} << QStringList {"go http://"}
                                             << load("http://") << CannotShow << QStringList();
}

void tst_WebBrowser::history_data()
{
    addColumns();
    const QString a = "{base}/a.html";
    const QString b = "{base}/b.html";
    QTest::newRow("back with no history") << QStringList() << QStringList {"back fails"}
                                          << QStringList() << QString() << QStringList();
    QTest::newRow("forward with no history") << QStringList() << QStringList {"forward fails"}
                                             << QStringList() << QString() << QStringList();
    // The first page has nothing before it: the early start of the renderer leaves no entry in the
    // history.
    QTest::newRow("back from the first page") << QStringList {a} << QStringList {"back fails"}
                                              << QStringList() << "Page A" << QStringList();
    QTest::newRow("forward from the last page")
        << QStringList {a, b} << QStringList {"forward fails"} << QStringList() << "Page B"
        << QStringList();
    QTest::newRow("back") << QStringList {a, b} << QStringList {"back"} << load(a) << "Page A"
                          << QStringList {"/a.html=2"};
    // The wait matters: a "forward" sent before page A was complete would replace that load, and
    // the list would no longer be two full loads.
    QTest::newRow("back and forward")
        << QStringList {a, b} << QStringList {"back", "await event " + shown(a), "forward"}
        << load(a) + load(b) << "Page B" << QStringList {"/b.html=2"};
    // The control's own page has its place in the history under the text that was typed, and going
    // back shows it again with the same events.
    QTest::newRow("back to an error page of ours")
        << QStringList {"http://", a} << QStringList {"back"} << load("http://") << CannotShow
        << QStringList();
    QTest::newRow("back across a fragment")
        << QStringList {"{base}/links.html"}
        << QStringList {"click frag", "await event " + shown("{base}/links.html#frag"), "back"}
        << load("{base}/links.html#frag") + load("{base}/links.html") << "Links"
        << QStringList {"/links.html=1"};
}

void tst_WebBrowser::fromThePage_data()
{
    addColumns();
    const QStringList links {"{base}/links.html"};
    QTest::newRow("link clicked") << links << QStringList {"click link"} << load("{base}/b.html")
                                  << "Page B" << QStringList {"/b.html=1"};
    QTest::newRow("form submitted (GET)")
        << links << QStringList {"js document.getElementById('get').submit()"}
        << load("{base}/b.html?q=1") << "Page B" << QStringList {"/b.html=1"};
    QTest::newRow("form submitted (POST)")
        << links << QStringList {"js document.getElementById('post').submit()"}
        << load("{base}/posted.html") << "Posted" << QStringList {"/posted.html=1"};
    QTest::newRow("script navigation")
        << links << QStringList {"js location.href = '/a.html'"} << load("{base}/a.html")
        << "Page A" << QStringList {"/a.html=1"};
    QTest::newRow("fragment link")
        << links << QStringList {"click frag"} << load("{base}/links.html#frag") << "Links"
        << QStringList {"/links.html=1"};
    // A script that only changes the address counts as a load for the events, yet the server sees
    // no request and the title stays that of the page.
    QTest::newRow("history.pushState")
        << links << QStringList {"js history.pushState(null, '', '/pushed.html')"}
        << load("{base}/pushed.html") << "Links" << QStringList {"/pushed.html=0"};
}

void tst_WebBrowser::stop_data()
{
    addColumns();
    const QString a = "{base}/a.html";
    QTest::newRow("with nothing loading, at start")
        << QStringList() << QStringList {"stop"} << QStringList() << QString() << QStringList();
    QTest::newRow("with nothing loading, after a page")
        << QStringList {a} << QStringList {"stop"} << QStringList() << "Page A" << QStringList();
    // Waiting for the request puts the stop at a known point: the server has been asked, its
    // answer is held, and nothing has been committed.
    QTest::newRow("before the response")
        << QStringList {a}
        << QStringList {"go {base}/held.html", "await request /held.html", "stop"} << ended()
        << "Page A" << QStringList {"/held.html=1"};
    QTest::newRow("first load, before the response")
        << QStringList() << QStringList {"go {base}/held.html", "await request /held.html", "stop"}
        << ended() << QString() << QStringList {"/held.html=1"};
    QTest::newRow("in the same call as the Navigate")
        << QStringList {a} << QStringList {"go+stop {base}/held.html"} << ended() << "Page A"
        << QStringList();
    // Here the document is already in place when Stop comes, so three events are expected:
    // NavigateComplete2 has been raised, and DocumentComplete never follows.
    QTest::newRow("after the commit")
        << QStringList {a}
        << QStringList {"go {base}/withheldimage.html", "await request /held.png",
               "await event " + committed("{base}/withheldimage.html"), "stop"}
        << QStringList {Begin, committed("{base}/withheldimage.html"), End} << "Held image"
        << QStringList {"/held.png=1"};
    QTest::newRow("a link's load") << QStringList {"{base}/links.html"}
                                   << QStringList {"click slow", "await request /held.html", "stop"}
                                   << ended() << "Links" << QStringList {"/held.html=1"};
}

void tst_WebBrowser::replacedLoad_data()
{
    addColumns();
    const QString a = "{base}/a.html";
    const QString b = "{base}/b.html";
    // Brings a load to the point where the server has the request and holds the answer; the rows
    // add the step that replaces it.
    const QStringList pending {"go {base}/held.html", "await request /held.html"};
    QTest::newRow("Navigate replaces a pending Navigate")
        << QStringList {a} << pending + QStringList {"go " + b} << ended() + load(b) << "Page B"
        << QStringList {"/held.html=1", "/b.html=1"};
    QTest::newRow("Navigate replaces the pending first load")
        << QStringList() << pending + QStringList {"go " + b} << ended() + load(b) << "Page B"
        << QStringList {"/held.html=1", "/b.html=1"};
    QTest::newRow("Navigate replaces a pending link")
        << QStringList {"{base}/links.html"}
        << QStringList {"click slow", "await request /held.html", "go " + b} << ended() + load(b)
        << "Page B" << QStringList {"/b.html=1"};
    QTest::newRow("a link replaces a pending link")
        << QStringList {"{base}/links.html"}
        << QStringList {"click slow", "await request /held.html", "click link"} << ended() + load(b)
        << "Page B" << QStringList {"/b.html=1"};
    // The pending address never entered the history, so Back starts from page B and leads to page
    // A.
    QTest::newRow("Back replaces a pending Navigate")
        << QStringList {a, b} << pending + QStringList {"back"} << ended() + load(a) << "Page A"
        << QStringList {"/a.html=2"};
    // Refresh acts on the page on show, not on the pending address: page A is requested a second
    // time.
    QTest::newRow("Refresh replaces a pending Navigate")
        << QStringList {a} << pending + QStringList {"refresh"} << ended() + load(a) << "Page A"
        << QStringList {"/a.html=2"};
    // With no page on show yet, Refresh repeats the pending address instead. The count of 2 makes
    // sure that the second request has arrived before "stop" ends it, which gives two pairs of
    // Begin and End.
    QTest::newRow("Refresh of the pending first load")
        << QStringList() << pending + QStringList {"refresh", "await request /held.html 2", "stop"}
        << ended() + ended() << QString() << QStringList {"/held.html=2"};
    QTest::newRow("an unloadable text replaces a pending Navigate")
        << QStringList {a} << pending + QStringList {"go http://"} << ended() + load("http://")
        << CannotShow << QStringList();
    QTest::newRow("about:blank replaces a pending Navigate")
        << QStringList {a} << pending + QStringList {"go about:blank"}
        << ended() + load("about:blank") << QString() << QStringList();
    QTest::newRow("Navigate replaces a committed load")
        << QStringList {a}
        << QStringList {"go {base}/withheldimage.html", "await request /held.png",
               "await event " + committed("{base}/withheldimage.html"), "go " + b}
        << QStringList {Begin, committed("{base}/withheldimage.html"), End} + load(b) << "Page B"
        << QStringList {"/b.html=1"};
}

void tst_WebBrowser::homeAndSearch_data()
{
    addColumns();
    QTest::newRow("home") << QStringList() << QStringList {"home"} << load("{base}/home.html")
                          << "Home" << QStringList {"/home.html=1"};
    QTest::newRow("search") << QStringList() << QStringList {"search"} << load("{base}/search.html")
                            << "Search" << QStringList {"/search.html=1"};
    QTest::newRow("home after a page")
        << QStringList {"{base}/a.html"} << QStringList {"home"} << load("{base}/home.html")
        << "Home" << QStringList {"/home.html=1"};
}

void tst_WebBrowser::refresh_data()
{
    addColumns();
    const QString a = "{base}/a.html";
    QTest::newRow("Refresh") << QStringList {a} << QStringList {"refresh"} << load(a) << "Page A"
                             << QStringList {"/a.html=2"};
    QTest::newRow("Refresh2, empty level") << QStringList {a} << QStringList {"refresh2"} << load(a)
                                           << "Page A" << QStringList {"/a.html=2"};
    QTest::newRow("Refresh2, level 3 (completely)")
        << QStringList {a} << QStringList {"refresh2 3"} << load(a) << "Page A"
        << QStringList {"/a.html=2"};
    QTest::newRow("Refresh twice")
        << QStringList {a} << QStringList {"refresh", "await event " + shown(a), "refresh"}
        << load(a) + load(a) << "Page A" << QStringList {"/a.html=3"};
    // Unlike Back without a history, this is no error: the call does nothing and raises no event.
    QTest::newRow("Refresh with nothing loaded")
        << QStringList() << QStringList {"refresh"} << QStringList() << QString() << QStringList();
    QTest::newRow("Refresh2 with nothing loaded")
        << QStringList() << QStringList {"refresh2"} << QStringList() << QString() << QStringList();
    QTest::newRow("Refresh of an error page of ours")
        << QStringList {"http://"} << QStringList {"refresh"} << load("http://") << CannotShow
        << QStringList();
    QTest::newRow("Refresh of a 404 page")
        << QStringList {"{base}/missing.html"} << QStringList {"refresh"}
        << load("{base}/missing.html") << "Not found" << QStringList {"/missing.html=2"};
}

void tst_WebBrowser::rendererCrash_data()
{
    addColumns();
    const QString a = "{base}/a.html";
    QTest::newRow("crash as the first load")
        << QStringList() << QStringList {"go chrome://crash"} << load("chrome://crash")
        << StoppedWorking << QStringList();
    QTest::newRow("crash after a page")
        << QStringList {a} << QStringList {"go chrome://crash"} << load("chrome://crash")
        << StoppedWorking << QStringList();
    QTest::newRow("crash replacing a committed load")
        << QStringList {a}
        << QStringList {"go {base}/withheldimage.html", "await request /held.png",
               "await event " + committed("{base}/withheldimage.html"), "go chrome://crash"}
        << QStringList {Begin, committed("{base}/withheldimage.html"), End} + load("chrome://crash")
        << StoppedWorking << QStringList();
    QTest::newRow("renderer killed while nothing loads")
        << QStringList {a} << QStringList {"kill renderer"} << load(a) << StoppedWorking
        << QStringList {"/a.html=1"};
    QTest::newRow("renderer killed while a page loads")
        << QStringList {a}
        << QStringList {"go {base}/withheldimage.html", "await request /held.png",
               "await event " + committed("{base}/withheldimage.html"), "kill renderer"}
        << load("{base}/withheldimage.html") << StoppedWorking << QStringList();
    QTest::newRow("back after a crash") << QStringList {a, "chrome://crash"} << QStringList {"back"}
                                        << load(a) << "Page A" << QStringList {"/a.html=2"};
    // The engine reports the next navigation from inside the call that hands it over, while the
    // crash page stands for the dead one.
    QTest::newRow("another address after a crash")
        << QStringList {a, "chrome://crash"} << QStringList {"go {base}/b.html"}
        << load("{base}/b.html") << "Page B" << QStringList {"/b.html=1"};
    QTest::newRow("another address after the renderer was killed")
        << QStringList {a}
        << QStringList {"kill renderer", "await event " + shown(a), "go {base}/b.html"}
        << load(a) + load("{base}/b.html") << "Page B" << QStringList {"/a.html=1", "/b.html=1"};
    QTest::newRow("reload after the renderer was killed")
        << QStringList {a} << QStringList {"kill renderer", "await event " + shown(a), "refresh"}
        << load(a) + load(a) << "Page A" << QStringList {"/a.html=2"};
}

// ---- Checks beyond the events -----------------------------------------------------------------

void tst_WebBrowser::errorPageEscapesText()
{
    // Put into the page unescaped, the tag would become a real element and "&amp;" would be shown
    // as a plain "&". The checks below look for the absence of the element and for the text in its
    // typed form.
    const QString text = QStringLiteral("http://<b id=\"bold\">x</b>&amp;");
    navigateAndWait(text, text);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_browser->view()->title(), CannotShow);
    QCOMPARE(runJs("document.getElementById('bold') === null").toBool(), true);
    QVERIFY(runJs("document.body.innerText").toString().contains(text));
    finishWithMarker(load(text));
}

void tst_WebBrowser::mouseClickOnLink()
{
    const QString links = m_server.url("/links.html").toString();
    navigateAndWait(links, links);
    if (QTest::currentTestFailed())
        return;
    m_events.clear();
    QVERIFY(testsupport::click(m_browser->view(), "big"));
    const QString b = m_server.url("/b.html").toString() + "?mouse";
    QTRY_VERIFY2_WITH_TIMEOUT(
        m_events.contains(shown(b)), qPrintable(m_events.join(QStringLiteral(" | "))), Timeout);
    finishWithMarker(load(b));
}

void tst_WebBrowser::badRefreshLevel()
{
    const QString a = m_server.url("/a.html").toString();
    navigateAndWait(a, a);
    if (QTest::currentTestFailed())
        return;
    m_events.clear();
    // A level that is no number has to raise host::Error and leave the page alone: the empty list
    // given to the marker check proves that the refused call raised no events.
    QVariant level(QStringLiteral("sideways"));
    bool raised = false;
    try {
        call([&] { m_browser->Refresh2(level); });
    } catch (const host::Error &) {
        raised = true;
    }
    QVERIFY(raised);
    finishWithMarker(QStringList());
}

QUENZAR1_E2E_MAIN(tst_WebBrowser)

#include "tst_webbrowser.moc"
