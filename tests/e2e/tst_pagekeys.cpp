// The page area's keys as a user presses them, on the real engine under openbox: the key goes
// through the X server to whatever has the focus. While the page has it, the page gets the key
// first; the page area acts only on a key the page did not take, as desktop browsers do.
#include "host/browser/qtwebbrowser.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

using testsupport::HttpServer;
using testsupport::PageArea;
namespace x11 = testsupport::x11;
using testsupport::Timeout;

namespace {

// Records every key a page is given in the tab's session storage, which the pages of the server
// share: a key can start a reload or go back before the next key comes, and that key then goes
// to the next document. With #takes in its address a page takes each key (preventDefault), as
// a code editor does with its own keys.
const char Record[] = "<script>document.addEventListener('keydown', e => {"
                      " const seen = JSON.parse(sessionStorage.seen || '[]'); seen.push(e.key);"
                      " sessionStorage.seen = JSON.stringify(seen);"
                      " if (location.hash === '#takes') e.preventDefault(); });</script>";
const QString KeysPage
    = QStringLiteral("<div id=it style='display:block;width:400px;height:200px;background:#ccf'>"
                     "keys</div><img src='/held.png'>")
    + Record;

} // namespace

class tst_PageKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void thePageFirst_data();
    void thePageFirst();
    void findFromBesideThePage();

private:
    // The keys the pages have seen so far.
    QString seen()
    {
        return m_area->js("JSON.parse(sessionStorage.seen || '[]').join(' ')").toString();
    }
    // Until the page has seen the key and the engine has answered for it: a key sent after it
    // comes back after it.
    bool keyDone(const QString &key);

    HttpServer m_server;
    std::unique_ptr<PageArea> m_area;
    bool m_fresh = false; // the last request for the keys page wanted no cached copy
};

void tst_PageKeys::initTestCase()
{
    QVERIFY(m_server.listen());
    // A reload that bypasses the cache asks the server for no cached copy; a plain one does not.
    m_server.setHandler("/keys.html", [this](const HttpServer::Request &request) {
        m_fresh = request.headers.value("cache-control").contains("no-cache");
        HttpServer::Response page;
        page.body = HttpServer::page("Keys", KeysPage);
        return page;
    });
    m_server.setPage("/before.html", "Before", QStringLiteral("<p>before</p>") + Record);
    HttpServer::Response held;
    held.contentType = "image/png";
    held.hold = true;
    m_server.setResponse("/held.png", held);
}

void tst_PageKeys::init()
{
    m_area = std::make_unique<PageArea>(host::browser::BrowserContext::Settings {});
    QVERIFY(m_area->ready());
}

void tst_PageKeys::cleanup()
{
    m_server.release("/held.png");
    m_area.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
}

bool tst_PageKeys::keyDone(const QString &key)
{
    x11::key(QStringLiteral("shift"));
    return QTest::qWaitFor(
        [&] { return seen().contains(key + QStringLiteral(" Shift")); }, Timeout);
}

void tst_PageKeys::thePageFirst_data()
{
    QTest::addColumn<QString>("keys"); // as xdotool names them
    QTest::addColumn<QString>("key"); // as the page names it
    QTest::addColumn<QString>("does"); // what the page area does with it
    QTest::addColumn<bool>("pageTakes");
    QTest::addColumn<bool>("acts");
    const struct
    {
        const char *keys, *key, *does;
        bool pageKeepsIt; // when the page takes it
    } cases[] = {
        {"ctrl+f", "f", "find", true},
        {"F3", "F3", "find", true},
        {"ctrl+p", "p", "print", true},
        {"F5", "F5", "reload", true},
        {"ctrl+r", "r", "reload", true},
        {"ctrl+shift+r", "R", "fresh reload", true},
        {"shift+F5", "F5", "fresh reload", true},
        {"ctrl+0", "0", "zoom", true},
        {"ctrl+minus", "-", "zoom", true},
        {"alt+Left", "ArrowLeft", "back", true},
        {"ctrl+l", "l", "address box", true},
        {"alt+d", "d", "address box", true},
        {"F6", "F6", "address box", true},
        // The engine never says whether the page took Esc; it stops a load all the same.
        {"Escape", "Escape", "stop", false},
    };
    for (const auto &c : cases) {
        QTest::newRow(qPrintable(QStringLiteral("%1, the page leaves it").arg(c.keys)))
            << c.keys << c.key << c.does << false << true;
        QTest::newRow(qPrintable(QStringLiteral("%1, the page takes it").arg(c.keys)))
            << c.keys << c.key << c.does << true << !c.pageKeepsIt;
    }
}

void tst_PageKeys::thePageFirst()
{
    QFETCH(QString, keys);
    QFETCH(QString, key);
    QFETCH(QString, does);
    QFETCH(bool, pageTakes);
    QFETCH(bool, acts);
    QVERIFY(m_area->load(m_server.url("/before.html"), "Before"));
    // The page keeps loading (an image the server holds) for Esc to have something to stop.
    QUrl address = m_server.url("/keys.html");
    if (pageTakes)
        address.setFragment(QStringLiteral("takes"));
    m_area->browser->Navigate(address.toString());
    QTRY_COMPARE_WITH_TIMEOUT(m_area->title(), QString("Keys"), Timeout);
    QVERIFY(m_area->drawn("it"));
    QVERIFY(m_area->browser->view()->page()->isLoading());
    m_area->browser->view()->setZoomFactor(2.0);
    // The window's address box, which Tab reaches after the page.
    auto *addressBox = new QLineEdit(QStringLiteral("typed"), m_area->window);
    m_area->window->layout()->addWidget(addressBox);
    x11::click(m_area->input()->mapToGlobal(m_area->centreOf("it")));
    QTRY_VERIFY_WITH_TIMEOUT(m_area->input()->hasFocus(), Timeout);
    m_server.resetCounts();

    x11::key(keys);
    // A key that takes the focus from the page: the next key the page gets is not there to wait
    // for.
    if (does == "address box" && !pageTakes)
        QTRY_VERIFY_WITH_TIMEOUT(seen().split(' ').contains(key), Timeout);
    else
        QVERIFY2(keyDone(key), qPrintable(seen()));
    QWebEngineView *view = m_area->browser->view();
    QWidget *findBar = m_area->browser->findBar();
    // Back and Stop end in the engine a moment later; the rest is done once the key is. Where
    // the page area must not act, two seconds show that it does not.
    const auto soon = [acts](const std::function<bool()> &done) {
        return QTest::qWaitFor(done, acts ? Timeout : 2000);
    };
    const bool acted = does == "find" ? findBar && findBar->isVisible()
        : does == "print"             ? m_area->dialogs.asked.contains("print")
        : does == "reload"            ? m_server.requestCount("/keys.html") == 1 && !m_fresh
        : does == "fresh reload"      ? m_server.requestCount("/keys.html") == 1 && m_fresh
        : does == "zoom"              ? view->zoomFactor() < 2.0
        : does == "back"              ? soon([&] { return m_area->title() == "Before"; })
        : does == "address box"
        ? soon([&] { return addressBox->hasFocus() && addressBox->selectedText() == "typed"; })
        : soon([&] { return !view->page()->isLoading(); });
    QCOMPARE(acted, acts);
}

// Beside the page, in the address box of its window, Ctrl+F opens the page's find bar.
void tst_PageKeys::findFromBesideThePage()
{
    auto *address = new QLineEdit(m_area->window);
    m_area->window->layout()->addWidget(address);
    QVERIFY(m_area->load(m_server.url("/before.html"), "Before"));
    x11::click(address->mapToGlobal(address->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(address->hasFocus(), Timeout);
    x11::key(QStringLiteral("ctrl+f"));
    QTRY_VERIFY_WITH_TIMEOUT(
        m_area->browser->findBar() && m_area->browser->findBar()->isVisible(), Timeout);
}

QUENZAR1_E2E_MAIN(tst_PageKeys)
#include "tst_pagekeys.moc"
