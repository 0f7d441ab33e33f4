// The windows of the page area's own on a desktop with a window manager (openbox, see
// support/desktop.sh), used with real input and read as the X server and the window manager hold
// them: the page windows that pages open and where they stand, and the fullscreen window a page
// goes into, left by Esc, closed as any window, or gone with its page window. A slide deck's
// fullscreen runs in a Wayland session (support/wayland.sh) as well.
#include "host/browser/browser.h"
#include "host/browser/pagewindow.h"
#include "host/browser/qtwebbrowser.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/seat.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QColor>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>
#include <unistd.h>

using host::browser::PageWindow;
using host::browser::PageWindows;
using host::browser::QtWebBrowser;
using testsupport::HttpServer;
namespace seat = testsupport::seat;
namespace x11 = testsupport::x11;
using testsupport::Timeout;

namespace {

// A page's elements in the colour drawn() looks for (#it a big target), and its script.
QString pageBody(const QString &elements, const QString &script = QString())
{
    return QStringLiteral("<style>body{margin:0} #it,#alert,#link{display:block;width:300px;"
                          "height:100px;background:#ccf;margin-bottom:8px}</style>%1"
                          "<script>%2</script>")
        .arg(elements, script);
}

// As QTRY_VERIFY waits, for the helpers that answer rather than fail.
bool waitFor(const std::function<bool()> &done, int timeout = Timeout)
{
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

QVariant js(QtWebBrowser *browser, const QString &script)
{
    QVariant result;
    bool done = false;
    browser->view()->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    waitFor([&] { return done; });
    return result;
}

// The widget the engine draws the page in and takes input with.
QWidget *input(QtWebBrowser *browser)
{
    return browser->view()->focusProxy();
}

// Where the element with that id stands in the page; null when there is none.
QRect boxOf(QtWebBrowser *browser, const QString &id)
{
    const QVariantList box = js(browser,
        QStringLiteral("(function () { const r = document.getElementById('%1')"
                       ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")
            .arg(id))
                                 .toList();
    if (box.size() != 4)
        return {};
    return QRect(box[0].toInt(), box[1].toInt(), box[2].toInt(), box[3].toInt());
}

// Whether the element is on the screen in its colour (near its corner, away from its text): the
// engine drops the input it gets before the page's first frame is there.
bool drawn(QtWebBrowser *browser, const QString &id)
{
    const QPoint at = boxOf(browser, id).topLeft() + QPoint(4, 4);
    return waitFor([&] {
        const QImage picture = input(browser)->grab().toImage();
        const qreal ratio = picture.devicePixelRatio();
        return picture.pixelColor(QPoint(int(at.x() * ratio), int(at.y() * ratio)))
            == QColor(0xcc, 0xcc, 0xff);
    });
}

// The close box of openbox's stock theme: the last button at the right end of the title bar.
QPoint closeBox(WId window)
{
    const QRect frame = x11::frameGeometry(window);
    const QList<quint32> extents = x11::cardinals(window, "_NET_FRAME_EXTENTS");
    const int title = extents.size() == 4 ? int(extents[2]) : 20;
    return QPoint(frame.right() - title / 2 - 1, frame.top() + title / 2);
}

// The processor time the process has used, user and system, in clock ticks; -1 if it is gone.
qint64 processorTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // After the command's closing parenthesis: the state, then utime and stime 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

// The process's resident memory in kilobytes; -1 if it is gone.
qint64 residentKilobytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// How many pixels of the picture have that colour.
int pixelsOf(const QImage &picture, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            count += (line[x] & 0xffffff) == (colour & 0xffffff);
    }
    return count;
}

} // namespace

class tst_PageWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void closedInOrAfterFullscreen_data();
    void closedInOrAfterFullscreen();
    void fullscreenWindowClosedAsAnyWindow();
    void slideDeckFillsTheScreen();

    void ctrlWClosesItsPageWindow_data();
    void ctrlWClosesItsPageWindow();

    void chainIsPlacedByTheWindowManager();
    void requestedGeometry_data();
    void requestedGeometry();

private:
    // A click on the element of the page, as a person gives it, once the page is on the screen.
    void click(QtWebBrowser *browser, const QString &id);
    // The page window that a click on #it of the page opens, once it is active and drawn.
    PageWindow *openFromClick(QtWebBrowser *from, const QString &title);
    // F, pressed in the page window: its page fills the screen.
    void fillTheScreen(PageWindow *window);

    HttpServer m_server;
    std::unique_ptr<testsupport::PageArea> m_area;
};

void tst_PageWindows::initTestCase()
{
    QVERIFY2(seat::desktopRunning(),
        "runs on an X display with a window manager (support/desktop.sh), or in a Wayland "
        "session with a seat (support/wayland.sh)");
    QVERIFY(m_server.listen());
    m_server.setPage("/target.html", "Target", "<p>the link's page</p>");
    m_server.setPage("/opener.html", "Opener",
        pageBody("<button id=it onclick=\"opened = window.open('/keys.html')\">open</button>"
                 "<button id=alert onclick=\"alert('still here')\">alert</button>"
                 "<a id=link href='/target.html'>link</a>"));
    // F fills the screen with the page, C closes its window; the title follows.
    m_server.setPage("/keys.html", "Keys",
        pageBody("<div id=it>F fills the screen</div>",
            "document.addEventListener('keydown', e => {"
            "  if (e.key == 'f') document.documentElement.requestFullscreen()"
            "    .then(() => document.title = 'full');"
            "  if (e.key == 'c') window.close(); });"
            "document.addEventListener('fullscreenchange', () => {"
            "  if (!document.fullscreenElement) document.title = 'back'; });"));
    m_server.setHandler("/chain.html", [](const HttpServer::Request &request) {
        HttpServer::Response response;
        response.body = HttpServer::page(QStringLiteral("Chain %1").arg(request.query),
            pageBody(QStringLiteral("<button id=it onclick=\"window.open('/chain.html?%1')\">"
                                    "next</button>")
                         .arg(request.query.toInt() + 1)));
        return response;
    });
    // Opens its window with the features of its query.
    m_server.setHandler("/asks.html", [](const HttpServer::Request &request) {
        HttpServer::Response response;
        response.body = HttpServer::page(QStringLiteral("Asks"),
            pageBody(
                QStringLiteral("<button id=it onclick=\"window.open('/target.html', '', '%1')\">"
                               "open</button>")
                    .arg(request.query)));
        return response;
    });
    // A presenter's page, which opens its slide deck in a window of 800 x 600.
    m_server.setPage("/presenter.html", "Presenter",
        pageBody("<button id=it onclick=\"window.open('/deck.html', 'deck', "
                 "'width=800,height=600')\">slides</button>"
                 "<a id=link href='/target.html'>link</a>"));
    QFile deck(QStringLiteral(":/pages/deck.html"));
    QVERIFY(deck.open(QIODevice::ReadOnly));
    HttpServer::Response response;
    response.body = deck.readAll();
    m_server.setResponse("/deck.html", response);
}

void tst_PageWindows::init()
{
    m_area = std::make_unique<testsupport::PageArea>(host::browser::BrowserContext::Settings {
        m_server.url("/target.html"), m_server.url("/target.html"), {}});
    QVERIFY(m_area->ready());
    m_server.resetCounts();
}

void tst_PageWindows::cleanup()
{
    m_area.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
}

void tst_PageWindows::click(QtWebBrowser *browser, const QString &id)
{
    QVERIFY(drawn(browser, id));
    if (seat::onWayland())
        return seat::click(input(browser), boxOf(browser, id).center());
    const QPoint at = input(browser)->mapToGlobal(boxOf(browser, id).center());
    // xdotool waits for the pointer to move there, for good when it is there already.
    if (QCursor::pos() == at)
        QCursor::setPos(at + QPoint(0, 1));
    x11::click(at);
}

PageWindow *tst_PageWindows::openFromClick(QtWebBrowser *from, const QString &title)
{
    QSignalSpy opened(&m_area->host.pageWindows(), &PageWindows::pageWindowOpened);
    click(from, "it");
    if (QTest::currentTestFailed() || (!opened.wait(Timeout) && opened.isEmpty()))
        return nullptr;
    auto *window = opened.constFirst().constFirst().value<PageWindow *>();
    const bool ready = waitFor([&] { return window->windowTitle() == title; })
        && waitFor([&] { return seat::activeWindow() == window->windowHandle(); }, Timeout)
        && drawn(window->browser(), "it");
    return ready ? window : nullptr;
}

void tst_PageWindows::fillTheScreen(PageWindow *window)
{
    seat::key(QStringLiteral("f"));
    QTRY_COMPARE_WITH_TIMEOUT(window->browser()->view()->title(), QString("full"), Timeout);
    QWidget *full = window->browser()->view()->window();
    QVERIFY(full != window);
    QTRY_VERIFY_WITH_TIMEOUT(full->isFullScreen(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), full->windowHandle(), Timeout);
}

// ---- Fullscreen in a page window --------------------------------------------------------------

void tst_PageWindows::closedInOrAfterFullscreen_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc, then its close box") << "esc";
    QTest::newRow("Esc, then its close box at once") << "esc at once";
    QTest::newRow("while full: its page closes it") << "page";
    QTest::newRow("while full: its opener closes it") << "opener";
}

// A page window closed while its page fills the screen, or just after, leaves the page that
// opened it, which shares its renderer, working, and the renderer idle.
void tst_PageWindows::closedInOrAfterFullscreen()
{
    QFETCH(QString, how);
    QtWebBrowser *main = m_area->browser;
    QVERIFY(m_area->load(m_server.url("/opener.html"), "Opener"));
    QPointer<PageWindow> window = openFromClick(main, "Keys");
    QVERIFY(window);
    const qint64 renderer = main->view()->page()->renderProcessPid();
    QCOMPARE(window->browser()->view()->page()->renderProcessPid(), renderer);
    fillTheScreen(window);
    if (QTest::currentTestFailed())
        return;

    if (how.startsWith("esc")) {
        x11::key(QStringLiteral("Escape"));
        QTRY_COMPARE_WITH_TIMEOUT(window->browser()->view()->window(), window.data(), Timeout);
        if (how == "esc") {
            QTRY_COMPARE_WITH_TIMEOUT(window->browser()->view()->title(), QString("back"), Timeout);
            QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), window->winId(), Timeout);
        }
        x11::click(closeBox(window->winId()));
    } else if (how == "page") {
        x11::key(QStringLiteral("c"));
    } else {
        main->view()->page()->runJavaScript(QStringLiteral("opened.close()"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::topLevelWidgets().size(), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_area->window->winId(), Timeout);

    // Over a second the renderer works a small part of it; a renderer that spins uses it all.
    // The second is what is measured, not a wait for something to happen.
    const qint64 before = processorTicks(renderer);
    QElapsedTimer second;
    second.start();
    QTest::qWait(1000);
    const qint64 used = processorTicks(renderer) - before;
    const qint64 ticks = sysconf(_SC_CLK_TCK) * second.elapsed() / 1000;
    QVERIFY2(before >= 0 && used < ticks / 4,
        qPrintable(QStringLiteral("the renderer used %1 of %2 ticks").arg(used).arg(ticks)));

    // An alert comes, Reload reaches the server, a click on a link goes there.
    testsupport::ScriptedDialogs &dialogs = m_area->dialogs;
    dialogs.asked.clear();
    click(main, "alert");
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.asked.size(), 1, Timeout);
    QVERIFY2(dialogs.asked.first().endsWith("|still here|"), qPrintable(dialogs.asked.first()));
    m_server.resetCounts();
    main->Refresh();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("/opener.html"), 1, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!main->view()->page()->isLoading(), Timeout);
    click(main, "link");
    QTRY_COMPARE_WITH_TIMEOUT(m_area->title(), QString("Target"), Timeout);
    QCOMPARE(m_server.requestCount("/target.html"), 1);
}

// The fullscreen window closed as any window (Alt+F4) ends the page's fullscreen as Esc does:
// the page is back in its window, drawn, and can fill the screen again.
void tst_PageWindows::fullscreenWindowClosedAsAnyWindow()
{
    QVERIFY(m_area->load(m_server.url("/opener.html"), "Opener"));
    QPointer<PageWindow> window = openFromClick(m_area->browser, "Keys");
    QVERIFY(window);
    fillTheScreen(window);
    if (QTest::currentTestFailed())
        return;
    x11::key(QStringLiteral("alt+F4"));
    QtWebBrowser *browser = window->browser();
    QTRY_COMPARE_WITH_TIMEOUT(browser->view()->window(), window.data(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(browser->view()->title(), QString("back"), Timeout);
    QCOMPARE(js(browser, "document.fullscreenElement === null").toBool(), true);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::topLevelWidgets().size(), 2, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), window->winId(), Timeout);
    QVERIFY(drawn(browser, "it"));
    fillTheScreen(window);
}

// A slide deck (pages/deck.html) in a window its presenter page opened, which stands over the
// presenter's window and shares its renderer: F fills the screen with the slides, Esc gives them
// back to the page window, and once that is closed the presenter's page still does what it does
// and the renderer is idle. The deck lays itself out to every viewport it is given, and at one
// of a pixel it does not settle, as reveal.js's scroll view does not.
void tst_PageWindows::slideDeckFillsTheScreen()
{
    QtWebBrowser *main = m_area->browser;
    // The compositor's scene graph names windows by their title, which a click on Wayland goes by.
    m_area->window->setWindowTitle(QStringLiteral("Presenter"));
    QVERIFY(m_area->load(m_server.url("/presenter.html"), "Presenter"));
    QPointer<PageWindow> window = openFromClick(main, "Deck");
    QVERIFY(window);
    QtWebBrowser *browser = window->browser();
    const qint64 renderer = main->view()->page()->renderProcessPid();
    QCOMPARE(browser->view()->page()->renderProcessPid(), renderer);
    const QString inWindow = js(browser, "innerWidth + 'x' + innerHeight").toString();
    fillTheScreen(window);
    if (QTest::currentTestFailed())
        return;

    // The slides on the screen as it shows them: the slide a quarter of it, in the middle, on
    // the deck's background.
    QWidget *full = browser->view()->window();
    // On Wayland the scene graph finds a window by its title, and this one has none: it fills
    // the compositor's output.
    const QRect screen
        = seat::onWayland() ? full->screen()->geometry() : seat::contentOnScreen(full);
    QVERIFY(!screen.isEmpty());
    constexpr QRgb Slide = 0xccccff, Background = 0x222233;
    const int area = screen.width() * screen.height();
    int slide = 0, background = 0;
    const bool shown = waitFor(
        [&] {
            const QImage picture = seat::screenPicture(screen);
            slide = pixelsOf(picture, Slide);
            background = pixelsOf(picture, Background);
            return qAbs(slide - area / 4) < area / 50 && qAbs(background - area * 3 / 4) < area / 50
                && picture.pixel(screen.width() / 2, screen.height() / 2) == (Slide | 0xff000000);
        },
        Timeout);
    QVERIFY2(shown,
        qPrintable(QStringLiteral("of the screen's %1 pixels %2 show the slide, %3 the background")
                       .arg(area)
                       .arg(slide)
                       .arg(background)));
    // Laid out to the screen's size, and to none between: the page may hear that it fills the
    // screen while its viewport is still the window's.
    const QString filled = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
    QTRY_COMPARE_WITH_TIMEOUT(js(browser, "seen[seen.length - 1]").toString(), filled, Timeout);
    for (const QString &size : js(browser, "seen").toStringList())
        QVERIFY2(size == filled || size == inWindow, qPrintable(size));

    seat::key(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(browser->view()->window(), window.data(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(browser->view()->title(), QString("back"), Timeout);
    QVERIFY(drawn(browser, "it"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::topLevelWidgets().size(), 2, Timeout);
    seat::clickCloseBox(window);
    QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);

    // Over a second the renderer works a small part of it and its memory stays as it is; one
    // that spins uses it all, and a deck that does not settle grows tens of megabytes a second.
    // The second is what is measured, not a wait for something to happen.
    const qint64 before = processorTicks(renderer);
    const qint64 memory = residentKilobytes(renderer);
    QElapsedTimer second;
    second.start();
    QTest::qWait(1000);
    const qint64 used = processorTicks(renderer) - before;
    const qint64 ticks = sysconf(_SC_CLK_TCK) * second.elapsed() / 1000;
    QVERIFY2(before >= 0 && used < ticks / 4,
        qPrintable(QStringLiteral("the renderer used %1 of %2 ticks").arg(used).arg(ticks)));
    const qint64 grown = residentKilobytes(renderer) - memory;
    QVERIFY2(memory > 0 && grown < 8 * 1024,
        qPrintable(QStringLiteral("the renderer grew by %1 kB in a second").arg(grown)));

    // The presenter's link, clicked, goes where it leads.
    click(main, "link");
    QTRY_COMPARE_WITH_TIMEOUT(m_area->title(), QString("Target"), Timeout);
    QCOMPARE(m_server.requestCount("/target.html"), 1);
}

// ---- Keys of a page window --------------------------------------------------------------------

void tst_PageWindows::ctrlWClosesItsPageWindow_data()
{
    QTest::addColumn<bool>("inFindBar");
    QTest::newRow("in its page") << false;
    QTest::newRow("in its find bar") << true;
}

// Ctrl+W closes the page window it is pressed in, as a browser closes a tab; in the window that
// opened it, which is not a page window, it closes nothing.
void tst_PageWindows::ctrlWClosesItsPageWindow()
{
    QFETCH(bool, inFindBar);
    QVERIFY(m_area->load(m_server.url("/opener.html"), "Opener"));
    QPointer<PageWindow> window = openFromClick(m_area->browser, "Keys");
    QVERIFY(window);
    if (inFindBar) {
        x11::key(QStringLiteral("F3")); // not Ctrl+F, whose f fills the screen with this page
        QTRY_VERIFY_WITH_TIMEOUT(window->browser()->findBar()
                && window->browser()->findBar()->isAncestorOf(QApplication::focusWidget()),
            Timeout);
    }
    x11::key(QStringLiteral("ctrl+w"));
    QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_area->window->winId(), Timeout);

    // The key after it still works there, and the window with it.
    x11::key(QStringLiteral("ctrl+w"));
    x11::key(QStringLiteral("ctrl+f"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_area->browser->findBar() && m_area->browser->findBar()->isVisible(), Timeout);
    QVERIFY(m_area->window && m_area->window->isVisible());
}

// ---- Where page windows stand -----------------------------------------------------------------

// Twenty windows, each opened from a click in the one before, are placed by the window manager
// as any new window: none stands on the spot of the one that opened it.
void tst_PageWindows::chainIsPlacedByTheWindowManager()
{
    QVERIFY(m_area->load(m_server.url("/chain.html?0"), "Chain 0"));
    QtWebBrowser *from = m_area->browser;
    QList<QPoint> corners;
    for (int n = 1; n <= 20; ++n) {
        PageWindow *window = openFromClick(from, QStringLiteral("Chain %1").arg(n));
        QVERIFY2(window, qPrintable(QStringLiteral("window %1").arg(n)));
        corners << x11::frameGeometry(window->winId()).topLeft();
        from = window->browser();
    }
    for (int n = 1; n < corners.size(); ++n) {
        QVERIFY2(corners[n] != corners[n - 1],
            qPrintable(QStringLiteral("window %1 on window %2").arg(n + 1).arg(n)));
    }
}

void tst_PageWindows::requestedGeometry_data()
{
    QTest::addColumn<QString>("features");
    QTest::addColumn<QPoint>("corner"); // of the frame on the screen; null: the window manager's
    QTest::addColumn<QSize>("size"); // of the page
    QTest::newRow("place and size")
        << "left=300,top=200,width=500,height=400" << QPoint(300, 200) << QSize(500, 400);
    QTest::newRow("size") << "width=640,height=360" << QPoint() << QSize(640, 360);
}

// A page that opens a window with a place or a size gets them.
void tst_PageWindows::requestedGeometry()
{
    QFETCH(QString, features);
    QFETCH(QPoint, corner);
    QFETCH(QSize, size);
    QVERIFY(m_area->load(m_server.url("/asks.html?" + features), "Asks"));
    QSignalSpy opened(&m_area->host.pageWindows(), &PageWindows::pageWindowOpened);
    click(m_area->browser, "it");
    QVERIFY(opened.wait(Timeout) || !opened.isEmpty());
    auto *window = opened.constFirst().constFirst().value<PageWindow *>();
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Target"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), window->winId(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(QSize(js(window->browser(), "innerWidth").toInt(),
                                  js(window->browser(), "innerHeight").toInt()),
        size, Timeout);
    const QRect frame = x11::frameGeometry(window->winId());
    if (!corner.isNull())
        QCOMPARE(frame.topLeft(), corner);
    QVERIFY(window->screen()->availableGeometry().contains(frame));
}

QUENZAR1_E2E_MAIN(tst_PageWindows)
#include "tst_pagewindows.moc"
