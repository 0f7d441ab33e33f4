// Windows opened and closed again and again, quickly, as an impatient user does, in a Wayland
// session with a seat (support/wayland.sh): About (its menu item, then Esc), Cool Links (its
// menu item, then the close button of its title bar) and a window a page opens (a link with a
// target, then the window's close button). Debian 12's Qt 6.4 Wayland plugin reads frame
// callbacks on a thread of its own and aborted the program when a window went while one was
// arriving; the program must outlive every cycle. ctest runs it with that race made wide
// (support/framerace.cpp preloaded), where a window that goes with a frame in flight all but
// always meets it. The real program on the real services.
//
// QUENZAR1_CYCLES sets the number of cycles of About and of Cool Links (20 unless told), and
// of page windows half as many.
#include "about/frmabout.h"
#include "app/project.h"
#include "host/browser/browser.h"
#include "host/browser/pagewindow.h"
#include "host/browser/qtbrowserdialogs.h"
#include "host/browser/qtwebbrowser.h"
#include "host/forms/forms.h"
#include "host/qt/qtservices.h"
#include "host/registry/registry.h"
#include "info_windows/frmlinks.h"
#include "main_window/frmmain.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/seat.h"
#include "tests/support/timeout.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <cstdio>

namespace seat = testsupport::seat;
using testsupport::Timeout;

namespace {

int cycles()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUENZAR1_CYCLES", &ok);
    return ok && n > 0 ? n : 20;
}

// Where the compositor shows the window, once it does. Read once and kept: the compositor
// finds a window by its title, and a page window's title changes when its page loads, on our
// side before the compositor's, so that two readings in a row can disagree.
QRect shownSurface(const QWidget *window)
{
    QRect surface;
    const bool shown = QTest::qWaitFor(
        [&] {
            surface = seat::surfaceOnScreen(window);
            return !surface.isEmpty();
        },
        Timeout);
    return shown ? surface : QRect();
}

// The close button of the title bar Qt 6.4 draws on Wayland: 18 pixels wide, 8 from the right
// edge, in the middle of the 30-pixel bar.
void clickCloseButton(const QRect &surface)
{
    seat::click(QPoint(surface.right() + 1 - 8 - 9, surface.top() + 15));
}

void progress(const char *what, int done)
{
    // Where an abort stopped the run, for the one counting.
    std::printf("%s: %d cycles\n", what, done);
    std::fflush(stdout);
}

} // namespace

class tst_WindowCycles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(seat::onWayland() && seat::desktopRunning(),
            "runs in a Wayland session with a seat (support/wayland.sh)");
        QVERIFY(m_server.listen());
    }

    void cleanup()
    {
        m_runtime.reset();
        m_browser.reset();
        m_services.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void formCycles_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("About, Esc") << "frmAbout";
        QTest::newRow("Cool Links, close button") << "frmLinks";
    }

    void formCycles()
    {
        QFETCH(QString, window);
        m_services
            = std::make_unique<host::qt::QtServices>(QStringLiteral(QUENZAR1_APP_DIR), *m_registry);
        m_browser = std::make_unique<host::browser::Browser>(
            host::browser::BrowserContext::Settings {}, m_dialogs);
        m_runtime = std::make_unique<host::Runtime>(*m_services, *m_browser, projectIdentity());
        describeProject(*m_runtime);
        auto *main = m_runtime->Show<frmMain>();
        QTRY_VERIFY_WITH_TIMEOUT(main->isMaximized(), Timeout);
        QAction *item = window == "frmAbout" ? main->AboutMnu : main->CoolLinksMnu;
        const host::FormName name(window == "frmAbout" ? "frmAbout" : "frmLinks");
        for (int i = 0; i < cycles(); ++i) {
            item->trigger();
            QPointer<host::Form> form = m_runtime->instance(name);
            QVERIFY(form);
            // Closed as soon as it is on the screen and has the keyboard, while it still draws.
            QTRY_VERIFY_WITH_TIMEOUT(
                form->windowHandle() && form->windowHandle()->isExposed(), Timeout);
            QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), form->windowHandle(), Timeout);
            if (window == "frmAbout") {
                seat::key(QStringLiteral("Escape"));
            } else {
                const QRect surface = shownSurface(form);
                QVERIFY(!surface.isEmpty());
                clickCloseButton(surface);
            }
            QTRY_VERIFY_WITH_TIMEOUT(!m_runtime->instance(name), Timeout);
            if (i % 10 == 9)
                progress(qPrintable(window), i + 1);
        }
    }

    // A window a page opens, closed with its title bar's close button as soon as it shows.
    void pageWindowCycles()
    {
        m_server.setPage("/target.html", "Target", "<p>the new window's page</p>");
        m_server.setPage("/links.html", "Links",
            "<style>#it{display:block;width:400px;height:200px;background:#ccf}</style>"
            "<a id=it href='/target.html' target='_blank'>new window</a>");
        testsupport::ScriptedDialogs dialogs;
        host::browser::Browser context(
            {m_server.url("/links.html"), m_server.url("/links.html"), {}}, dialogs);
        QWidget window;
        window.setWindowTitle(QStringLiteral("Opener"));
        window.resize(800, 600);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *browser = context.createPageArea(&window);
        layout->addWidget(browser);
        window.show();
        QSignalSpy done(browser, &host::WebBrowser::DocumentComplete);
        browser->Navigate(m_server.url("/links.html").toString());
        QTRY_VERIFY_WITH_TIMEOUT(!done.isEmpty(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!seat::contentOnScreen(&window).isEmpty(), Timeout);
        // The engine drops a click that comes before the page's first frame.
        QVERIFY(testsupport::drawn(browser->view(), "it"));
        // Half as many: each starts a page of its own.
        for (int i = 0; i < std::max(1, cycles() / 2); ++i) {
            QSignalSpy opened(
                &context.pageWindows(), &host::browser::PageWindows::pageWindowOpened);
            QWidget *view = browser->view()->focusProxy();
            seat::click(view, QPoint(100, 50));
            QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, Timeout);
            QPointer<QWidget> page = context.pageWindows().windows().value(0);
            QVERIFY(page);
            QTRY_VERIFY_WITH_TIMEOUT(
                page->windowHandle() && page->windowHandle()->isExposed(), Timeout);
            const QRect surface = shownSurface(page);
            QVERIFY(!surface.isEmpty());
            clickCloseButton(surface);
            QTRY_VERIFY_WITH_TIMEOUT(!page, Timeout);
            if (i % 10 == 9)
                progress("page window", i + 1);
        }
    }

private:
    testsupport::HttpServer m_server;
    const std::unique_ptr<host::Registry> m_registry = host::createSystemRegistry();
    host::browser::QtBrowserDialogs m_dialogs;
    std::unique_ptr<host::qt::QtServices> m_services;
    std::unique_ptr<host::browser::Browser> m_browser;
    std::unique_ptr<host::Runtime> m_runtime;
};

QUENZAR1_E2E_MAIN(tst_WindowCycles)
#include "tst_windowcycles.moc"
