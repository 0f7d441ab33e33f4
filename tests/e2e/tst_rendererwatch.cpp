// The renderer watch on the real engine: a page that stops answering is noticed while the user
// acts on it or a load waits, the user is asked whether to stop it, and Yes kills its renderer so
// that the page area's own page takes its place. The watch's times are cut to a few hundred
// milliseconds here; what it does is the same at the program's.
#include "host/browser/qtwebbrowser.h"
#include "host/browser/renderers.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/notificationserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <memory>

using host::browser::RendererWatch;
using testsupport::HttpServer;
using testsupport::PageArea;
namespace x11 = testsupport::x11;
using testsupport::Timeout;

namespace {

// A page whose element #it hangs the page when the user clicks it or presses a key on it.
const char BusyPage[] = "<button id=it onclick='for (;;) {}' onkeydown='for (;;) {}' "
                        "style='display:block;width:300px;height:120px;background:#ccf'>hang"
                        "</button><script>addEventListener('mouseup', () => window.clicked = true)"
                        "</script>";

} // namespace

class tst_RendererWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void aPageThatStopsAnsweringCanBeStopped_data();
    void aPageThatStopsAnsweringCanBeStopped();
    void noQuestionOverAnOpenBox_data();
    void noQuestionOverAnOpenBox();

private:
    static constexpr RendererWatch::Times Quick {500, 100};

    RendererWatch *watch() const
    {
        return m_area->host.renderers().watchOf(m_area->browser->view()->page());
    }
    // Once the watch has gone quiet after the page's load, so that only the user starts it.
    bool watchIdle() const
    {
        return QTest::qWaitFor([this] { return watch() && !watch()->isWatching(); }, Timeout);
    }
    QStringList notAnswering() const
    {
        return m_area->dialogs.asked.filter(QStringLiteral("yesno Page not answering|"));
    }
    // The user's time on a page: as long as the watch would take to ask three times over, with
    // keys pressed into it.
    void actFor(int ms);

    HttpServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<PageArea> m_area;
};

void tst_RendererWatch::initTestCase()
{
    QVERIFY(m_server.listen());
    QVERIFY(m_dir.isValid());
    m_server.setPage("/busy.html", "Busy", BusyPage);
    m_server.setPage("/calm.html", "Calm", "<p>calm</p><input id=box>");
    m_server.setHandler("/private.html", [](const HttpServer::Request &) {
        HttpServer::Response response;
        response.status = 401;
        response.headers.append(
            qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Staff\"")));
        response.body = HttpServer::page("Not signed in", "<p>401</p>");
        return response;
    });
    m_server.setPage("/ask.html", "Ask",
        "<button id=it style='display:block;width:300px;height:120px;background:#ccf' "
        "onclick=\"Notification.requestPermission()\">notify</button>");
    m_server.setPage("/alert.html", "Alert",
        "<button id=it style='display:block;width:300px;height:120px;background:#ccf' "
        "onclick=\"alert('one')\">alert</button>");
}

void tst_RendererWatch::init()
{
    host::browser::BrowserContext::Settings settings;
    settings.rendererWatch = Quick;
    m_area = std::make_unique<PageArea>(settings);
    QVERIFY(m_area->ready());
}

void tst_RendererWatch::cleanup()
{
    m_area.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
}

void tst_RendererWatch::actFor(int ms)
{
    QElapsedTimer acting;
    acting.start();
    while (!acting.hasExpired(ms)) {
        x11::key(QStringLiteral("Down"));
        QTest::qWait(Quick.probeMs);
    }
}

void tst_RendererWatch::aPageThatStopsAnsweringCanBeStopped_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a busy loop on a click") << "click";
    QTest::newRow("a busy loop on a key") << "key";
    QTest::newRow("chrome://hang") << "hang";
}

void tst_RendererWatch::aPageThatStopsAnsweringCanBeStopped()
{
    QFETCH(QString, how);
    QVERIFY(m_area->load(m_server.url("/busy.html"), "Busy"));
    QVERIFY(m_area->drawn("it"));
    QVERIFY(watchIdle());
    m_area->dialogs.yesNoAnswers = {false, true}; // wait once, then stop it
    // As the user does it: the input reaches the engine's own widget, not the view.
    const QPoint button = m_area->input()->mapToGlobal(m_area->centreOf("it"));
    if (how == "hang") {
        m_area->browser->Navigate("chrome://hang");
    } else if (how == "click") {
        x11::click(button);
    } else {
        x11::click(button + QPoint(0, 200)); // beside it: the window has the focus
        QTRY_VERIFY_WITH_TIMEOUT(m_area->input()->hasFocus(), Timeout);
        // The click reaches the page apart from scripts, and would take the focus from the
        // button again if it came after the script's focus().
        QTRY_VERIFY_WITH_TIMEOUT(m_area->js("window.clicked === true").toBool(), Timeout);
        QVERIFY(m_area->js("document.getElementById('it').focus(); 1").isValid());
        QCOMPARE(m_area->js("document.activeElement.id").toString(), QString("it"));
        x11::key(QStringLiteral("a"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(notAnswering().size() == 2, 4 * Quick.unansweredMs + Timeout);
    QCOMPARE(m_area->dialogs.asked, notAnswering());
    QTRY_COMPARE_WITH_TIMEOUT(m_area->title(), QString("This page stopped working"), Timeout);

    // The renderer that took over starts clean: nothing is asked on the page that says so, nor
    // on the next one, while the user goes on.
    actFor(3 * Quick.unansweredMs);
    QCOMPARE(notAnswering().size(), 2);
    QVERIFY(m_area->load(m_server.url("/calm.html"), "Calm"));
    actFor(3 * Quick.unansweredMs);
    QCOMPARE(notAnswering().size(), 2);
}

void tst_RendererWatch::noQuestionOverAnOpenBox_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("box"); // the start of the question's line in asked
    QTest::newRow("sign-in") << "/private.html"
                             << "credentials ";
    QTest::newRow("certificate") << "https"
                                 << "yesno Certificate error|";
    QTest::newRow("permission") << "/ask.html"
                                << "yesno http://127.0.0.1";
    QTest::newRow("page alert") << "/alert.html"
                                << "page Alert|";
}

void tst_RendererWatch::noQuestionOverAnOpenBox()
{
    QFETCH(QString, page);
    QFETCH(QString, box);
    // The box stays open while the watch would ask three times over; the engine does none of its
    // work meanwhile, the probes' answers with it.
    m_area->dialogs.whileOpen = [&](const QString &question) {
        if (question.startsWith(box))
            QTest::qWait(3 * Quick.unansweredMs);
    };
    // The page's notifications are asked for where the desktop has a service to show them.
    std::unique_ptr<testsupport::NotificationServer> notificationService;
    if (page == "/ask.html") {
        notificationService = std::make_unique<testsupport::NotificationServer>();
        QVERIFY(notificationService->registered());
    }
    HttpServer secure;
    if (page == "https") {
        QVERIFY(secure.listenTls(HttpServer::Certificate::SelfSigned, m_dir.path()));
        secure.setPage("/secure.html", "Secure", "<p>secure</p>");
        m_area->browser->Navigate(secure.url("/secure.html").toString());
    } else if (page == "/private.html") {
        m_area->browser->Navigate(m_server.url(page).toString());
    } else {
        QVERIFY(m_area->load(m_server.url(page), page == "/ask.html" ? "Ask" : "Alert"));
        QVERIFY(m_area->drawn("it"));
        x11::click(m_area->input()->mapToGlobal(m_area->centreOf("it")));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!m_area->dialogs.asked.filter(box).isEmpty(), Timeout);
    // Closed again: the engine and the page go on, and the watch with them.
    QVERIFY(m_area->js("1").isValid());
    actFor(2 * Quick.unansweredMs);
    QVERIFY2(notAnswering().isEmpty(), qPrintable(m_area->dialogs.asked.join(" / ")));
}

QUENZAR1_E2E_MAIN(tst_RendererWatch)
#include "tst_rendererwatch.moc"
