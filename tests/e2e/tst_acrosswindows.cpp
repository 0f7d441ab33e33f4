// The page area across windows, as a user meets it: the program's main window with its page, a
// page window that page opened on the same renderer, questions open in one window while the user
// acts in another, and a user who does not wait. Keys and clicks go through the X server to
// whatever window openbox gives them; what is on top and active is read from the X server.
#include "app/project.h"
#include "host/browser/browser.h"
#include "host/browser/pagewindow.h"
#include "host/browser/qtbrowserdialogs.h"
#include "host/browser/qtwebbrowser.h"
#include "host/forms/forms.h"
#include "main_window/frmmain.h"
#include "tests/fakes/fakeservices.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <functional>
#include <memory>

using host::browser::PageWindow;
using host::browser::QtWebBrowser;
using testsupport::HttpServer;
namespace x11 = testsupport::x11;

namespace {

using testsupport::Timeout;
// The renderer watch's times, cut short (long enough that a renderer on two loaded cores is not
// taken for one that stopped); what the watch does is the same at the program's.
constexpr host::browser::RendererWatch::Times Quick {2000, 200};

// Each page says when its first frame is drawn (the engine drops input before that).
const char Painted[] = "<script>requestAnimationFrame(() => requestAnimationFrame(() => "
                       "window.painted = true));</script>";
const char Block[] = "display:block;width:400px;height:90px;background:#ccf;margin:8px";

// What a user does while a question of the page area is open. The question runs an event loop of
// its own inside the engine's call, which the test's waits run inside of too: the test acts from
// the event loop, one step after another, each once its moment has come. A step that never comes
// puts the questions away, so that the loop ends and the test fails where it stands.
class Steps : public QObject
{
public:
    using Ready = std::function<bool()>;
    using Act = std::function<void()>;

    Steps &then(const QString &what, Ready ready, Act act = {})
    {
        m_steps.push_back({what, std::move(ready), std::move(act)});
        return *this;
    }
    void start()
    {
        m_since.start();
        m_timer.setInterval(50);
        connect(&m_timer, &QTimer::timeout, this, &Steps::poll);
        m_timer.start();
    }
    bool done() const { return m_next >= m_steps.size(); }
    bool failed() const { return m_failed; }
    QString where() const
    {
        return done() ? QString() : QStringLiteral("waited for: ") + m_steps[m_next].what;
    }

private:
    struct Step
    {
        QString what;
        Ready ready;
        Act act;
    };
    void poll()
    {
        if (done() || m_failed)
            return m_timer.stop();
        const Step &step = m_steps[m_next];
        if (!step.ready()) {
            if (m_since.hasExpired(Timeout)) {
                m_failed = true;
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    if (auto *box = qobject_cast<QDialog *>(window))
                        box->reject();
                }
            }
            return;
        }
        ++m_next;
        m_since.restart();
        if (step.act)
            step.act();
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_failed = false;
    QElapsedTimer m_since;
    QTimer m_timer;
};

QByteArray page(const QString &title, const QString &body)
{
    return HttpServer::page(title, body + QString::fromLatin1(Painted));
}

HttpServer::Response pageResponse(const QString &title, const QString &body)
{
    HttpServer::Response response;
    response.body = page(title, body);
    return response;
}

} // namespace

class tst_AcrossWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void aPageWindowsDialogComesToTheFront();
    void oneQuestionPerRenderer();
    void aQuestionGoesWhenItsRendererAnswersAgain();
    void theCloseBoxWorksWhileAQuestionIsOpen();
    void aNavigationEndsTheDialogItsPageHasOpen_data();
    void aNavigationEndsTheDialogItsPageHasOpen();
    void theLeaveQuestionAboutTheLatestAddress_data();
    void theLeaveQuestionAboutTheLatestAddress();

private:
    // The program with the desktop's dialogs, or with scripted ones.
    void start(bool desktopDialogs);
    QVariant js(QWebEnginePage *page, const QString &script);
    bool painted(QWebEnginePage *page);
    QPoint centreOf(QtWebBrowser *browser, const QString &id);
    // A point of the main page's #area that no page window covers: where a user clicks to go on
    // in the main window.
    QPoint mainPageBesidePageWindows();
    QtWebBrowser *mainArea() const;
    // Clicks #open in the main page and returns the page window it opens, once it has drawn.
    PageWindow *openPageWindow(const QString &path);
    // The Yes/No or page dialog of the desktop's dialogs now on the screen, or null.
    static QDialog *shownBox();
    QStringList notAnswering() const
    {
        return m_scripted.asked.filter(QStringLiteral("yesno Page not answering|"));
    }
    bool rendererAnswers(QWebEnginePage *page) { return js(page, "1").isValid(); }

    HttpServer m_server;
    fakes::FakeServices m_services;
    testsupport::ScriptedDialogs m_scripted;
    host::browser::QtBrowserDialogs m_desktop;
    std::unique_ptr<host::browser::Browser> m_browser;
    std::unique_ptr<host::Runtime> m_runtime;
    QPointer<frmMain> m_main;
};

void tst_AcrossWindows::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == "xcb" && x11::windowManagerRunning(),
        "runs on an X display with a window manager (support/desktop.sh)");
    QVERIFY(m_server.listen());
    const QString open
        = QStringLiteral("<button id=open style='%1' onclick=\"window.open('/' + "
                         "document.body.dataset.open, 'pw', 'width=500,height=400')\">open</button>"
                         "<div id=area onmousedown='window.clicks = (window.clicks || 0) + 1' "
                         "style='display:block;width:1800px;height:200px;"
                         "background:#cfc'>area</div>")
              .arg(Block);
    m_server.setHandler("/main.html", [open](const HttpServer::Request &request) {
        HttpServer::Response response;
        response.body = page("Main",
            open + "<button id=alert style='" + Block + "' onclick=\"alert('held')\">alert</button>"
                + "<button id=hang style='" + Block + "' onclick='for (;;) {}'>hang</button>"
                + "<script>document.body.dataset.open = '" + request.query + "';</script>");
        return response;
    });
    m_server.setResponse("/popup.html",
        pageResponse("Popup",
            QStringLiteral("<button id=hang style='%1' onclick='for (;;) {}'>hang</button>")
                .arg(Block)));
    m_server.setPage("/target.html", "Target", "<p>target</p>");
    m_server.setPage("/first.html", "First", "<p>first</p>");
    m_server.setPage("/home.html", "Home", "<p>home</p>");
    for (int i = 1; i <= 6; ++i)
        m_server.setPage(QStringLiteral("/t%1.html").arg(i), QStringLiteral("T%1").arg(i));
    m_server.setResponse("/edited.html",
        pageResponse("Edited",
            QStringLiteral("<button id=edit style='%1' onclick='window.edited = true'>edit</button>"
                           "<script>addEventListener('beforeunload', "
                           "e => { e.preventDefault(); e.returnValue = ''; });</script>")
                .arg(Block)));
}

void tst_AcrossWindows::start(bool desktopDialogs)
{
    host::browser::BrowserContext::Settings settings;
    settings.homePage = m_server.url("/home.html");
    settings.searchPage = m_server.url("/home.html");
    settings.rendererWatch = Quick;
    m_scripted = testsupport::ScriptedDialogs();
    m_services.ends = 0;
    m_browser = std::make_unique<host::browser::Browser>(settings,
        desktopDialogs ? static_cast<host::browser::BrowserDialogs &>(m_desktop)
                       : static_cast<host::browser::BrowserDialogs &>(m_scripted));
    m_runtime = std::make_unique<host::Runtime>(m_services, *m_browser, projectIdentity());
    describeProject(*m_runtime);
    m_main = m_runtime->Show<frmMain>();
    QVERIFY(QTest::qWaitForWindowActive(m_main, Timeout));
    QTRY_VERIFY_WITH_TIMEOUT(m_main->isMaximized(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_main->geometry(), x11::clientGeometry(m_main->winId()), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(mainArea()->findChild<QWebEngineView *>(), Timeout);
}

void tst_AcrossWindows::cleanup()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QDialog *>(window); box && box->isVisible())
            box->reject();
    }
    m_runtime.reset();
    m_browser.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
}

QtWebBrowser *tst_AcrossWindows::mainArea() const
{
    return qobject_cast<QtWebBrowser *>(m_main->WebBrowser1);
}

QVariant tst_AcrossWindows::js(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, 5000))
        return QVariant();
    return result;
}

bool tst_AcrossWindows::painted(QWebEnginePage *page)
{
    return QTest::qWaitFor([&] { return js(page, "window.painted === true").toBool(); }, Timeout);
}

QPoint tst_AcrossWindows::centreOf(QtWebBrowser *browser, const QString &id)
{
    const QVariantList box = js(browser->view()->page(),
        QStringLiteral("(r => [r.left + r.width / 2, r.top + r.height / 2])("
                       "document.getElementById('%1').getBoundingClientRect())")
            .arg(id))
                                 .toList();
    if (box.size() != 2)
        return {};
    return browser->view()->mapToGlobal(QPoint(box[0].toInt(), box[1].toInt()));
}

QPoint tst_AcrossWindows::mainPageBesidePageWindows()
{
    const QVariantList box = js(mainArea()->view()->page(),
        "(r => [r.left, r.top, r.width, r.height])("
        "document.getElementById('area').getBoundingClientRect())")
                                 .toList();
    if (box.size() != 4)
        return {};
    const QRect area(mainArea()->view()->mapToGlobal(QPoint(box[0].toInt(), box[1].toInt())),
        QSize(box[2].toInt(), box[3].toInt()));
    const QRect visible = area & m_main->geometry();
    for (int x = visible.left() + 20; x < visible.right(); x += 40) {
        const QPoint at(x, visible.center().y());
        bool covered = false;
        for (PageWindow *window : m_browser->pageWindows().windows())
            covered = covered || x11::frameGeometry(window->winId()).contains(at);
        if (!covered)
            return at;
    }
    return {};
}

PageWindow *tst_AcrossWindows::openPageWindow(const QString &path)
{
    QWebEnginePage *main = mainArea()->view()->page();
    mainArea()->Navigate(m_server.url("/main.html?" + path).toString());
    if (!QTest::qWaitFor([&] { return main->title() == "Main"; }, Timeout) || !painted(main)) {
        qWarning("the main page did not load (title %s)", qPrintable(main->title()));
        return nullptr;
    }
    x11::click(centreOf(mainArea(), "open"));
    if (!QTest::qWaitFor([&] { return !m_browser->pageWindows().windows().isEmpty(); }, Timeout)) {
        qWarning("no page window opened");
        return nullptr;
    }
    PageWindow *window = m_browser->pageWindows().windows().first();
    QWebEnginePage *popup = window->browser()->view()->page();
    // Shown at the event loop's next turn after the page asked for it.
    if (!QTest::qWaitFor([window] { return window->isVisible(); }, Timeout)
        || !QTest::qWaitForWindowExposed(window, Timeout)
        || !QTest::qWaitFor([&] { return popup->title() == "Popup"; }, Timeout)
        || !painted(popup)) {
        qWarning("the page window did not load (title %s)", qPrintable(popup->title()));
        return nullptr;
    }
    return window;
}

QDialog *tst_AcrossWindows::shownBox()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QDialog *>(window); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// The page window's alert comes while the user works in the main window, which covers it: the
// page window comes to the front with its dialog, which has the keyboard.
void tst_AcrossWindows::aPageWindowsDialogComesToTheFront()
{
    start(true);
    QPointer<PageWindow> window = openPageWindow("popup.html");
    QVERIFY(window);
    // Where the user clicks in the main page, read while its renderer still answers scripts.
    const QPoint area = mainPageBesidePageWindows();
    x11::click(area);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_main->winId(), Timeout);
    QVERIFY(x11::stacking().indexOf(m_main->winId()) > x11::stacking().indexOf(window->winId()));

    QPointer<QDialog> box;
    QList<WId> order;
    QElapsedTimer clicking;
    bool asked = false; // whether the page was taken for one that stopped answering
    Steps steps;
    steps.then("the alert", [&] { return (box = shownBox()); })
        .then(
            "the alert with the keyboard", [&] { return x11::activeWindow() == box->winId(); },
            [&] {
                order = x11::stacking();
                // The user goes on in the main page meanwhile, as long as the renderer watch
                // would take to ask twice over: the alert holds the renderer both pages share.
                clicking.start();
                x11::click(area);
            })
        .then(
            "the user's clicks in the main page, the alert back in front each time",
            [&] {
                for (QWidget *each : QApplication::topLevelWidgets())
                    asked = asked || (qobject_cast<QMessageBox *>(each) && each->isVisible());
                if (x11::activeWindow() != box->winId())
                    return false;
                if (clicking.hasExpired(2 * Quick.unansweredMs + Quick.probeMs))
                    return true;
                x11::click(area);
                return false;
            },
            // Answered by the keyboard as it stands.
            [&] { x11::key("Return"); })
        .then("the alert answered", [&] { return !box || !box->isVisible(); });
    steps.start();
    window->browser()->view()->page()->runJavaScript("setTimeout(() => alert('late'), 0)");
    QTRY_VERIFY2_WITH_TIMEOUT(
        steps.done() || steps.failed(), qPrintable(steps.where()), 2 * Timeout);
    QVERIFY2(steps.done(), qPrintable(steps.where()));
    QVERIFY2(order.indexOf(window->winId()) > order.indexOf(m_main->winId()),
        "the page window is behind the main window");
    QVERIFY2(!asked, "the main page was taken for one that stopped answering");
    // The renderer both pages share goes on.
    x11::click(area);
    QVERIFY(rendererAnswers(mainArea()->view()->page()));
    QVERIFY(!shownBox());
}

// A page window's page hangs the renderer it shares with the main page; the user goes on in the
// main page. One question, and after Yes both windows show the crash page, with nothing left to
// answer.
void tst_AcrossWindows::oneQuestionPerRenderer()
{
    start(false);
    QPointer<PageWindow> window = openPageWindow("popup.html");
    QVERIFY(window);
    QWebEnginePage *popup = window->browser()->view()->page();
    QWebEnginePage *main = mainArea()->view()->page();
    // The user takes a while to answer, and goes on meanwhile in the other window.
    const QPoint area = mainPageBesidePageWindows();
    m_scripted.whileYesNoOpen = [&](const QString &, const QString &) {
        for (int i = 0; i < 3; ++i) {
            x11::click(area);
            QTest::qWait(Quick.unansweredMs);
        }
    };
    m_scripted.yesNoAnswers = {true, true};
    x11::click(centreOf(window->browser(), "hang"));
    x11::click(mainPageBesidePageWindows());
    QTRY_VERIFY_WITH_TIMEOUT(!notAnswering().isEmpty(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(main->title(), QString("This page stopped working"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(popup->title(), QString("This page stopped working"), Timeout);
    // The user goes on in both windows; the renderers that took over answer.
    for (int i = 0; i < 4; ++i) {
        x11::click(mainPageBesidePageWindows());
        QTest::qWait(Quick.unansweredMs);
    }
    QCOMPARE(notAnswering().size(), 1);
    QVERIFY(rendererAnswers(main));
    QVERIFY(rendererAnswers(popup));
}

// The renderer stops (SIGSTOP) while the user acts on its page, then goes on (SIGCONT) while the
// question is open: the question goes by itself and nothing is killed.
void tst_AcrossWindows::aQuestionGoesWhenItsRendererAnswersAgain()
{
    start(false);
    QWebEnginePage *main = mainArea()->view()->page();
    mainArea()->Navigate(m_server.url("/main.html").toString());
    QTRY_COMPARE_WITH_TIMEOUT(main->title(), QString("Main"), Timeout);
    QVERIFY(painted(main));
    const qint64 pid = main->renderProcessPid();
    QVERIFY(pid > 0);
    bool withdrawn = false;
    m_scripted.whileYesNoOpen = [&](const QString &, const QString &) {
        ::kill(pid_t(pid), SIGCONT);
        withdrawn = QTest::qWaitFor([&] { return !m_scripted.yesNoOpen(); }, Timeout);
    };
    m_scripted.yesNoAnswers = {true}; // a Yes that must not come
    QVERIFY(::kill(pid_t(pid), SIGSTOP) == 0);
    x11::click(mainPageBesidePageWindows());
    QTRY_VERIFY_WITH_TIMEOUT(!notAnswering().isEmpty(), Timeout);
    ::kill(pid_t(pid), SIGCONT);
    QVERIFY(withdrawn);
    QVERIFY(m_scripted.asked.contains("withdrawn Page not answering"));
    QCOMPARE(main->renderProcessPid(), pid);
    QVERIFY(rendererAnswers(main));
    QCOMPARE(main->title(), QString("Main"));
}

// A hung page's question is open over the main window; the user closes the main window through
// the close box openbox draws, which ends the program.
void tst_AcrossWindows::theCloseBoxWorksWhileAQuestionIsOpen()
{
    start(true);
    QWebEnginePage *main = mainArea()->view()->page();
    mainArea()->Navigate(m_server.url("/main.html").toString());
    QTRY_COMPARE_WITH_TIMEOUT(main->title(), QString("Main"), Timeout);
    QVERIFY(painted(main));
    Steps steps;
    steps
        .then(
            "the question", [] { return qobject_cast<QMessageBox *>(shownBox()) != nullptr; },
            [this] { x11::clickCloseBox(m_main->winId()); })
        .then("the program's end", [this] { return m_services.ends > 0; });
    steps.start();
    x11::click(centreOf(mainArea(), "hang"));
    QTRY_VERIFY2_WITH_TIMEOUT(
        steps.done() || steps.failed(), qPrintable(steps.where()), 2 * Timeout);
    QVERIFY2(steps.done(), qPrintable(steps.where()));
    // Once: the question went with the window it stood over.
    QCOMPARE(m_services.ends, 1);
}

void tst_AcrossWindows::aNavigationEndsTheDialogItsPageHasOpen_data()
{
    QTest::addColumn<QString>("how"); // what the user does while the page's alert is open
    QTest::addColumn<QString>("title"); // the page shown after it
    QTest::newRow("GO!") << "go"
                         << "Target";
    QTest::newRow("Back") << "keyBack"
                          << "First";
    QTest::newRow("Home") << "keyHome"
                          << "Home";
    QTest::newRow("Reload") << "keyReload"
                            << "Main";
}

// The main page's alert is open; the user does not answer it but goes elsewhere at once, as in a
// browser's tab: the alert ends as cancelled and the page area goes there.
void tst_AcrossWindows::aNavigationEndsTheDialogItsPageHasOpen()
{
    QFETCH(QString, how);
    QFETCH(QString, title);
    start(true);
    QWebEnginePage *main = mainArea()->view()->page();
    mainArea()->Navigate(m_server.url("/first.html").toString());
    QTRY_COMPARE_WITH_TIMEOUT(main->title(), QString("First"), Timeout);
    mainArea()->Navigate(m_server.url("/main.html").toString());
    QTRY_COMPARE_WITH_TIMEOUT(main->title(), QString("Main"), Timeout);
    QVERIFY(painted(main));
    m_server.resetCounts();
    QPointer<QDialog> box;
    Steps steps;
    steps
        .then(
            "the alert with the keyboard",
            [&] { return (box = shownBox()) && x11::activeWindow() == box->winId(); },
            [&] {
                if (how == "go") {
                    x11::click(m_main->Text1->mapToGlobal(m_main->Text1->rect().center()));
                    x11::key("ctrl+a");
                    x11::type(m_server.url("/target.html").toString());
                    x11::click(m_main->Command1->mapToGlobal(m_main->Command1->rect().center()));
                } else {
                    QWidget *button = m_main->Toolbar1->buttonWidget(how);
                    x11::click(button->mapToGlobal(button->rect().center()));
                }
            })
        .then("the alert gone", [&] { return !box || !box->isVisible(); });
    steps.start();
    x11::click(centreOf(mainArea(), "alert"));
    QTRY_VERIFY2_WITH_TIMEOUT(
        steps.done() || steps.failed(), qPrintable(steps.where()), 2 * Timeout);
    QVERIFY2(steps.done(), qPrintable(steps.where()));
    QTRY_COMPARE_WITH_TIMEOUT(main->title(), title, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_main->StatusBar2->SimpleText(), QString("Document Complete"), Timeout);
    if (how == "keyReload")
        QCOMPARE(m_server.requestCount("/main.html"), 1);
}

void tst_AcrossWindows::theLeaveQuestionAboutTheLatestAddress_data()
{
    QTest::addColumn<bool>("leave");
    QTest::newRow("Leave") << true;
    QTest::newRow("Stay") << false;
}

// The page asks whether to leave it; meanwhile the user clicks GO! again and again with other
// addresses. Leave goes to the last of them only; Stay keeps the page, and the status line ends
// as for any load that ended without a page.
void tst_AcrossWindows::theLeaveQuestionAboutTheLatestAddress()
{
    QFETCH(bool, leave);
    start(true);
    QWebEnginePage *main = mainArea()->view()->page();
    mainArea()->Navigate(m_server.url("/edited.html").toString());
    QTRY_COMPARE_WITH_TIMEOUT(main->title(), QString("Edited"), Timeout);
    QVERIFY(painted(main));
    // A page may ask only once the user has acted on it.
    x11::click(centreOf(mainArea(), "edit"));
    QTRY_VERIFY_WITH_TIMEOUT(js(main, "window.edited === true").toBool(), Timeout);
    m_server.resetCounts();
    const auto go = [this](int i) {
        x11::click(m_main->Text1->mapToGlobal(m_main->Text1->rect().center()));
        x11::key("ctrl+a");
        x11::type(m_server.url(QStringLiteral("/t%1.html").arg(i)).toString());
        x11::click(m_main->Command1->mapToGlobal(m_main->Command1->rect().center()));
    };
    QPointer<QDialog> question;
    Steps steps;
    steps
        .then(
            "the leave question", [&] { return (question = shownBox()); },
            [&] {
                for (int i = 2; i <= 6; ++i)
                    go(i);
            })
        .then(
            "the addresses typed, the question still open",
            [&] {
                return m_main->Text1->text().endsWith("/t6.html") && question
                    && question->isVisible();
            },
            [&] {
                // The user goes back to the question and answers it with the mouse.
                for (QPushButton *button : question->findChildren<QPushButton *>()) {
                    if (button->text() == (leave ? "Leave" : "Stay"))
                        x11::click(button->mapToGlobal(button->rect().center()));
                }
            })
        .then("the question answered", [&] { return !question || !question->isVisible(); });
    steps.start();
    go(1);
    QTRY_VERIFY2_WITH_TIMEOUT(
        steps.done() || steps.failed(), qPrintable(steps.where()), 2 * Timeout);
    QVERIFY2(steps.done(), qPrintable(steps.where()));
    if (leave) {
        QTRY_COMPARE_WITH_TIMEOUT(main->title(), QString("T6"), Timeout);
        for (int i = 1; i <= 5; ++i)
            QCOMPARE(m_server.requestCount(QStringLiteral("/t%1.html").arg(i)), 0);
    } else {
        QCOMPARE(main->title(), QString("Edited"));
        QCOMPARE(m_server.totalRequestCount(), 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(
        m_main->StatusBar2->SimpleText(), QString("Document Complete"), Timeout);
    QVERIFY(!shownBox());
}

QUENZAR1_E2E_MAIN(tst_AcrossWindows)
#include "tst_acrosswindows.moc"
