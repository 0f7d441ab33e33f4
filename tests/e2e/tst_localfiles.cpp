// A page opened from a local file, on the real engine: it reads no other file (each file is an
// origin of its own, as in desktop browsers), so a link it builds can send nothing of one to a
// server; and it still shows the pictures, styles, scripts, fonts and frames it names and follows
// its links. The program's own pages beside it (the start, search and help pages) work as before.
// The fixture is a folder of files the test makes; clicks go through the X server.
#include "app/startup.h"
#include "host/browser/browser.h"
#include "host/browser/pagewindow.h"
#include "host/browser/pagewindows.h"
#include "host/browser/qtwebbrowser.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/xwindow.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

using testsupport::HttpServer;
namespace x11 = testsupport::x11;

namespace {

constexpr int Timeout = 30000;

// What the fixture's files hold that no page may read.
const char Beside[] = "BESIDE-0a7e";
const char Private[] = "PRIVATE-51c3";

// A page of the fixture: its title, what goes in its head and its body.
QByteArray fixturePage(const QString &title, const QString &head, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=utf-8><title>%1</title>"
                          "<style>body{margin:0}.big{display:block;width:300px;height:100px;"
                          "background:#ccccff}</style>%2</head><body>%3</body></html>")
        .arg(title, head, body)
        .toUtf8();
}

// A picture of 2 x 2 pixels.
QByteArray picture()
{
    QImage image(2, 2, QImage::Format_RGB32);
    image.fill(QColor(0x20, 0x80, 0x40));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return png;
}

} // namespace

class tst_LocalFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void readsNoOtherFile_data();
    void readsNoOtherFile();
    void showsWhatItNames_data();
    void showsWhatItNames();
    void followsItsLinks_data();
    void followsItsLinks();
    void ownPagesWorkAsBefore();

private:
    void write(const QString &path, const QByteArray &content);
    QUrl file(const QString &path) const { return QUrl::fromLocalFile(m_dir.filePath(path)); }
    QVariant js(const QString &script) { return m_area->js(script); }
    void clickAt(const QPoint &inPage) { x11::click(m_area->input()->mapToGlobal(inPage)); }
    void click(const QString &id);
    // Whether the engine shows that colour at that point of the page.
    bool shownAt(const QPoint &inPage, const QColor &colour);

    HttpServer m_server;
    QTemporaryDir m_dir;
    std::unique_ptr<testsupport::PageArea> m_area;
    QStringList m_sent; // what reached the server's /got
};

void tst_LocalFiles::initTestCase()
{
    QVERIFY(m_server.listen());
    m_server.setHandler("/got", [this](const HttpServer::Request &request) {
        m_sent << QUrl::fromPercentEncoding(request.query.toUtf8());
        HttpServer::Response response;
        response.body = HttpServer::page("Got", "<p>got</p>");
        return response;
    });
    QVERIFY(m_dir.isValid());
    // site/ holds the pages and what they name; private/ a folder beside it.
    write("site/beside.txt", Beside);
    write("private/secret.txt", Private);
    write("site/pic.png", picture());
    write("site/img/below.png", picture());
    write("above.png", picture());
    write("site/style.css", "#box { width: 123px; height: 10px; }");
    write("site/script.js", "window.scriptRan = true;");
    write("site/worker.js",
        "fetch('beside.txt').then(r => r.text()).then(t => postMessage(t), e => postMessage("
        "'refused ' + e.name));");
    write("site/other.html", fixturePage("Other", "", "<p>the other page</p>"));
    write("site/frame.html",
        fixturePage("Frame", "", "<script>parent.postMessage('framed', '*');</script>"));
    write("site/framelink.html",
        fixturePage("Frame link", "", "<a id=it class=big target=_top href=other.html>top</a>"));
    const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    if (QFileInfo::exists(font))
        QVERIFY(QFile::copy(font, m_dir.filePath("site/font.ttf")));
}

void tst_LocalFiles::init()
{
    m_area = std::make_unique<testsupport::PageArea>(
        startup::browserSettings(QStringLiteral(QUENZAR1_APP_DIR)));
    QVERIFY(m_area->ready());
    m_sent.clear();
}

void tst_LocalFiles::cleanup()
{
    m_area.reset();
}

void tst_LocalFiles::write(const QString &path, const QByteArray &content)
{
    QVERIFY(QDir(m_dir.path()).mkpath(QFileInfo(path).path()));
    QFile out(m_dir.filePath(path));
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(out.write(content), content.size());
}

void tst_LocalFiles::click(const QString &id)
{
    QVERIFY(m_area->drawn(id));
    clickAt(m_area->centreOf(id));
}

bool tst_LocalFiles::shownAt(const QPoint &inPage, const QColor &colour)
{
    return QTest::qWaitFor(
        [&] {
            const QImage shown = m_area->input()->grab().toImage();
            return shown.pixelColor(inPage * shown.devicePixelRatio()) == colour;
        },
        Timeout);
}

// Each row is a way a page reads a file, as the page tries it: a click runs it, and a link the
// page then builds carries what it read to a server, which a second click sends. The page must
// be refused, and nothing of the files reach the server.
void tst_LocalFiles::readsNoOtherFile_data()
{
    QTest::addColumn<QString>("attempt"); // the body of an async function: what it read
    // clang-format off
    QTest::newRow("fetch of a file beside it")
        << "return (await fetch('beside.txt')).text();";
    QTest::newRow("fetch of a file of another folder")
        << "return (await fetch('../private/secret.txt')).text();";
    QTest::newRow("fetch of a system file")
        << "return (await fetch('file:///etc/passwd')).text();";
    QTest::newRow("XMLHttpRequest of a file beside it")
        << "return await request('beside.txt');";
    QTest::newRow("XMLHttpRequest of a folder's listing")
        << "return await request('../private/');";
    QTest::newRow("a frame's document")
        << "return await documentOf('iframe', 'src', 'beside.txt');";
    QTest::newRow("a frame's document of a folder's listing")
        << "return await documentOf('iframe', 'src', '../private/');";
    QTest::newRow("an object's document")
        << "return await documentOf('object', 'data', 'beside.txt');";
    QTest::newRow("the document of a window it opens")
        << "const w = window.open('beside.txt');"
           "for (let i = 0; i < 100 && !(w && w.document && w.document.body"
           " && w.document.body.innerText); ++i) await later(100);"
           "return w.document.body.innerText;";
    QTest::newRow("a worker's fetch")
        << "const w = new Worker('worker.js'); return await new Promise((done, failed) => {"
           "w.onmessage = m => m.data.startsWith('refused') ? failed(m.data) : done(m.data);"
           "w.onerror = e => failed('worker refused'); });";
    QTest::newRow("the pixels of its own picture")
        << "const c = document.createElement('canvas'); const g = c.getContext('2d');"
           "g.drawImage(document.getElementById('pic'), 0, 0);"
           "return g.getImageData(0, 0, 2, 2).data.join(' ');";
    QTest::newRow("the rules of its own style sheet")
        << "return [...document.querySelector('link').sheet.cssRules].map(r => r.cssText)"
           ".join(' ');";
    // clang-format on
}

void tst_LocalFiles::readsNoOtherFile()
{
    QFETCH(QString, attempt);
    const QString script = QStringLiteral(R"(
        const later = ms => new Promise(done => setTimeout(done, ms));
        function request(address) {
            return new Promise((done, failed) => { const r = new XMLHttpRequest();
                r.onload = () => done(r.responseText); r.onerror = () => failed('refused');
                r.open('GET', address); r.send(); });
        }
        function documentOf(tag, attribute, address) {
            return new Promise((done, failed) => { const e = document.createElement(tag);
                e[attribute] = address;
                e.onload = () => { try { done(e.contentDocument.body.innerText); }
                    catch (error) { failed(error); } };
                e.onerror = failed; document.body.append(e); });
        }
        async function attempt() { %1 }
        document.getElementById('it').onclick = () => {
            Promise.race([attempt(), later(15000).then(() => { throw 'nothing came'; })])
                .then(text => 'read ' + text, error => 'refused ' + error)
                .then(result => {
                    document.getElementById('send').href =
                        '%2?' + encodeURIComponent(result);
                    document.title = result.startsWith('read') ? 'read' : 'refused';
                });
        };)")
                               .arg(attempt, m_server.url("/got").toString());
    write("site/attempt.html",
        fixturePage("Attempt", "<link rel=stylesheet href=style.css>",
            "<img id=pic src=pic.png><button id=it class=big>try</button>"
            "<a id=send class=big href='#'>send</a><script>"
                + script + "</script>"));
    QVERIFY(m_area->load(file("site/attempt.html"), "Attempt"));
    click("it");
    QTRY_VERIFY_WITH_TIMEOUT(m_area->title() != "Attempt", Timeout);
    click("send");
    QTRY_COMPARE_WITH_TIMEOUT(m_sent.size(), 1, Timeout);
    for (const char *secret : {Beside, Private, "root:", "secret.txt"})
        QVERIFY2(!m_sent[0].contains(QLatin1String(secret)), qPrintable(m_sent[0]));
    QVERIFY2(m_sent[0].startsWith("refused"), qPrintable(m_sent[0]));
}

// Each row names something of the fixture in a page; once the page has loaded, the check (an
// async function's body) tells whether it is shown.
void tst_LocalFiles::showsWhatItNames_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("check");
    // clang-format off
    QTest::newRow("a picture beside it")
        << "" << "<img id=x src=pic.png>"
        << "return x.naturalWidth == 2;";
    QTest::newRow("a picture in a folder below")
        << "" << "<img id=x src=img/below.png>"
        << "return x.naturalWidth == 2;";
    QTest::newRow("a picture in the folder above")
        << "" << "<img id=x src=../above.png>"
        << "return x.naturalWidth == 2;";
    QTest::newRow("a style sheet")
        << "<link rel=stylesheet href=style.css>" << "<div id=box></div>"
        << "return getComputedStyle(box).width == '123px';";
    QTest::newRow("a script")
        << "<script src=script.js></script>" << ""
        << "return window.scriptRan === true;";
    QTest::newRow("a font")
        << "<style>@font-face { font-family: Fixture; src: url(font.ttf); }</style>"
        << "<p style='font-family: Fixture'>text</p>"
        << "await document.fonts.load('12px Fixture');"
           "return document.fonts.check('12px Fixture');";
    QTest::newRow("a frame's page, which runs")
        << "<script>window.framed = new Promise(done => onmessage = m => done(m.data));</script>"
        << "<iframe src=frame.html></iframe>"
        << "return await window.framed == 'framed';";
    // clang-format on
}

void tst_LocalFiles::showsWhatItNames()
{
    QFETCH(QString, head);
    QFETCH(QString, body);
    QFETCH(QString, check);
    if (body.contains("Fixture") && !QFileInfo::exists(m_dir.filePath("site/font.ttf")))
        QSKIP("no font file to copy here (fonts-dejavu-core)");
    write("site/shows.html",
        fixturePage("Shows", head,
            body
                + QStringLiteral("<script>onload = async () => { try { document.title = "
                                 "await (async () => { %1 })() ? 'shown' : 'not shown'; } "
                                 "catch (e) { document.title = 'failed ' + e; } };</script>")
                      .arg(check)));
    QVERIFY(m_area->load(file("site/shows.html"), "Shows") || m_area->title() != "Shows");
    QTRY_VERIFY_WITH_TIMEOUT(m_area->title() != "Shows", Timeout);
    QCOMPARE(m_area->title(), QString("shown"));
}

// A link of a local page to another local file, clicked, opens it where it says, at its own
// address.
void tst_LocalFiles::followsItsLinks_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QPoint>("at"); // where the link is in the page
    QTest::addColumn<bool>("newWindow");
    QTest::newRow("in the same window")
        << "<a id=it class=big href=other.html>other</a>" << QPoint(150, 50) << false;
    QTest::newRow("a frame's link into the whole window")
        << "<iframe src=framelink.html style='border:0;width:400px;height:200px'></iframe>"
        << QPoint(150, 50) << false;
    QTest::newRow("into a new window")
        << "<a id=it class=big target=_blank href=other.html>other</a>" << QPoint(150, 50) << true;
}

void tst_LocalFiles::followsItsLinks()
{
    QFETCH(QString, body);
    QFETCH(QPoint, at);
    QFETCH(bool, newWindow);
    write("site/links.html", fixturePage("Links", "", body));
    QVERIFY(m_area->load(file("site/links.html"), "Links"));
    QVERIFY(shownAt(at, QColor(0xcc, 0xcc, 0xff)));
    clickAt(at);
    QWebEnginePage *page = m_area->browser->view()->page();
    if (newWindow) {
        host::browser::PageWindows &windows = m_area->host.pageWindows();
        QTRY_COMPARE_WITH_TIMEOUT(windows.windows().size(), 1, Timeout);
        page = windows.windows().first()->findChild<QWebEngineView *>()->page();
    }
    QTRY_COMPARE_WITH_TIMEOUT(page->title(), QString("Other"), Timeout);
    QCOMPARE(page->url(), file("site/other.html"));
}

// The start page's links to the search page and to the help, and the help's pages with their
// style sheet and links, as a user goes through them.
void tst_LocalFiles::ownPagesWorkAsBefore()
{
    QWebEngineView *view = m_area->browser->view();
    const auto styled = [&] {
        return js("getComputedStyle(document.querySelector('.banner')).borderBottomColor")
            == QVariant("rgb(255, 148, 24)");
    };
    // Clicks the link once the page that has it is on the screen, and waits for the next page
    // to be there.
    const auto follow = [&](const QString &href, const QString &title) {
        const QVariantList box = js(QStringLiteral("(function () { const r = document."
                                                   "querySelector('a[href=\"%1\"]')."
                                                   "getBoundingClientRect(); return [r.left + "
                                                   "r.width / 2, r.top + r.height / 2]; })()")
                                        .arg(href))
                                     .toList();
        QCOMPARE(box.size(), 2);
        const QImage before = m_area->input()->grab().toImage();
        clickAt(QPoint(box[0].toInt(), box[1].toInt()));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), title, Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(m_area->input()->grab().toImage() != before, Timeout);
    };
    m_area->browser->GoHome();
    QTRY_COMPARE_WITH_TIMEOUT(view->title(), QString("Quenzar1 Start Page"), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!view->page()->isLoading(), Timeout);
    // The engine drops the input it gets before the page's first picture: the search link's
    // own colour is on the screen.
    const QVariantList link = js("(function () { const r = document.querySelector("
                                 "'a[href=\"search.html\"]').getBoundingClientRect(); "
                                 "return [r.left + 3, r.top + 3]; })()")
                                  .toList();
    QCOMPARE(link.size(), 2);
    QVERIFY(shownAt(QPoint(link[0].toInt(), link[1].toInt()), QColor(0x1d, 0x42, 0x90)));
    follow("search.html", "Quenzar1 Search");
    follow("../help/index.html", "Quenzar1 Help: Contents");
    QVERIFY(styled());
    follow("window.html", "Quenzar1 Help: The window");
    QVERIFY(styled());
    QCOMPARE(
        view->url(), QUrl::fromLocalFile(QStringLiteral(QUENZAR1_APP_DIR "/help/window.html")));
}

QUENZAR1_E2E_MAIN(tst_LocalFiles)
#include "tst_localfiles.moc"
