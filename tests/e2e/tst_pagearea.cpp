// The page area as a browser, on the real engine against pages of the loopback server: new
// windows, downloads, sign-in, page dialogs, permissions, fullscreen, keys, find, print, the
// context menu, a renderer that dies. Every question it asks is answered by
// the scripted dialogs; each case fails when its feature is taken out.
#include "host/browser/browser.h"
#include "host/browser/downloadwindow.h"
#include "host/browser/engine.h"
#include "host/browser/pagewindow.h"
#include "host/browser/qtbrowserdialogs.h"
#include "host/browser/qtwebbrowser.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/notificationserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/seat.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGeoPositionInfoSource>
#include <QMenu>
#include <QNetworkProxy>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <memory>
#include <sys/types.h>

using host::browser::Browser;
using host::browser::BrowserContext;
using host::browser::Downloads;
using host::browser::DownloadWindow;
using host::browser::PageWindow;
using host::browser::PageWindows;
using host::browser::QtWebBrowser;
using testsupport::HttpServer;
namespace seat = testsupport::seat;
namespace x11 = testsupport::x11;
using testsupport::Timeout;
// QtTest needs the type known to the meta-object system before certificate_data() can make a
// column of it and QFETCH can read it back. The macro has to stand at global scope, outside the
// anonymous namespace, and ahead of the first use.
Q_DECLARE_METATYPE(HttpServer::Certificate)

namespace {

// A page whose element #it is a big target to click, and whose script sets the title to report.
QString clickPage(const QString &element, const QString &script = QString())
{
    // Both texts go in through one arg() call, which fills %1 and %2 in a single pass, so a
    // percent sign inside the element is not taken for a placeholder. The element stands before
    // the script, so a script that runs while the page loads can already find it.
    return QStringLiteral("<style>#it{display:block;width:300px;height:120px;background:#ccf}"
                          "</style>%1<script>%2</script>")
        .arg(element, script);
}

} // namespace

// QtTest runs the private slots as cases: initTestCase() once, then init() and cleanup() around
// each data row. A slot ending in _data supplies the rows of the slot it is named after. The
// helpers stand outside the slots section, or QtTest would take them for cases too.
class tst_PageArea : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void newWindow_data();
    void newWindow();
    void popupWithoutAClickIsBlocked();
    void pageClosesTheWindowItOpened();
    void pageWindowsCloseBoxAsksThePage_data();
    void pageWindowsCloseBoxAsksThePage();

    void download_data();
    void download();
    void downloadCancelledLeavesNoFile();
    void downloadWindowStaysInFront();
    void downloadWindowCloses_data();
    void downloadWindowCloses();
    void downloadName_data();
    void downloadName();
    void openFolder_data();
    void openFolder();
    void desktopOpensFolders();
    void lastWindowClosedEndsTheProgram();
    void pdfShowsInTheViewer();

    void signIn_data();
    void signIn();
    void proxySignIn();

    void certificate_data();
    void certificate();

    void pageDialog_data();
    void pageDialog();
    void leavingAPageAsks_data();
    void leavingAPageAsks();
    void dialogsInABurstCanBeStopped();
    void stopEndsAnOpenDialog();
    void stoppedDialogsComeBackWithTheNextPage();
    void closingTheWindowEndsAnOpenDialog();

    void permission_data();
    void permission();
    void mouseLockAsks();
    void locationWithNoPositionSource();
    void clipboardWriteFromAClick();

    void fullscreen();
    void closedWhileFullscreen();
    void keys_data();
    void keys();
    void findBar();
    void printToPdf();
    void contextMenu();
    void reloadAfterACrashLoadsThePageAgain();

private:
    void load(const QString &path, const QString &title);
    void pageGoesFullscreen();
    QVariant js(const QString &script);
    QPoint centreOf(const QString &id);
    void click(const QString &id, Qt::MouseButton button = Qt::LeftButton,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // Asked of the area at each call and not kept, because the widget can change or be absent
    // while the view moves between windows; fullscreen() therefore tests it for null before asking
    // about the focus.
    QWidget *input() const { return m_area->input(); }
    QString title() const { return m_area->title(); }

    // The servers and the directory last for the whole run, while m_area is rebuilt for each row.
    // A response set by one case stays in place until another sets the same path, so cases that
    // need their own content set it again before loading.
    HttpServer m_server;
    HttpServer m_proxy;
    // Shared by the whole run, so a file saved by an earlier row is still there for the next one.
    // Cases that read back what they saved remove the target first.
    QTemporaryDir m_dir;
    // Owns what the raw pointers below refer to. They are valid from init() to cleanup() and are
    // not to be deleted through, except that closedWhileFullscreen() destroys the window on
    // purpose and clears the pointers itself.
    std::unique_ptr<testsupport::PageArea> m_area;
    // The area's parts, by the names the cases use.
    testsupport::ScriptedDialogs *m_dialogs = nullptr;
    Browser *m_host = nullptr;
    QWidget *m_window = nullptr;
    QtWebBrowser *m_browser = nullptr;
};

void tst_PageArea::initTestCase()
{
    // A proxy for every address but the loopback ones, which the engine reaches directly; it
    // asks who the user is. Set before the engine starts, which reads it once.
    QVERIFY(m_proxy.listen());
    // Plays a proxy that asks for a sign-in. A request without the right header gets 407 with the
    // realm "Gateway", the engine asks the dialogs for a name and password, and the repeated
    // request carries them as Basic credentials and gets the page. proxySignIn() relies on this
    // exchange.
    m_proxy.setHandler("/proxied.html", [](const HttpServer::Request &request) {
        HttpServer::Response response;
        // Header names are looked up in lower case, here and in signIn(), whatever spelling the
        // engine sent.
        if (request.headers.value("proxy-authorization")
            == "Basic " + QByteArray("bob:hidden").toBase64()) {
            response.body = HttpServer::page("Through the proxy", "<p>proxied</p>");
            return response;
        }
        response.status = 407;
        response.headers.append(
            qMakePair(QByteArray("Proxy-Authenticate"), QByteArray("Basic realm=\"Gateway\"")));
        response.body = HttpServer::page("Proxy says no", "<p>407</p>");
        return response;
    });
    // Comes after listen(), since the proxy's port is read here. The setting holds for the whole
    // program, so the other cases stay away from this proxy by using loopback addresses.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), m_proxy.port()));

    QVERIFY(m_server.listen());
    QVERIFY(m_dir.isValid());
    // The pages more than one case may use. Titles matter here: load() waits for them, and they
    // are how a case tells which page is showing.
    m_server.setPage("/target.html", "Target", "<p>the new window's page</p>");
    m_server.setPage("/blank.html", "Links",
        clickPage("<a id=it href='/target.html' target='_blank'>new window</a>"));
    m_server.setPage("/open.html", "Open",
        clickPage("<button id=it onclick=\"window.open('/target.html')\">open</button>"));
    m_server.setPage("/link.html", "Link", clickPage("<a id=it href='/target.html'>link</a>"));
    // The script runs while the page loads, with no click behind it. A blocked window.open returns
    // null, so the title becomes "blocked" without the test having to ask the page anything.
    m_server.setPage("/popup.html", "Popup",
        "<script>document.title = window.open('/target.html') ? 'opened' : 'blocked';</script>");
    m_server.setPage("/closer.html", "Closer",
        clickPage("<button id=it onclick=\"window.open('/closes.html')\">open</button>"));
    m_server.setPage("/closes.html", "Closes",
        "<button id=it onclick='window.close()'>close</button>"
        "<style>#it{display:block;width:300px;height:120px}</style>");
}

void tst_PageArea::init()
{
    // A fresh page area for each row, so windows, history, scripted answers and the log of
    // questions start empty and no row depends on the one before it.
    m_area = std::make_unique<testsupport::PageArea>(
        BrowserContext::Settings {m_server.url("/target.html"), m_server.url("/target.html"), {}});
    QVERIFY(m_area->ready());
    m_dialogs = &m_area->dialogs;
    m_host = &m_area->host;
    m_window = m_area->window;
    m_browser = m_area->browser;
    // Last, so that requests made while the area was starting are not counted. Cases that compare
    // exact numbers, such as one request for /target.html in newWindow(), depend on it.
    m_server.resetCounts();
}

void tst_PageArea::cleanup()
{
    m_area.reset();
    m_dialogs = nullptr;
    m_host = nullptr;
    m_window = nullptr;
    m_browser = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
}

void tst_PageArea::load(const QString &path, const QString &pageTitle)
{
    // A failed QVERIFY returns from this helper and not from the case that called it. A case that
    // must not go on after a failed step has to look at QTest::currentTestFailed(), as
    // fullscreen() does.
    QVERIFY(m_area->load(m_server.url(path), pageTitle));
}

QVariant tst_PageArea::js(const QString &script)
{
    // Gives the script's value back in line, so a script that opens a dialog comes back only after
    // that dialog has been answered. Queue the answer before the call.
    return m_area->js(script);
}

QPoint tst_PageArea::centreOf(const QString &id)
{
    // The point is in the coordinates of input(). Cases that click with x11::click(), which takes
    // a place on the screen, pass it through input()->mapToGlobal() first.
    return m_area->centreOf(id);
}

void tst_PageArea::click(const QString &id, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // As in load(), a failure here ends this helper and not the calling case; the case then fails
    // at the wait that follows.
    QVERIFY(m_area->click(id, button, modifiers));
}

// ---- New windows -----------------------------------------------------------------------------

void tst_PageArea::newWindow_data()
{
    QTest::addColumn<QString>("page");
    // Selects the branch in newWindow(). The page column names a link or button whose target is
    // /target.html in every row, so one set of checks serves all five.
    QTest::addColumn<QString>("how"); // click, middle, ctrl, menu
    QTest::newRow("link with target _blank") << "/blank.html"
                                             << "click";
    QTest::newRow("window.open from a click") << "/open.html"
                                              << "click";
    QTest::newRow("middle-click on a link") << "/link.html"
                                            << "middle";
    QTest::newRow("Ctrl+click on a link") << "/link.html"
                                          << "ctrl";
    QTest::newRow("context menu: open link in new window") << "/link.html"
                                                           << "menu";
}

void tst_PageArea::newWindow()
{
    QFETCH(QString, page);
    QFETCH(QString, how);
    // The title the opening page has, used twice: to wait for the load and, at the end, to show
    // that the page did not itself go to the target.
    const QString pageTitle = page == "/blank.html" ? "Links"
        : page == "/open.html"                      ? "Open"
                                                    : "Link";
    load(page, pageTitle);
    // Made after the load and before the click, so it counts just the windows this click opens.
    QSignalSpy opened(&m_host->pageWindows(), &PageWindows::pageWindowOpened);
    if (how == "click") {
        click("it");
    } else if (how == "middle") {
        click("it", Qt::MiddleButton);
    } else if (how == "ctrl") {
        click("it", Qt::LeftButton, Qt::ControlModifier);
    } else {
        QAction *entry = nullptr;
        click("it", Qt::RightButton);
        // The menu appears some time after the click, so the search runs again at each poll. The
        // wording of the entry is matched without regard to case, and the last match is kept in
        // entry, which stays null until one is found.
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (QMenu *menu : m_browser->view()->findChildren<QMenu *>()) {
                    for (QAction *action : menu->actions()) {
                        if (action->text().contains("New Window", Qt::CaseInsensitive)
                            || action->text().contains("new window", Qt::CaseInsensitive))
                            entry = action;
                    }
                }
                return entry != nullptr;
            }(),
            Timeout);
        // Triggers the action directly; the click on a menu entry itself is covered by
        // downloadName().
        entry->trigger();
    }
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, Timeout);
    // value(0) gives null for an empty list where first() would not be allowed, so a missing
    // window fails the next check and does not crash the run.
    auto *window = m_host->pageWindows().windows().value(0);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Target"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(window->statusText(), QString("Document Complete"), Timeout);
    // One request in total: the address is fetched by the new window alone, and not also by the
    // page that asked for it.
    QCOMPARE(m_server.requestCount("/target.html"), 1);
    // The page that asked stays where it was.
    QCOMPARE(title(), pageTitle);
}

void tst_PageArea::popupWithoutAClickIsBlocked()
{
    // The page's own title says window.open returned no window.
    load("/popup.html", "blocked");
    // No window and no request: the popup was refused before anything was fetched, and not opened
    // and then closed.
    QCOMPARE(m_host->pageWindows().windows().size(), 0);
    QCOMPARE(m_server.requestCount("/target.html"), 0);
}

void tst_PageArea::pageClosesTheWindowItOpened()
{
    load("/closer.html", "Closer");
    click("it");
    QTRY_COMPARE_WITH_TIMEOUT(m_host->pageWindows().windows().size(), 1, Timeout);
    // A QPointer turns null when its object is deleted, so the last check shows that the window
    // was destroyed. Hiding it would not be enough.
    QPointer<QWidget> window = m_host->pageWindows().windows().first();
    auto *browser = static_cast<PageWindow *>(window.data())->browser();
    QTRY_COMPARE_WITH_TIMEOUT(window->windowTitle(), QString("Closes"), Timeout);
    // Browsers let a script close a window that a script opened, which is why the window has to
    // come from window.open in the click above and cannot be made by the test.
    browser->view()->page()->runJavaScript("window.close()");
    QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);
}

void tst_PageArea::pageWindowsCloseBoxAsksThePage_data()
{
    // Leave is also the value in the row that asks nothing, because there the window is expected
    // to go without a question.
    QTest::addColumn<bool>("asks"); // the page has a beforeunload handler
    QTest::addColumn<bool>("leave");
    QTest::newRow("the page asks, Stay") << true << false;
    QTest::newRow("the page asks, Leave") << true << true;
    QTest::newRow("the page has nothing to ask") << false << true;
}

// As a browser closes a tab: the close box asks the page, which may ask the user to leave it.
void tst_PageArea::pageWindowsCloseBoxAsksThePage()
{
    QFETCH(bool, asks);
    QFETCH(bool, leave);
    m_server.setPage("/opens.html", "Opens",
        clickPage("<button id=it onclick=\"window.open('/edited.html')\">open</button>"));
    m_server.setPage("/edited.html", "Edited",
        clickPage("<button id=it onclick='window.edited = true'>edit</button>",
            asks ? "addEventListener('beforeunload', e => { e.preventDefault(); "
                   "e.returnValue = ''; });"
                 : ""));
    load("/opens.html", "Opens");
    click("it");
    QTRY_COMPARE_WITH_TIMEOUT(m_host->pageWindows().windows().size(), 1, Timeout);
    QPointer<PageWindow> window = m_host->pageWindows().windows().first();
    QWebEnginePage *page = window->browser()->view()->page();
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), QString("Edited"), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), Timeout);
    QVERIFY(QTest::qWaitForWindowExposed(window, Timeout));
    // A page may ask only once the user has acted on it.
    QVERIFY(testsupport::click(window->browser()->view(), "it"));
    bool edited = false;
    QTRY_VERIFY_WITH_TIMEOUT((page->runJavaScript("window.edited === true",
                                  [&](const QVariant &v) { edited = v.toBool(); }),
                                 edited),
        Timeout);

    m_dialogs->pageAnswers.push_back({leave, QString(), false});
    x11::clickCloseBox(window->winId());
    if (asks) {
        QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.filter("page BeforeUnload|").size(), 1, Timeout);
    }
    if (leave) {
        QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);
    } else {
        // Longer than a page that does not answer may take: the window stays for the user.
        QTest::qWait(3000);
        QVERIFY(window && window->isVisible());
        window->close(); // asks again; the script's answer is Leave now
        QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);
    }
    if (!asks)
        QVERIFY2(m_dialogs->asked.isEmpty(), qPrintable(m_dialogs->asked.join(" / ")));
}

// ---- Downloads --------------------------------------------------------------------------------

void tst_PageArea::download_data()
{
    // savelink and savepage go through the engine's own save commands. For savepage the name is
    // empty, because the engine makes it up from the page, so the test checks just the folder it
    // proposes.
    QTest::addColumn<QString>("how"); // link, savelink, savepage
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("name");
    QTest::newRow("a zip file") << "link" << QByteArray("application/zip") << QByteArray()
                                << "archive.zip";
    QTest::newRow("an attachment")
        << "link" << QByteArray("text/plain") << QByteArray("attachment; filename=\"notes.txt\"")
        << "notes.txt";
    QTest::newRow("save link") << "savelink" << QByteArray("text/html") << QByteArray()
                               << "file.html";
    QTest::newRow("save page") << "savepage" << QByteArray() << QByteArray() << "";
}

void tst_PageArea::download()
{
    QFETCH(QString, how);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, disposition);
    QFETCH(QString, name);
    const QByteArray content = "the downloaded bytes: " + QByteArray(5000, 'x');
    HttpServer::Response file;
    file.contentType = contentType;
    file.body = content;
    if (!disposition.isEmpty())
        file.headers.append({"Content-Disposition", disposition});
    const QString path = "/files/" + (name.isEmpty() ? QString("x") : name);
    m_server.setResponse(path, file);
    m_server.setPage("/downloads.html", "Downloads",
        clickPage(QStringLiteral("<a id=it href='%1'>file</a>").arg(path)));
    load("/downloads.html", "Downloads");

    const QString target = m_dir.filePath(how + "-" + (name.isEmpty() ? "page.html" : name));
    QFile::remove(target);
    m_dialogs->saveAnswers.push_back(target);
    QSignalSpy started(&m_host->downloads(), &Downloads::downloadWindowOpened);
    if (how == "link") {
        click("it");
    } else if (how == "savelink") {
        click("it", Qt::RightButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_browser->view()->findChildren<QMenu *>().isEmpty(), Timeout);
        for (QMenu *menu : m_browser->view()->findChildren<QMenu *>())
            menu->close();
        m_browser->view()->page()->triggerAction(QWebEnginePage::DownloadLinkToDisk);
    } else {
        m_browser->run(host::PageCommand::SavePage); // the context menu's Save page
    }
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), 1, Timeout);
    QVERIFY2(
        m_dialogs->asked.value(0).startsWith("save " + host::browser::existingDownloadFolder()),
        qPrintable(m_dialogs->asked.join(" | ")));
    if (!name.isEmpty())
        QVERIFY2(m_dialogs->asked.value(0).endsWith("/" + name), qPrintable(m_dialogs->asked[0]));
    auto *window = m_host->downloads().windows().value(0);
    QVERIFY(window);
    QTRY_VERIFY2_WITH_TIMEOUT(
        window->stateText().startsWith("Done"), qPrintable(window->stateText()), Timeout);
    QCOMPARE(window->progressBar()->value(), window->progressBar()->maximum());
    QVERIFY(!window->cancelButton()->isEnabled());
    QFile saved(target);
    QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(target));
    if (how == "savepage")
        QVERIFY(saved.readAll().contains("Downloads"));
    else
        QCOMPARE(saved.readAll(), content);
    window->openFolderButton()->click();
    QCOMPARE(m_dialogs->openedFolders, QStringList {m_dir.path()});
}

void tst_PageArea::downloadCancelledLeavesNoFile()
{
    HttpServer::Response big;
    big.contentType = "application/octet-stream";
    big.body = QByteArray(200000, 'y');
    // The server sends the first 50000 of the 200000 bytes and keeps the rest back until
    // release(), so the download stays a quarter done for as long as the case needs it. Without
    // this a small local file could finish before Cancel is pressed.
    big.hold = true;
    big.sendFirst = 50000; // under way until released
    m_server.setResponse("/files/big.bin", big);
    m_server.setPage(
        "/downloads.html", "Downloads", clickPage("<a id=it href='/files/big.bin'>big</a>"));
    load("/downloads.html", "Downloads");

    // Cancelled in the save dialog: no window opens and nothing is written.
    m_dialogs->saveAnswers.push_back(QString());
    click("it");
    // Waits for the question, so that the check for no windows below is made after the dialog was
    // answered and not before the click took effect.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, Timeout);
    // Lets the first response go, as the second click asks for the same path.
    m_server.release("/files/big.bin");
    QCOMPARE(m_host->downloads().windows().size(), 0);

    // Cancelled while it runs: the partial file goes.
    const QString target = m_dir.filePath("big.bin");
    m_dialogs->saveAnswers.push_back(target);
    click("it");
    QTRY_COMPARE_WITH_TIMEOUT(m_host->downloads().windows().size(), 1, Timeout);
    auto *window = m_host->downloads().windows().first();
    QTRY_VERIFY_WITH_TIMEOUT(window->stateText().startsWith("Downloading"), Timeout);
    QVERIFY(window->cancelButton()->isEnabled());
    window->cancelButton()->click();
    // Waits for the state to say so, because the engine confirms the cancellation later than the
    // click.
    QTRY_COMPARE_WITH_TIMEOUT(window->stateText(), QString("Cancelled"), Timeout);
    m_server.release("/files/big.bin");
    // The pattern big* catches the final name and also the name the engine uses while it runs,
    // big.bin.download. Polled because the file is removed some time after the state changes.
    QTRY_VERIFY_WITH_TIMEOUT(
        QDir(m_dir.path()).entryList({"big*", "*.crdownload"}, QDir::Files).isEmpty(), Timeout);
}

void tst_PageArea::downloadWindowStaysInFront()
{
    HttpServer::Response big;
    big.contentType = "application/octet-stream";
    big.body = QByteArray(200000, 'y');
    big.hold = true;
    big.sendFirst = 50000;
    m_server.setResponse("/files/big.bin", big);
    m_server.setPage(
        "/downloads.html", "Downloads", clickPage("<a id=it href='/files/big.bin'>big</a>"));
    // As the main window is: maximized, and no taskbar to find another window by.
    m_window->showMaximized();
    // The window manager maximizes the window in its own time. Going on earlier would let the
    // points below be computed for the old size.
    QTRY_VERIFY_WITH_TIMEOUT(
        x11::atoms(m_window->winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_MAXIMIZED_VERT"),
        Timeout);
    load("/downloads.html", "Downloads");
    // x11::click() goes to whatever is on the screen, so the link has to be painted there first.
    QVERIFY(m_area->drawn("it"));

    // The stacking list runs from bottom to top, so a higher index is nearer the user. A window
    // that is not listed yet has index -1 and would count as behind, which is why the case waits
    // for it to be listed before asking.
    const auto inFront = [this](const QWidget *window) {
        const QList<WId> order = x11::stacking();
        return order.indexOf(window->winId()) > order.indexOf(m_window->winId());
    };
    // Guards the clicks: a download window lying over the point would take the click meant for the
    // page, and the case would then test something else.
    const auto uncovered = [this](const QPoint &onScreen) {
        for (const QWidget *window : m_host->downloads().windows()) {
            if (x11::frameGeometry(window->winId()).contains(onScreen))
                return false;
        }
        return true;
    };
    const QPoint link = input()->mapToGlobal(centreOf("it"));
    // 20 pixels in from the lower left corner, an empty place of the page, so the click activates
    // the main window and follows no link.
    const QPoint page = m_window->mapToGlobal(QPoint(20, m_window->height() - 20));
    // Two downloads at once: the held response keeps the first one running while the second
    // starts, so with n = 2 both windows are open.
    for (int n = 1; n <= 2; ++n) {
        m_dialogs->saveAnswers.push_back(m_dir.filePath(QStringLiteral("front-%1.bin").arg(n)));
        QVERIFY(uncovered(link));
        x11::click(link);
        QTRY_COMPARE_WITH_TIMEOUT(m_host->downloads().windows().size(), n, Timeout);
        const WId opened = m_host->downloads().windows().last()->winId();
        QTRY_VERIFY_WITH_TIMEOUT(x11::stacking().contains(opened), Timeout);
        QVERIFY(inFront(m_host->downloads().windows().last()));
        if (n == 2) { // and the first one is not hidden behind the second
            const QList<DownloadWindow *> windows = m_host->downloads().windows();
            QVERIFY(!x11::frameGeometry(windows[0]->winId())
                         .intersects(x11::frameGeometry(windows[1]->winId())));
        }

        // The user goes back to the page while it runs: the window stays in front of it.
        QVERIFY(uncovered(page));
        x11::click(page);
        // Waits until the main window is really the active one. Checked sooner, the download
        // windows could be in front just because they were still active.
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_window->winId(), Timeout);
        for (const QWidget *window : m_host->downloads().windows())
            QVERIFY(inFront(window));
    }
    // Both are still under way, so the checks above were made on running downloads and not on
    // finished ones.
    for (const DownloadWindow *window : m_host->downloads().windows())
        QVERIFY(window->stateText().startsWith("Downloading"));
    m_server.release("/files/big.bin");
}

void tst_PageArea::downloadWindowCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "Escape";
    QTest::newRow("Close button") << "Close";
}

void tst_PageArea::downloadWindowCloses()
{
    QFETCH(QString, how);
    HttpServer::Response slow;
    slow.contentType = "application/octet-stream";
    slow.body = QByteArray(200000, 'y');
    slow.hold = true;
    slow.sendFirst = 50000;
    m_server.setResponse("/files/slow.bin", slow);
    m_server.setPage(
        "/downloads.html", "Downloads", clickPage("<a id=it href='/files/slow.bin'>slow</a>"));
    load("/downloads.html", "Downloads");
    const QString target = m_dir.filePath("closes-" + how);
    QFile::remove(target);
    m_dialogs->saveAnswers.push_back(target);
    click("it");
    QTRY_COMPARE_WITH_TIMEOUT(m_host->downloads().windows().size(), 1, Timeout);
    QPointer<DownloadWindow> window = m_host->downloads().windows().first();
    QTRY_VERIFY_WITH_TIMEOUT(window->stateText().startsWith("Downloading"), Timeout);
    const auto button = [&window](const QString &text) -> QPushButton * {
        for (QPushButton *each : window->findChildren<QPushButton *>()) {
            if (each->text() == text && each->isVisible())
                return each;
        }
        return nullptr;
    };
    // The user turns to it, clicking into it.
    QVERIFY(QTest::qWaitForWindowExposed(window, Timeout));
    x11::click(window->mapToGlobal(QPoint(window->width() / 2, 4)));
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), window->winId(), Timeout);

    // While it runs there is Cancel and no Close, and Esc neither closes it nor stops it.
    QVERIFY(button("Cancel"));
    QVERIFY(!button("Close"));
    QWidget *focused = QApplication::focusWidget();
    x11::key("Escape");
    x11::key("Tab"); // once the focus has moved, the Esc before it has been handled
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() != focused, Timeout);
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->stateText().startsWith("Downloading"));

    m_server.release("/files/slow.bin");
    QTRY_VERIFY2_WITH_TIMEOUT(
        window->stateText().startsWith("Done"), qPrintable(window->stateText()), Timeout);
    QVERIFY(!button("Cancel"));
    QPushButton *close = button("Close");
    QVERIFY(close);
    if (how == "Escape")
        x11::key("Escape");
    else
        x11::click(close->mapToGlobal(close->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);
    QCOMPARE(m_host->downloads().windows().size(), 0);
    QCOMPARE(QFileInfo(target).size(), slow.body.size());
}

void tst_PageArea::downloadName_data()
{
    QTest::addColumn<QString>("how"); // link, savelink
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("disposition");
    QTest::addColumn<QString>("name"); // proposed, and saved under
    // Takes two UTF-16 units in a QString, so a cut made by counting QString units could leave
    // half a character behind. The row with four-byte characters looks for that.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // 4 bytes, 2 UTF-16 units
    // The extended form of the header's file name, with UTF-8 bytes written as percent codes,
    // which is how a server can send names beyond ASCII.
    const auto encoded = [](const QString &name) {
        return "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(name);
    };
    // The file system takes 255 bytes of UTF-8, less the 9 of ".download" that the engine adds
    // while it runs; the name keeps its extension and its characters whole.
    QTest::newRow("300 characters")
        << "link"
        << "/files/long" << QByteArray("text/plain") << encoded(QString(296, 'a') + ".txt")
        << QString(242, 'a') + ".txt";
    // 255 less 9 leaves 246 bytes, and ".txt" takes 4 of them, so 242 remain for the rest. That is
    // 242 times the letter a in the row above and 121 of the two-byte letter here.
    QTest::newRow("two bytes each")
        << "link"
        << "/files/long" << QByteArray("text/plain") << encoded(QString(200, QChar(0xE9)) + ".txt")
        << QString(121, QChar(0xE9)) + ".txt";
    // 242 bytes hold 60 whole characters of 4 bytes, which use 240. The last 2 stay unused,
    // because half a character may not be written: the name has 244 bytes.
    QTest::newRow("four bytes each")
        << "link"
        << "/files/long" << QByteArray("text/plain") << encoded(emoji.repeated(70) + ".txt")
        << emoji.repeated(60) + ".txt";
    // x and a combining accent, which has no composed form: 3 bytes
    const QString accented = QStringLiteral("x\u0301");
    // 242 by 3 is 80 pairs and 2 bytes left over. A cut by bytes alone could keep an x and lose
    // its accent; the expected name ends on a whole pair.
    QTest::newRow("accents that combine")
        << "link"
        << "/files/long" << QByteArray("text/plain") << encoded(accented.repeated(100) + ".txt")
        << accented.repeated(80) + ".txt";
    // Both parts count as the extension. ".tar.gz" takes 7 bytes, and 246 less 7 leaves 239 for
    // the letters.
    QTest::newRow("two-part extension")
        << "link"
        << "/files/long" << QByteArray("application/gzip") << encoded(QString(300, 'b') + ".tar.gz")
        << QString(239, 'b') + ".tar.gz";
    // The two sides of the limit: 242 letters and ".txt" are exactly 246 bytes and stay as they
    // are, while one letter more, in the next row, is cut back to the same name.
    QTest::newRow("246 bytes as they are")
        << "link"
        << "/files/long" << QByteArray("text/plain") << encoded(QString(242, 'c') + ".txt")
        << QString(242, 'c') + ".txt";
    QTest::newRow("247 bytes") << "link"
                               << "/files/long" << QByteArray("text/plain")
                               << encoded(QString(243, 'c') + ".txt") << QString(242, 'c') + ".txt";
    // A name without an extension gets the one of the type the server sent.
    QTest::newRow("save link of a page")
        << "savelink"
        << "/p" << QByteArray("text/html; charset=utf-8") << QByteArray() << "p.html";
    // The attachment header gives no name here, so it comes from the address, "report", and the
    // extension from the type.
    QTest::newRow("a PDF without extension")
        << "link"
        << "/report" << QByteArray("application/pdf") << QByteArray("attachment") << "report.pdf";
    // This type tells nothing about the content, so no extension is added.
    QTest::newRow("bytes of no type")
        << "link"
        << "/blob" << QByteArray("application/octet-stream") << QByteArray() << "blob";
    // What follows the dot counts as an extension although it does not belong to text/html, so no
    // ".html" is added to it.
    QTest::newRow("an extension of its own")
        << "savelink"
        << "/notes.v2" << QByteArray("text/html") << QByteArray() << "notes.v2";
}

void tst_PageArea::downloadName()
{
    QFETCH(QString, how);
    QFETCH(QString, path);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, disposition);
    QFETCH(QString, name);
    HttpServer::Response file;
    file.contentType = contentType;
    file.body = "the file's bytes";
    if (!disposition.isEmpty())
        file.headers.append({"Content-Disposition", disposition});
    m_server.setResponse(path, file);
    m_server.setPage("/downloads.html", "Downloads",
        clickPage(QStringLiteral("<a id=it href='%1'>file</a>").arg(path)));
    load("/downloads.html", "Downloads");

    const QString target = m_dir.filePath(name);
    QFile::remove(target);
    m_dialogs->saveAnswers.push_back(target);
    if (how == "link") {
        click("it");
    } else {
        click("it", Qt::RightButton);
        QTRY_VERIFY_WITH_TIMEOUT(!m_browser->view()->findChildren<QMenu *>().isEmpty(), Timeout);
        QMenu *menu = nullptr;
        QAction *save = nullptr;
        for (QMenu *each : m_browser->view()->findChildren<QMenu *>()) {
            for (QAction *action : each->actions()) {
                if (action->text().contains("Save link", Qt::CaseInsensitive)) {
                    menu = each;
                    save = action;
                }
            }
        }
        QVERIFY(save);
        QVERIFY(QTest::qWaitForWindowExposed(menu, Timeout));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(save).center());
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, Timeout);
    QCOMPARE(m_dialogs->asked.first(),
        "save " + QDir(host::browser::existingDownloadFolder()).filePath(name));
    QTRY_COMPARE_WITH_TIMEOUT(m_host->downloads().windows().size(), 1, Timeout);
    DownloadWindow *window = m_host->downloads().windows().first();
    QTRY_VERIFY2_WITH_TIMEOUT(
        window->stateText().startsWith("Done"), qPrintable(window->stateText()), Timeout);
    // However long the name, its window and its Close button are on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(window, Timeout));
    const QRect screen = window->screen()->availableGeometry();
    QTRY_VERIFY2_WITH_TIMEOUT(screen.contains(x11::frameGeometry(window->winId())),
        qPrintable(QStringLiteral("%1 wide").arg(x11::frameGeometry(window->winId()).width())),
        Timeout);
    QVERIFY(window->closeButton()->isVisible());
    QFile saved(target);
    QVERIFY2(saved.open(QIODevice::ReadOnly), qPrintable(target));
    QCOMPARE(saved.readAll(), file.body);
}

void tst_PageArea::openFolder_data()
{
    // False makes the scripted dialogs report that the folder could not be opened; the download
    // itself is the same in both rows.
    QTest::addColumn<bool>("fileManager");
    QTest::newRow("with a file manager") << true;
    QTest::newRow("without a file manager: a box says so") << false;
}

void tst_PageArea::openFolder()
{
    QFETCH(bool, fileManager);
    HttpServer::Response file;
    file.contentType = "application/zip";
    file.body = "zipped";
    m_server.setResponse("/files/folder.zip", file);
    m_server.setPage(
        "/downloads.html", "Downloads", clickPage("<a id=it href='/files/folder.zip'>file</a>"));
    load("/downloads.html", "Downloads");
    m_dialogs->saveAnswers.push_back(m_dir.filePath("folder.zip"));
    m_dialogs->openFolderFails = !fileManager;
    click("it");
    QTRY_COMPARE_WITH_TIMEOUT(m_host->downloads().windows().size(), 1, Timeout);
    DownloadWindow *window = m_host->downloads().windows().first();
    QTRY_VERIFY_WITH_TIMEOUT(window->stateText().startsWith("Done"), Timeout);
    QVERIFY(QTest::qWaitForWindowExposed(window, Timeout));
    QPushButton *open = window->openFolderButton();
    x11::click(open->mapToGlobal(open->rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->openedFolders, QStringList {m_dir.path()}, Timeout);
    const QStringList told = m_dialogs->asked.filter(QRegularExpression("^inform "));
    if (fileManager) {
        QVERIFY2(told.isEmpty(), qPrintable(told.join(" | ")));
    } else {
        QCOMPARE(told.size(), 1);
        QVERIFY2(told.first().startsWith("inform Open folder|No file manager")
                && told.first().contains(m_dir.path()),
            qPrintable(told.first()));
    }
}

// Uses the real dialogs and not the scripted ones, because the question here is whether the
// desktop side tells success from failure. openFolder() covers what the browser does with the
// answer.
void tst_PageArea::desktopOpensFolders()
{
    // The desktop's implementation says whether a launcher took the folder, which needs PATH:
    // first one with no launcher on it (Qt keeps the launcher it found once), then one with
    // a stand-in for xdg-open that notes what it was given.
    const QByteArray path = qgetenv("PATH");
    // Runs on every way out, also when a QVERIFY returns early. Otherwise the cases after this one
    // would run with a PATH that leads to an empty, deleted directory.
    const auto restore = qScopeGuard([&path] { qputenv("PATH", path); });
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    host::browser::QtBrowserDialogs desktop;
    // The directory is still empty, so no launcher can be found in it.
    qputenv("PATH", QFile::encodeName(bin.path()));
    // Besides keeping the expected warning out of the output, this makes the case fail if the
    // warning does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Unable to detect a launcher"));
    QVERIFY(!desktop.openFolder(m_dir.path()));

    const QString noted = bin.filePath("opened");
    QFile launcher(bin.filePath("xdg-open"));
    QVERIFY(launcher.open(QIODevice::WriteOnly));
    // The script writes its first argument and a line end into the file. The inner quotes keep a
    // path with spaces in one piece.
    launcher.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n").arg(noted).toUtf8());
    // Closed before it is run: closing writes out what is buffered, and the system refuses to
    // execute a file that is still open for writing.
    launcher.close();
    QVERIFY(launcher.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QVERIFY(desktop.openFolder(m_dir.path()));
    // Gives an empty array while the file does not exist, so the poll below can ask before the
    // launcher has run.
    const auto given = [&noted] {
        QFile file(noted);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The launcher is a process of its own and writes after openFolder() has returned, hence the
    // wait. It is given a file URL and not a plain path, and the line end comes from echo.
    QTRY_COMPARE_WITH_TIMEOUT(
        given(), QUrl::fromLocalFile(m_dir.path()).toEncoded() + "\n", Timeout);
}

void tst_PageArea::lastWindowClosedEndsTheProgram()
{
    HttpServer::Response file;
    file.contentType = "application/zip";
    file.body = "zipped";
    m_server.setResponse("/files/last.zip", file);
    m_server.setPage(
        "/downloads.html", "Downloads", clickPage("<a id=it href='/files/last.zip'>file</a>"));
    load("/downloads.html", "Downloads");
    const auto closeByItsButton = [this] {
        QTRY_COMPARE_WITH_TIMEOUT(m_host->downloads().windows().size(), 1, Timeout);
        QPointer<DownloadWindow> window = m_host->downloads().windows().first();
        QTRY_VERIFY_WITH_TIMEOUT(window->stateText().startsWith("Done"), Timeout);
        QVERIFY(QTest::qWaitForWindowExposed(window, Timeout));
        QPushButton *close = window->closeButton();
        x11::click(close->mapToGlobal(close->rect().center()));
        QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);
    };

    // Another window still shown: the program goes on.
    m_dialogs->saveAnswers.push_back(m_dir.filePath("last-1.zip"));
    click("it");
    closeByItsButton();
    QCOMPARE(m_area->programEnds, 0);

    // The download window outlived the window whose page started it, as it does when the main
    // window is closed while it shows: closing it ends the program, which has no window left.
    m_dialogs->saveAnswers.push_back(m_dir.filePath("last-2.zip"));
    click("it");
    QTRY_COMPARE_WITH_TIMEOUT(m_host->downloads().windows().size(), 1, Timeout);
    m_window->hide();
    closeByItsButton();
    QTRY_COMPARE_WITH_TIMEOUT(m_area->programEnds, 1, Timeout);

    // The last window while its download runs: its close box asks first, No keeps it.
    HttpServer::Response big;
    big.contentType = "application/octet-stream";
    big.body = QByteArray(200000, 'y');
    big.hold = true;
    big.sendFirst = 50000;
    m_server.setResponse("/files/last.zip", big);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window, Timeout));
    m_dialogs->saveAnswers.push_back(m_dir.filePath("last-3.zip"));
    click("it");
    QTRY_COMPARE_WITH_TIMEOUT(m_host->downloads().windows().size(), 1, Timeout);
    QPointer<DownloadWindow> window = m_host->downloads().windows().first();
    QTRY_VERIFY_WITH_TIMEOUT(window->stateText().startsWith("Downloading"), Timeout);
    m_window->hide();
    QVERIFY(QTest::qWaitForWindowExposed(window, Timeout));
    x11::click(window->mapToGlobal(QPoint(window->width() / 2, 4)));
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), window->winId(), Timeout);
    m_dialogs->asked.clear();
    m_dialogs->yesNoAnswers = {false, true};
    x11::key("alt+F4"); // the window manager's close
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, Timeout);
    QVERIFY2(m_dialogs->asked.first().startsWith("yesno Download|last-3.zip has not finished"),
        qPrintable(m_dialogs->asked.first()));
    QVERIFY(window && window->isVisible());
    QVERIFY(window->stateText().startsWith("Downloading"));
    QCOMPARE(m_area->programEnds, 1);

    // Yes stops the download, leaves no partial file, and ends the program.
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), window->winId(), Timeout);
    x11::key("alt+F4");
    QTRY_VERIFY_WITH_TIMEOUT(!window, Timeout);
    QCOMPARE(m_dialogs->asked.size(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(m_area->programEnds, 2, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(
        QDir(m_dir.path()).entryList({"last-3*"}, QDir::Files).isEmpty(), Timeout);
    m_server.release("/files/last.zip");
}

void tst_PageArea::pdfShowsInTheViewer()
{
    // The smallest valid PDF: one empty page.
    const QByteArray pdf = "%PDF-1.1\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
                           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
                           "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 200 200]>>endobj\n"
                           "trailer<</Root 1 0 R>>\n%%EOF\n";
    HttpServer::Response file;
    file.contentType = "application/pdf";
    file.body = pdf;
    m_server.setResponse("/files/doc.pdf", file);
    // Connected before the navigation, so that a quick end of the load is not missed. load() is
    // not used, because it waits for a page title and this document brings none the test could
    // name.
    QSignalSpy finished(m_browser->view()->page(), &QWebEnginePage::loadFinished);
    m_browser->Navigate(m_server.url("/files/doc.pdf").toString());
    QTRY_VERIFY_WITH_TIMEOUT(!finished.isEmpty(), Timeout);
    // A download would have ended the load as stopped, after asking where to save.
    QVERIFY(finished.first().first().toBool());
    QVERIFY2(m_dialogs->asked.isEmpty(), qPrintable(m_dialogs->asked.join(" | ")));
    QCOMPARE(m_host->downloads().windows().size(), 0);
    QCOMPARE(m_browser->view()->page()->url(), m_server.url("/files/doc.pdf"));
}

// ---- Sign-in ----------------------------------------------------------------------------------

void tst_PageArea::signIn_data()
{
    // The title tells the two outcomes apart: the server gives the private page a different one
    // from its 401 page.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("title");
    QTest::newRow("signed in") << true << "Welcome";
    QTest::newRow("cancelled: the server's 401 page") << false << "Who are you?";
}

void tst_PageArea::signIn()
{
    // Follows one exchange: the first request has no credentials and gets 401 with the realm, the
    // dialogs are asked, and then either the repeated request succeeds or the engine shows the
    // body of the 401 answer.
    QFETCH(bool, answer);
    QFETCH(QString, title);
    // A server of its own for each case: the engine keeps accepted credentials for the origin
    // while the program runs, as a browser does.
    HttpServer server;
    QVERIFY(server.listen());
    server.setHandler("/private.html", [](const HttpServer::Request &request) {
        HttpServer::Response response;
        if (request.headers.value("authorization")
            == "Basic " + QByteArray("ann:secret").toBase64()) {
            response.body = HttpServer::page("Welcome", "<p>signed in</p>");
            return response;
        }
        response.status = 401;
        response.headers.append(
            qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Basic realm=\"Staff only\"")));
        response.body = HttpServer::page("Who are you?", "<p>401</p>");
        return response;
    });
    // A pair is a name and password entered; std::nullopt is the dialog cancelled.
    if (answer)
        m_dialogs->credentialAnswers.push_back(std::make_pair(QString("ann"), QString("secret")));
    else
        m_dialogs->credentialAnswers.push_back(std::nullopt);
    m_browser->Navigate(server.url("/private.html").toString());
    QTRY_COMPARE_WITH_TIMEOUT(this->title(), title, Timeout);
    // Asked once, with the origin and the realm, so the user can see who wants the password.
    QCOMPARE(m_dialogs->asked,
        QStringList {
            QStringLiteral("credentials http://127.0.0.1:%1|Staff only").arg(server.port())});
    // An upper bound and not an exact count, since the engine decides how often it asks the
    // server. It does catch a loop that keeps sending the same request.
    QVERIFY(server.requestCount("/private.html") <= 3);
    // The server is a local object and ends with this function, so the page is led away from it
    // first and the load is given time to end.
    m_browser->Navigate("about:blank");
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->view()->page()->isLoading(), Timeout);
}

void tst_PageArea::proxySignIn()
{
    m_dialogs->credentialAnswers.push_back(std::make_pair(QString("bob"), QString("hidden")));
    // Not a loopback address, so the engine sends it to the proxy, which answers for the site
    // itself. The name is under .test, which is reserved for tests, and does not have to exist.
    m_browser->Navigate("http://proxied.test/proxied.html");
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("Through the proxy"), Timeout);
    // The question names the proxy and not the site, so the user does not give the proxy's
    // password to a page.
    QCOMPARE(m_dialogs->asked, QStringList {"credentials The proxy 127.0.0.1|Gateway"});
}

// ---- Certificates -----------------------------------------------------------------------------

void tst_PageArea::certificate_data()
{
    QTest::addColumn<HttpServer::Certificate>("kind");
    QTest::addColumn<QString>("problem"); // how the question and the page name it
    QTest::addColumn<bool>("goOn");
    using Kind = HttpServer::Certificate;
    QTest::newRow("self-signed, No") << Kind::SelfSigned << "self-signed" << false;
    // The one row that goes on; the rest stop at the refusal, each for a different reason, which
    // has to be named correctly in the question and on the page.
    QTest::newRow("self-signed, Yes: on to the site") << Kind::SelfSigned << "self-signed" << true;
    QTest::newRow("another host's, No") << Kind::OtherHost << "another host name" << false;
    QTest::newRow("expired, No") << Kind::Expired << "expired" << false;
    QTest::newRow("not yet valid, No") << Kind::NotYetValid << "not valid yet" << false;
    QTest::newRow("an unknown issuer's, No") << Kind::UnknownIssuer << "unknown issuer" << false;
}

void tst_PageArea::certificate()
{
    QFETCH(HttpServer::Certificate, kind);
    QFETCH(QString, problem);
    QFETCH(bool, goOn);
    HttpServer server;
    // The server gets a certificate with the fault the row asks for, and the run's own directory
    // to work in.
    QVERIFY(server.listenTls(kind, m_dir.path()));
    server.setPage("/secure.html", "Secure", "<p>on the local device</p>");

    m_dialogs->yesNoAnswers.push_back(goOn);
    // Counts finished documents from before the navigation on, so that a second report for the
    // same load would be seen at the end.
    QSignalSpy done(m_browser, &host::WebBrowser::DocumentComplete);
    m_browser->Navigate(server.url("/secure.html").toString());
    // On failure the message tells how far it came: what was asked, the title, the requests and
    // whether the page was still loading. The limit is 10 seconds, shorter than elsewhere in these
    // cases.
    QTRY_VERIFY2_WITH_TIMEOUT(done.size() == 1,
        qPrintable(QStringLiteral("asked %1, title %2, requests %3, loading %4")
                       .arg(m_dialogs->asked.join(" | "), title())
                       .arg(server.requestCount("/secure.html"))
                       .arg(m_browser->view()->page()->isLoading())),
        10000);
    QCOMPARE(m_dialogs->asked.size(), 1);
    const QString site = QStringLiteral("https://127.0.0.1:%1").arg(server.port());
    QVERIFY2(m_dialogs->asked[0].startsWith(QStringLiteral("yesno Certificate error|The identity "
                                                           "of %1 cannot be verified. ")
                                                .arg(site)),
        qPrintable(m_dialogs->asked[0]));
    QVERIFY2(m_dialogs->asked[0].contains(problem), qPrintable(m_dialogs->asked[0]));
    // After No the server has not seen a request: the connection was given up before anything
    // about the page was sent. After Yes there is exactly one.
    QCOMPARE(server.requestCount("/secure.html"), goOn ? 1 : 0);
    if (goOn) {
        QCOMPARE(title(), QString("Secure"));
        return;
    }
    // After No the page says that the certificate was refused, and why; the load ended once.
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("Certificate refused"), Timeout);
    const QString text = js("document.body.innerText").toString();
    QVERIFY2(text.contains("The certificate of " + site) && text.contains("was refused")
            && text.contains(problem),
        qPrintable(text));
    // Showing the refusal page did not report another finished document, and the one report
    // carries the address that was asked for, not that of the refusal page.
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().first().toString(), server.url("/secure.html").toString());
}

// ---- Page dialogs -----------------------------------------------------------------------------

void tst_PageArea::pageDialog_data()
{
    // The asked column is a pattern: %1 becomes the origin of the page, which is known only once
    // the server has its port. The last part, after the final bar, is empty because a single
    // dialog does not offer to stop further ones.
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("result");
    // alert() returns nothing, so the comma expression gives 'done' as the value. Getting it shows
    // that the script went on after the dialog.
    QTest::newRow("alert") << "(alert('hello'), 'done')" << true << ""
                           << "page Alert|%1|hello|"
                           << "done";
    QTest::newRow("confirm OK") << "confirm('sure?')" << true << ""
                                << "page Confirm|%1|sure?|"
                                << "true";
    QTest::newRow("confirm Cancel") << "confirm('sure?')" << false << ""
                                    << "page Confirm|%1|sure?|"
                                    << "false";
    // The page proposes bob and the user types ann, so the result shows that the typed text is
    // handed back and not the proposal.
    QTest::newRow("prompt") << "prompt('name?', 'bob')" << true << "ann"
                            << "page Prompt|%1|name?|"
                            << "ann";
    // A cancelled prompt gives null, not an empty string; String() turns it into the word so that
    // the two can be told apart.
    QTest::newRow("prompt cancelled") << "String(prompt('name?', 'bob'))" << false << ""
                                      << "page Prompt|%1|name?|"
                                      << "null";
}

void tst_PageArea::pageDialog()
{
    QFETCH(QString, script);
    QFETCH(bool, accepted);
    QFETCH(QString, text);
    QFETCH(QString, asked);
    QFETCH(QString, result);
    m_server.setPage("/dialogs.html", "Dialogs", "<p>dialogs</p>");
    load("/dialogs.html", "Dialogs");
    // Queued first, because js() does not come back until the dialog the script opens has been
    // answered.
    m_dialogs->pageAnswers.push_back({accepted, text, false});
    const QVariant value = js("String((function () { return " + script + "; })())");
    QCOMPARE(value.toString(), result);
    QCOMPARE(m_dialogs->asked,
        QStringList {asked.arg(QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()))});
}

void tst_PageArea::leavingAPageAsks_data()
{
    QTest::addColumn<bool>("leave");
    QTest::addColumn<QString>("title");
    QTest::newRow("Stay") << false << "Form";
    QTest::newRow("Leave") << true << "Target";
}

void tst_PageArea::leavingAPageAsks()
{
    QFETCH(bool, leave);
    QFETCH(QString, title);
    m_server.setPage("/form.html", "Form",
        clickPage("<button id=it onclick='window.edited = true'>edit</button>",
            "addEventListener('beforeunload', e => { e.preventDefault(); e.returnValue = ''; });"));
    load("/form.html", "Form");
    click("it"); // a page may ask only once the user has acted on it
    QTRY_VERIFY_WITH_TIMEOUT(js("window.edited === true").toBool(), Timeout);
    m_dialogs->pageAnswers.push_back({leave, {}, false});
    QSignalSpy begun(m_browser, &host::WebBrowser::DownloadBegin);
    QSignalSpy ended(m_browser, &host::WebBrowser::DownloadComplete);
    m_browser->Navigate(m_server.url("/target.html").toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs->asked.size(), 1, Timeout);
    QVERIFY2(m_dialogs->asked[0].startsWith(
                 QStringLiteral("page BeforeUnload|http://127.0.0.1:%1|").arg(m_server.port())),
        qPrintable(m_dialogs->asked[0]));
    QTRY_COMPARE_WITH_TIMEOUT(this->title(), title, Timeout);
    // Stay or Leave, the navigation the user started ends, as a cancelled download ended: the
    // status line does not stay on "Contacting ...".
    QCOMPARE(begun.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, Timeout);
    QTest::qWait(200);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(m_server.requestCount("/target.html"), leave ? 1 : 0);
}

void tst_PageArea::dialogsInABurstCanBeStopped()
{
    m_server.setPage("/dialogs.html", "Dialogs", "<p>dialogs</p>");
    load("/dialogs.html", "Dialogs");
    // Two answers for four dialogs: OK to the first, and OK together with stopping further ones to
    // the second.
    m_dialogs->pageAnswers = {{true, {}, false}, {true, {}, true}};
    // alert(1) and alert(2) are shown, and the second is answered with stop. alert(3) and the
    // confirm are then not shown at all, and a confirm that is not shown counts as cancelled, so
    // the script's value is false.
    QCOMPARE(js("alert(1); alert(2); alert(3); confirm('4')").toBool(), false);
    QCOMPARE(m_dialogs->asked.size(), 2);
    // A first dialog comes without the offer; it is made from the second in a row on.
    QVERIFY2(!m_dialogs->asked[0].endsWith("stop offered"), qPrintable(m_dialogs->asked[0]));
    QVERIFY2(m_dialogs->asked[1].endsWith("stop offered"), qPrintable(m_dialogs->asked[1]));
    // A new document may ask again.
    load("/target.html", "Target");
    js("alert(5)");
    QCOMPARE(m_dialogs->asked.size(), 3);
}

void tst_PageArea::stopEndsAnOpenDialog()
{
    m_server.setPage("/dialogs.html", "Dialogs", "<p>dialogs</p>");
    load("/dialogs.html", "Dialogs");
    // Called while the dialog is open, which is the moment a user could press Stop. The scripted
    // dialogs could not show this otherwise, as they answer at once.
    m_dialogs->whilePageDialogOpen = [this](const auto &) {
        m_browser->Stop();
    };
    // Cancelled by Stop, and the page's further dialogs with it: the loop ends at once.
    QCOMPARE(js("let n = 0; while (n < 50 && !confirm('again?')) ++n; n").toInt(), 50);
    QCOMPARE(m_dialogs->asked.size(), 1);
    // Until the next navigation, as in browsers: the page asks again then.
    m_dialogs->whilePageDialogOpen = nullptr;
    // The hook has been cleared by now; left in place, it would stop the next page's dialog as
    // well.
    load("/link.html", "Link");
    // Nothing is queued, so the true here comes from the scripted dialogs' answer for an empty
    // queue, which accepts. A confirm that was still suppressed would give false.
    QCOMPARE(js("confirm('after?')").toBool(), true);
    QCOMPARE(m_dialogs->asked.size(), 2);
}

// Dialogs the user stopped stay stopped for the page's life and no longer: a page that comes next,
// also while the last one was still loading, asks again.
void tst_PageArea::stoppedDialogsComeBackWithTheNextPage()
{
    HttpServer::Response held;
    held.contentType = "image/png";
    // The image is held back, so the page has its title but goes on loading, which the check below
    // confirms before the dialogs begin.
    held.hold = true;
    m_server.setResponse("/held.png", held);
    m_server.setPage("/loading.html", "Loading", "<img src='/held.png'>");
    m_browser->Navigate(m_server.url("/loading.html").toString());
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("Loading"), Timeout);
    QVERIFY(m_browser->view()->page()->isLoading());
    m_dialogs->pageAnswers.push_back({false, QString(), true}); // stop this page's dialogs
    QCOMPARE(js("confirm('one?')").toBool(), false);
    QCOMPARE(js("confirm('two?')").toBool(), false); // not asked
    QCOMPARE(m_dialogs->asked.size(), 1);

    // Starts while the first page is still loading. That load then ends by being interrupted, and
    // its end must not carry the stopped state over to the new page.
    load("/link.html", "Link");
    QCOMPARE(js("confirm('three?')").toBool(), true);
    QCOMPARE(m_dialogs->asked.size(), 2);
    // The held answer is let go last, so that the first page could not finish loading before the
    // new one had replaced it.
    m_server.release("/held.png");
}

void tst_PageArea::closingTheWindowEndsAnOpenDialog()
{
    m_server.setPage("/dialogs.html", "Dialogs", "<p>dialogs</p>");
    load("/dialogs.html", "Dialogs");
    // Closes the window from within the open dialog, so the close arrives while the page's script
    // is still waiting for an answer.
    m_dialogs->whilePageDialogOpen = [this](const auto &) {
        m_window->close();
    };
    QVariant result;
    bool done = false;
    // Run directly and not through js(), with the result and a flag kept here: what matters is
    // that the callback still comes after the window was closed. Both variables are captured by
    // reference and have to outlive it.
    m_browser->view()->page()->runJavaScript(
        "let n = 0; while (n < 50 && !confirm('again?')) ++n; n", [&](const QVariant &value) {
            result = value;
            done = true;
        });
    QTRY_VERIFY_WITH_TIMEOUT(done, Timeout);
    // As with Stop, the open dialog and the ones after it count as cancelled, so the loop runs
    // through its 50 rounds with one question asked.
    QCOMPARE(result.toInt(), 50);
    QCOMPARE(m_dialogs->asked.size(), 1);
    QVERIFY(!m_window->isVisible());
}

// ---- Permissions ------------------------------------------------------------------------------

void tst_PageArea::permission_data()
{
    // Requests settle some time after the script returns, so each script reports through the
    // title, which the case can wait for.
    QTest::addColumn<QString>("script"); // sets the title when the request settles
    QTest::addColumn<bool>("allow");
    QTest::addColumn<QString>("feature");
    QTest::addColumn<QString>("settled");
    // Code 1 is the standard's number for a refused permission, so the row tells a refusal from a
    // position that could not be found.
    QTest::newRow("location, refused")
        << "navigator.geolocation.getCurrentPosition(() => document.title = 'got', "
           "e => document.title = 'error ' + e.code)"
        << false << "know your location"
        << "error 1";
    QTest::newRow("screen, refused")
        << "navigator.mediaDevices.getDisplayMedia({video: true}).then(() => document.title = "
           "'got', e => document.title = e.name)"
        << false << "capture your screen"
        << "NotAllowedError";
    QTest::newRow("notifications, refused")
        << "Notification.requestPermission().then(p => document.title = p)" << false
        << "show notifications"
        << "denied";
    // The counterpart to the row before it: the same script and question, with the answer Yes
    // reaching the page as "granted".
    QTest::newRow("notifications, allowed")
        << "Notification.requestPermission().then(p => document.title = p)" << true
        << "show notifications"
        << "granted";
    QTest::newRow("camera, refused")
        << "navigator.mediaDevices.getUserMedia({video: true}).then(() => document.title = "
           "'got', e => document.title = e.name)"
        << false << "use your camera"
        << "NotAllowedError";
    QTest::newRow("microphone, refused")
        << "navigator.mediaDevices.getUserMedia({audio: true}).then(() => document.title = "
           "'got', e => document.title = e.name)"
        << false << "use your microphone"
        << "NotAllowedError";
}

void tst_PageArea::permission()
{
    QFETCH(QString, script);
    QFETCH(bool, allow);
    QFETCH(QString, feature);
    QFETCH(QString, settled);
    if (feature == "know your location"
        && !std::unique_ptr<QGeoPositionInfoSource>(
            QGeoPositionInfoSource::createDefaultSource(nullptr)))
        QSKIP("no position source here: the page gets its answer without a question");
    // Notifications are asked for where the desktop has a service to show them.
    std::unique_ptr<testsupport::NotificationServer> notificationService;
    if (feature == "show notifications") {
        notificationService = std::make_unique<testsupport::NotificationServer>();
        QVERIFY(notificationService->registered());
    }
    // Served from 127.0.0.1, which the engine treats as a secure origin.
    m_server.setPage("/asks.html", "Asks", "<p>asks</p>");
    load("/asks.html", "Asks");
    m_dialogs->yesNoAnswers.push_back(allow);
    js(script);
    QTRY_COMPARE_WITH_TIMEOUT(title(), settled, Timeout);
    const QString site = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
    QCOMPARE(m_dialogs->asked,
        QStringList {QStringLiteral("yesno %1|%1 wants to %2. Allow it?").arg(site, feature)});
    // Remembered for the page's life: asked once.
    js("document.title = 'again'; " + script);
    QTRY_COMPARE_WITH_TIMEOUT(title(), settled, Timeout);
    QCOMPARE(m_dialogs->asked.size(), 1);
}

// Mouse lock needs the user's click, so it is asked for from one.
void tst_PageArea::mouseLockAsks()
{
    m_server.setPage("/lock.html", "Lock",
        clickPage("<button id=it onclick='this.requestPointerLock()'>lock</button>",
            "document.addEventListener('pointerlockerror', () => document.title = 'refused');"
            "document.addEventListener('pointerlockchange', () => document.title = "
            "document.pointerLockElement ? 'locked' : 'unlocked');"));
    load("/lock.html", "Lock");
    click("it");
    // No answer is queued here, so the refusal is what the scripted dialogs give to a yes or no
    // question by default, and it reaches the page as an error event.
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("refused"), Timeout);
    const QString site = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
    QCOMPARE(m_dialogs->asked,
        QStringList {
            QStringLiteral("yesno %1|%1 wants to hide and lock your mouse pointer. Allow it?")
                .arg(site)});
}

// Where the desktop cannot tell where the computer is (no system bus for its location service:
// the test's address names none), the user is asked all the same, as in desktop browsers, and
// after a Yes the page learns within a few seconds that the position is unavailable: it is not
// told that the user said no.
void tst_PageArea::locationWithNoPositionSource()
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/system_bus_socket");
    const auto restore = qScopeGuard([] { qunsetenv("DBUS_SYSTEM_BUS_ADDRESS"); });
    m_server.setPage("/asks.html", "Asks", "<p>asks</p>");
    load("/asks.html", "Asks");
    m_dialogs->yesNoAnswers.push_back(true);
    js("navigator.geolocation.getCurrentPosition(() => document.title = 'got', "
       "e => document.title = 'error ' + e.code)");
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("error 2"), Timeout);
    const QString site = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
    QCOMPARE(m_dialogs->asked,
        QStringList {
            QStringLiteral("yesno %1|%1 wants to know your location. Allow it?").arg(site)});
}

// A page writes to the clipboard from the user's click, as in browsers; it does not read it.
void tst_PageArea::clipboardWriteFromAClick()
{
    m_server.setPage("/copy.html", "Copy",
        clickPage("<button id=it onclick=\"navigator.clipboard.writeText('copied by the page')"
                  ".then(() => document.title = 'written', e => document.title = e.name)\">"
                  "copy</button>"));
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's"));
    load("/copy.html", "Copy");
    QVERIFY(m_area->drawn("it"));
    x11::click(input()->mapToGlobal(centreOf("it")));
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("written"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(
        QGuiApplication::clipboard()->text(), QString("copied by the page"), Timeout);
    js("navigator.clipboard.readText().then(t => document.title = 'read ' + t, "
       "e => document.title = e.name)");
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("NotAllowedError"), Timeout);
}

// ---- Fullscreen, keys, find, print, context menu ----------------------------------------------

// A page whose button asks for the whole screen, loaded and clicked; its title says "full"
// once the engine has granted it.
void tst_PageArea::pageGoesFullscreen()
{
    // The title reports either outcome: "full" when it is granted, or the name of the error, which
    // then shows in the failure message.
    m_server.setPage("/video.html", "Video",
        clickPage("<button id=it onclick=\"document.documentElement.requestFullscreen()"
                  ".then(() => document.title = 'full', e => document.title = e.name)\">full"
                  "</button>"));
    load("/video.html", "Video");
    // Browsers grant fullscreen only in answer to something the user did, so the request hangs on
    // the button.
    click("it");
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("full"), Timeout);
}

void tst_PageArea::fullscreen()
{
    pageGoesFullscreen();
    // pageGoesFullscreen() is a helper, and a failed check in it returns here. Without this the
    // case would go on with a page that is not fullscreen.
    if (QTest::currentTestFailed())
        return;
    // The view is moved into a window of its own while the page is fullscreen, so its window() is
    // no longer the one the area stands in.
    QWidget *full = m_browser->view()->window();
    QVERIFY(full != m_window);
    QTRY_VERIFY_WITH_TIMEOUT(full->isFullScreen(), Timeout);
    // Esc as the user presses it, once the fullscreen window has the keyboard and the page in
    // it the focus.
    QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), full->windowHandle(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(input() && input()->hasFocus(), Timeout);
    seat::key(QStringLiteral("Escape"));
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->view()->window(), m_window, Timeout);
    // The page has to know as well: the element is no longer fullscreen for its scripts, so both
    // sides agree that it has ended.
    QTRY_COMPARE_WITH_TIMEOUT(js("document.fullscreenElement === null").toBool(), true, Timeout);
    // Back under the page area itself, and not just somewhere in the same window.
    QCOMPARE(m_browser->view()->parentWidget(), m_browser);
}

void tst_PageArea::closedWhileFullscreen()
{
    // The window a page area stands in may be closed while its page fills the screen: the
    // screen-filling window goes with it.
    pageGoesFullscreen();
    if (QTest::currentTestFailed())
        return;
    QPointer<QWidget> full = m_browser->view()->window();
    QVERIFY(full != m_window);
    // Destroys the window and the page area in it, so both pointers are cleared at once. The
    // pointer to the fullscreen window is checked right after, with no wait: it has to go within
    // this delete and not later from the event loop.
    delete m_window;
    m_window = nullptr;
    m_browser = nullptr;
    QVERIFY(full.isNull());
}

void tst_PageArea::keys_data()
{
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("expected"); // the title after it
    // Counts from init(), so the first load of the target is request 1. A reload makes it 2, and
    // going back leaves it at 1, as the page left behind is not fetched again.
    QTest::addColumn<int>("targetRequests");
    QTest::newRow("F5 reloads") << QKeyCombination(Qt::Key_F5) << "Target" << 2;
    QTest::newRow("Ctrl+R reloads")
        << QKeyCombination(Qt::ControlModifier, Qt::Key_R) << "Target" << 2;
    // keys() loads Link and then Target, so one step back is Link.
    QTest::newRow("Alt+Left goes back")
        << QKeyCombination(Qt::AltModifier, Qt::Key_Left) << "Link" << 1;
}

void tst_PageArea::keys()
{
    QFETCH(QKeyCombination, key);
    QFETCH(QString, expected);
    QFETCH(int, targetRequests);
    load("/link.html", "Link");
    load("/target.html", "Target");
    QSignalSpy begun(m_browser, &host::WebBrowser::DownloadBegin);
    QSignalSpy done(m_browser, &host::WebBrowser::DocumentComplete);
    m_browser->view()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(input()->hasFocus(), Timeout);
    QTest::keyClick(input(), key.key(), key.keyboardModifiers());
    QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, Timeout);
    QCOMPARE(begun.size(), 1);
    QCOMPARE(title(), expected);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("/target.html"), targetRequests, Timeout);

    if (expected == "Link") {
        QTest::keyClick(input(), Qt::Key_Right, Qt::AltModifier);
        QTRY_COMPARE_WITH_TIMEOUT(title(), QString("Target"), Timeout);
    }
}

void tst_PageArea::findBar()
{
    m_server.setPage("/words.html", "Words", "<p>apple pear apple plum apple</p>");
    load("/words.html", "Words");
    m_browser->view()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(input()->hasFocus(), Timeout);
    QTest::keyClick(input(), Qt::Key_F, Qt::ControlModifier);
    // The page has the key first, then the page area.
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->findBar() && m_browser->findBar()->isVisible(), Timeout);
    QWidget *box = QApplication::focusWidget();
    QVERIFY(box && m_browser->findBar()->isAncestorOf(box));
    QTest::keyClicks(box, "apple");
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->findStatus(), QString("1 of 3"), Timeout);
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->findStatus(), QString("2 of 3"), Timeout);
    QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->findStatus(), QString("1 of 3"), Timeout);
    QTest::keyClicks(box, "x");
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->findStatus(), QString("No matches"), Timeout);
    QTest::keyClick(box, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->findBar()->isVisible(), Timeout);
}

void tst_PageArea::printToPdf()
{
    m_server.setPage("/print.html", "Print", "<p>print me</p>");
    load("/print.html", "Print");
    const QString pdf = m_dir.filePath("printed.pdf");
    m_dialogs->printFiles.push_back(pdf);
    QSignalSpy printed(m_browser, &QtWebBrowser::printed);
    m_browser->view()->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(input()->hasFocus(), Timeout);
    QTest::keyClick(input(), Qt::Key_P, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 1, Timeout);
    QVERIFY(printed.first().first().toBool());
    QCOMPARE(m_dialogs->asked, QStringList {"print"});
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");

    // Ctrl+0 puts the zoom back.
    m_browser->view()->setZoomFactor(2.0);
    QTest::keyClick(input(), Qt::Key_0, Qt::ControlModifier);
    QTRY_COMPARE_WITH_TIMEOUT(m_browser->view()->zoomFactor(), 1.0, Timeout);
}

void tst_PageArea::contextMenu()
{
    load("/link.html", "Link");
    QMenu *menu = nullptr;
    // Sets menu as well as answering, so menu is valid once the wait below has succeeded. With
    // several menus under the view the last is taken, and one without entries does not count as
    // open.
    const auto menuOpen = [&] {
        const auto menus = m_browser->view()->findChildren<QMenu *>();
        menu = menus.isEmpty() ? nullptr : menus.last();
        return menu && !menu->actions().isEmpty();
    };
    // On a loaded machine the page can be loaded before its first frame is on the screen, and
    // the engine drops a click that comes before it.
    QVERIFY(m_area->drawn("it"));
    click("it", Qt::RightButton);
    QTRY_VERIFY_WITH_TIMEOUT(menuOpen(), Timeout);
    // Collected for the failure messages and for the count at the end, without the separators.
    QStringList entries;
    for (QAction *action : menu->actions()) {
        if (!action->isSeparator())
            entries << action->text();
    }
    // The engine's own action objects are compared and not their texts, so the result does not
    // depend on wording.
    QVERIFY2(
        !menu->actions().contains(m_browser->view()->pageAction(QWebEnginePage::InspectElement)),
        qPrintable(entries.join(", ")));
    for (auto own : {QWebEnginePage::Back, QWebEnginePage::SavePage}) {
        QVERIFY2(!menu->actions().contains(m_browser->view()->pageAction(own)),
            "Back and Save page are the control's own commands");
    }
    // Entries of the engine that suit a link have to remain, so an almost empty menu does not pass
    // the checks for what is absent.
    QVERIFY2(entries.size() >= 4, qPrintable(entries.join(", ")));
    menu->close();
}

// ---- The renderer -----------------------------------------------------------------------------

void tst_PageArea::reloadAfterACrashLoadsThePageAgain()
{
    load("/target.html", "Target");
    const qint64 renderer = m_browser->view()->page()->renderProcessPid();
    // More than a formality: kill() with 0 signals the whole process group of the test, and with
    // -1 every process it may signal.
    QVERIFY(renderer > 0);
    ::kill(pid_t(renderer), SIGKILL);
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("This page stopped working"), Timeout);
    // The page that reports the crash is itself loaded into the view. Refreshing before it is
    // complete would interrupt that load and not test what a user does.
    QTRY_VERIFY_WITH_TIMEOUT(!m_browser->view()->page()->isLoading(), Timeout);
    m_server.resetCounts();
    // Has to go back to the address that was showing before the crash. The single request below,
    // counted after the reset, shows that the server was really asked and that the page was not
    // loaded twice.
    m_browser->Refresh();
    QTRY_COMPARE_WITH_TIMEOUT(title(), QString("Target"), Timeout);
    QCOMPARE(m_server.requestCount("/target.html"), 1);
}

// Supplies the program's main() for this class. The class is declared in a .cpp file, so the code
// moc generates for it has to be included after it, which the last line does.
QUENZAR1_E2E_MAIN(tst_PageArea)
#include "tst_pagearea.moc"
