// What the user hands the program's main window with the mouse, as in a browser: a file or a
// link dragged from another program (support/dragsource.cpp, as a file manager is one) onto the
// page opens in the page, unless the page takes the drop itself; a link dropped on the address
// box replaces its text; and a page's folder upload lets a folder be chosen. The drags go
// through the X server (xdotool), so XDND runs between the two programs as it does on a
// desktop. The real program's windows on the real services; the page area's questions are
// answered by the scripted dialogs.
#include "app/project.h"
#include "host/browser/browser.h"
#include "host/browser/pagewindow.h"
#include "host/browser/qtwebbrowser.h"
#include "host/forms/forms.h"
#include "host/forms/textbox.h"
#include "host/qt/qtservices.h"
#include "host/registry/registry.h"
#include "main_window/frmmain.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>
#include <memory>

using testsupport::HttpServer;
namespace x11 = testsupport::x11;

namespace {

using testsupport::Timeout;

// As QTRY_VERIFY waits, for a helper that returns a value.
bool waitFor(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(Timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace

class tst_DragDrop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void droppedOnThePage_data();
    void droppedOnThePage();
    void linkDroppedOnTheAddressBox_data();
    void linkDroppedOnTheAddressBox();
    void aFolderForThePage();

private:
    // Starts the drag source holding urls, away from where it is dragged to; its window's
    // middle on the screen.
    QPoint startSource(const QList<QUrl> &urls);
    void load(const QUrl &url, const QString &title);
    QVariant js(const QString &script);
    QWebEngineView *view() const;

    HttpServer m_server;
    QTemporaryDir m_dir;
    const std::unique_ptr<host::Registry> m_registry = host::createSystemRegistry();
    testsupport::ScriptedDialogs m_dialogs;
    std::unique_ptr<host::qt::QtServices> m_services;
    std::unique_ptr<host::browser::Browser> m_browser;
    std::unique_ptr<host::Runtime> m_runtime;
    frmMain *m_main = nullptr;
    std::unique_ptr<QProcess> m_source;
    QString m_sourceOutput;
};

void tst_DragDrop::initTestCase()
{
    QVERIFY2(QGuiApplication::platformName() == "xcb" && x11::windowManagerRunning(),
        "runs on an X display with a window manager (support/desktop.sh)");
    QVERIFY(m_server.listen());
    QVERIFY(m_dir.isValid());
    m_server.setPage("/start.html", "Start", "<p>the page before</p>");
    m_server.setPage("/target.html", "Target", "<p>the link's page</p>");
    // A page that takes files dropped on it itself, as an upload's drop zone does.
    m_server.setPage("/zone.html", "Zone",
        "<style>html, body { margin: 0; height: 100% }</style><script>"
        "addEventListener('dragover', e => e.preventDefault());"
        "addEventListener('drop', e => { e.preventDefault(); document.title = 'took ' + "
        "[...e.dataTransfer.files].map(f => f.name).join(); });</script>");
    QFile file(m_dir.filePath("dropped.html"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<title>Dropped</title><p>a file of the user's</p>");
}

void tst_DragDrop::init()
{
    m_services
        = std::make_unique<host::qt::QtServices>(QStringLiteral(QUENZAR1_APP_DIR), *m_registry);
    m_browser = std::make_unique<host::browser::Browser>(
        host::browser::BrowserContext::Settings {}, m_dialogs);
    m_runtime = std::make_unique<host::Runtime>(*m_services, *m_browser, projectIdentity());
    describeProject(*m_runtime);
    m_main = m_runtime->Show<frmMain>();
    QVERIFY(QTest::qWaitForWindowActive(m_main, Timeout));
    QTRY_VERIFY_WITH_TIMEOUT(m_main->isMaximized(), Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(view(), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(m_main->geometry(), x11::clientGeometry(m_main->winId()), Timeout);
    m_dialogs.asked.clear();
}

void tst_DragDrop::cleanup()
{
    if (m_source) {
        m_source->kill();
        m_source->waitForFinished();
        m_source.reset();
    }
    m_runtime.reset();
    m_browser.reset();
    m_services.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QWebEngineView *tst_DragDrop::view() const
{
    return m_main->WebBrowser1->findChild<QWebEngineView *>();
}

void tst_DragDrop::load(const QUrl &url, const QString &title)
{
    QSignalSpy done(m_main->WebBrowser1, &host::WebBrowser::DocumentComplete);
    m_main->WebBrowser1->Navigate(url.toString());
    QTRY_COMPARE_WITH_TIMEOUT(view()->title(), title, Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(!view()->page()->isLoading() && !done.isEmpty(), Timeout);
}

QVariant tst_DragDrop::js(const QString &script)
{
    QVariant result;
    bool done = false;
    view()->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!waitFor([&] { return done; }))
        qWarning("no answer to %s", qPrintable(script));
    return result;
}

QPoint tst_DragDrop::startSource(const QList<QUrl> &urls)
{
    // Low on the right of the screen, clear of the address box and of the page's top.
    const QRect screen = m_main->screen()->geometry();
    QStringList arguments {
        "--at", QStringLiteral("%1,%2").arg(screen.width() - 420).arg(screen.height() - 300)};
    for (const QUrl &url : urls)
        arguments << url.toString();
    m_source = std::make_unique<QProcess>();
    m_sourceOutput.clear();
    connect(m_source.get(), &QProcess::readyReadStandardOutput, this,
        [this] { m_sourceOutput += QString::fromUtf8(m_source->readAllStandardOutput()); });
    m_source->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_source->start(QStringLiteral(QUENZAR1_DRAG_SOURCE), arguments);
    if (!m_source->waitForStarted()
        || !waitFor([this] { return m_sourceOutput.contains("ready "); }))
        return {};
    const WId window = m_sourceOutput.section("ready ", 1).section('\n', 0, 0).toULongLong();
    // Framed by the window manager, in front.
    if (!waitFor([window] {
            return x11::frameGeometry(window) != x11::clientGeometry(window)
                && x11::stacking().value(x11::stacking().size() - 1) == window;
        }))
        return {};
    return x11::clientGeometry(window).center();
}

void tst_DragDrop::droppedOnThePage_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("dragged"); // file, link
    QTest::addColumn<QString>("title"); // what the page shows after the drop
    QTest::addColumn<bool>("opened"); // the page area went to what was dropped
    QTest::newRow("an HTML file") << "/start.html"
                                  << "file"
                                  << "Dropped" << true;
    QTest::newRow("a link") << "/start.html"
                            << "link"
                            << "Target" << true;
    QTest::newRow("a page that takes the file itself") << "/zone.html"
                                                       << "file"
                                                       << "took dropped.html" << false;
}

void tst_DragDrop::droppedOnThePage()
{
    QFETCH(QString, page);
    QFETCH(QString, dragged);
    QFETCH(QString, title);
    QFETCH(bool, opened);
    load(m_server.url(page), page == "/zone.html" ? "Zone" : "Start");
    QSignalSpy completed(m_main->WebBrowser1, &host::WebBrowser::DocumentComplete);
    const QUrl url = dragged == "file" ? QUrl::fromLocalFile(m_dir.filePath("dropped.html"))
                                       : m_server.url("/target.html");
    const QPoint from = startSource({url});
    QVERIFY(!from.isNull());
    const QPoint onPage = view()->mapToGlobal(QPoint(200, 150));
    x11::dragInto(from, onPage);
    QTRY_VERIFY2_WITH_TIMEOUT(
        m_sourceOutput.contains("ended"), qPrintable(m_sourceOutput), Timeout);
    // What the user sees: the page, and the windows it opened (the engine's own opens the
    // dropped address in one, 800 x 600, where a file is refused).
    const auto seen = [this] {
        QStringList windows;
        for (host::browser::PageWindow *window : m_browser->pageWindows().windows()) {
            windows << QStringLiteral("%1x%2 \"%3\"")
                           .arg(window->width())
                           .arg(window->height())
                           .arg(window->browser()->view()->title());
        }
        return QStringLiteral("the page \"%1\", windows: %2")
            .arg(view()->title(), windows.join(", "));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(view()->title() == title, qPrintable(seen()), Timeout);
    QCOMPARE(view()->url(), opened ? url : m_server.url(page));
    QVERIFY2(m_browser->pageWindows().windows().isEmpty(), qPrintable(seen()));
    // A load of the page area's like a link's: its events come.
    if (opened)
        QTRY_VERIFY_WITH_TIMEOUT(!completed.isEmpty(), Timeout);
    QCOMPARE(m_main->Text1->text(), QString("http://"));
}

void tst_DragDrop::linkDroppedOnTheAddressBox_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::newRow("the address box as it starts") << "http://" << 7;
    QTest::newRow("an address typed, the cursor inside it") << "http://example.org/path" << 12;
}

// The link replaces the text, as a browser's address box takes it; nothing goes anywhere until
// GO! is clicked.
void tst_DragDrop::linkDroppedOnTheAddressBox()
{
    QFETCH(QString, before);
    QFETCH(int, cursor);
    load(m_server.url("/start.html"), "Start");
    m_main->Text1->setText(before);
    m_main->Text1->setCursorPosition(cursor);
    const QUrl link = m_server.url("/target.html");
    const QPoint from = startSource({link});
    QVERIFY(!from.isNull());
    host::design::TextBox *box = m_main->Text1;
    x11::dragInto(from, box->mapToGlobal(QPoint(box->width() / 2, box->height() / 2)));
    QTRY_VERIFY2_WITH_TIMEOUT(
        m_sourceOutput.contains("ended"), qPrintable(m_sourceOutput), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(box->text(), link.toString(), Timeout);
    QCOMPARE(view()->title(), QString("Start"));
    // One edit, as typing it would be: Ctrl+Z gives the text before back.
    box->undo();
    QCOMPARE(box->text(), before);
}

// <input type=file webkitdirectory>: the user chooses a folder, and the page is handed the
// files in it (and, as from Chromium, an entry "." for each folder).
void tst_DragDrop::aFolderForThePage()
{
    QDir folder(m_dir.filePath("chosen"));
    QVERIFY(folder.mkpath("inner"));
    for (const char *name : {"a.txt", "inner/b.txt"}) {
        QFile file(folder.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("in the folder");
    }
    m_server.setPage("/upload.html", "Upload",
        "<style>input { display: block; width: 400px; height: 100px }</style>"
        "<input id=it type=file webkitdirectory><script>"
        "document.getElementById('it').onchange = e => { document.title = [...e.target.files]"
        ".filter(f => f.name != '.').map(f => f.webkitRelativePath).sort().join(); };</script>");
    load(m_server.url("/upload.html"), "Upload");
    m_dialogs.fileAnswers.push_back({folder.path()});
    const QVariantList box = js("(function () { const r = document.getElementById('it')"
                                ".getBoundingClientRect(); return [r.left + r.width / 2, "
                                "r.top + r.height / 2]; })()")
                                 .toList();
    QCOMPARE(box.size(), 2);
    x11::click(view()->mapToGlobal(QPoint(box[0].toInt(), box[1].toInt())));
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.asked.size(), 1, Timeout);
    QCOMPARE(m_dialogs.asked.first(), QString("folder"));
    QTRY_COMPARE_WITH_TIMEOUT(view()->title(), QString("chosen/a.txt,chosen/inner/b.txt"), Timeout);
}

QUENZAR1_E2E_MAIN(tst_DragDrop)
#include "tst_dragdrop.moc"
