// The program's windows on a desktop with a window manager (openbox, see support/desktop.sh), as
// the X server and the window manager see them: their icons, the buttons and border they ask
// for, where the focus goes when a box closes, the keys of the Yes/No box, the restored main
// window, the address box's selection and the pointers. The real program on the real services.
// The cases of the keyboard, the pointer and the focus run a second time in a Wayland session
// with a seat (support/wayland.sh); those of X11's own hints only on X11.
#include "about/frmabout.h"
#include "app/project.h"
#include "host/browser/browser.h"
#include "host/browser/qtbrowserdialogs.h"
#include "host/forms/forms.h"
#include "host/qt/qtservices.h"
#include "host/registry/registry.h"
#include "host/webbrowser.h"
#include "info_windows/frmlinks.h"
#include "info_windows/frmmurmilo.h"
#include "info_windows/frmmurmilo2.h"
#include "main_window/frmmain.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/seat.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <functional>

namespace x11 = testsupport::x11;
namespace seat = testsupport::seat;
using testsupport::Timeout;

namespace {

// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr quint32 MwmHintsFunctions = 1, MwmHintsDecorations = 2;
constexpr quint32 MwmFuncAll = 1, MwmFuncResize = 2, MwmFuncMinimize = 8, MwmFuncMaximize = 16;
constexpr quint32 MwmDecorAll = 1, MwmDecorMinimize = 32, MwmDecorMaximize = 64;

// Whether the window's _NET_WM_ICON has a pixel that is not fully transparent (ARGB items after
// each width and height).
bool iconShowsSomething(WId window)
{
    const QList<quint32> icon = x11::cardinals(window, "_NET_WM_ICON");
    for (qsizetype i = 0; i + 1 < icon.size();) {
        const qsizetype pixels = qsizetype(icon[i]) * icon[i + 1];
        for (qsizetype p = i + 2; p < i + 2 + pixels && p < icon.size(); ++p) {
            if (icon[p] >> 24)
                return true;
        }
        i += 2 + pixels;
    }
    return false;
}

// What the window asks the window manager for in its Motif hints.
struct Asked
{
    bool minimize = false;
    bool maximize = false;
    bool resize = false;
};
Asked askedFor(WId window)
{
    const QList<quint32> hints = x11::cardinals(window, "_MOTIF_WM_HINTS");
    if (hints.size() < 3)
        return {true, true, true}; // no hints: everything
    const quint32 flags = hints[0], functions = hints[1], decorations = hints[2];
    const bool allFunctions = !(flags & MwmHintsFunctions) || (functions & MwmFuncAll);
    const bool allDecorations = !(flags & MwmHintsDecorations) || (decorations & MwmDecorAll);
    Asked asked;
    asked.minimize = (allFunctions || (functions & MwmFuncMinimize))
        && (allDecorations || (decorations & MwmDecorMinimize));
    asked.maximize = (allFunctions || (functions & MwmFuncMaximize))
        && (allDecorations || (decorations & MwmDecorMaximize));
    asked.resize = allFunctions || (functions & MwmFuncResize);
    return asked;
}

// Runs raise, which opens a modal box and returns only once the box has closed, and acts on the
// box while it is open and has the focus; the test's own code would wait behind the box
// otherwise. A box left open 10 s after it appeared is closed, so that a failing test does not
// hang. Whether a box was seen.
bool whileBoxIsOpen(const std::function<void()> &raise, const std::function<void(QWidget *)> &act)
{
    bool seen = false;
    QElapsedTimer since;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        if (seen) {
            if (since.hasExpired(10000))
                box->hide();
            return;
        }
        if (seat::activeWindow() != box->windowHandle())
            return;
        seen = true;
        since.start();
        act(box);
    });
    poll.start();
    raise();
    return seen;
}

} // namespace

class tst_Desktop : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2((QGuiApplication::platformName() == "xcb" || seat::onWayland())
                && seat::desktopRunning(),
            "runs on an X display with a window manager (support/desktop.sh) or in a Wayland "
            "session with a seat (support/wayland.sh)");
    }

    void init()
    {
        // What a test left whose init() failed, which had no cleanup(): its windows go before
        // the services they use.
        cleanup();
        m_services
            = std::make_unique<host::qt::QtServices>(QStringLiteral(QUENZAR1_APP_DIR), *m_registry);
        m_browser = std::make_unique<host::browser::Browser>(
            host::browser::BrowserContext::Settings {}, m_dialogs);
        m_runtime = std::make_unique<host::Runtime>(*m_services, *m_browser, projectIdentity());
        describeProject(*m_runtime);
        m_main = m_runtime->Show<frmMain>();
        QVERIFY(QTest::qWaitForWindowActive(m_main, Timeout));
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isMaximized(), Timeout);
        // The engine's view comes once the window's first picture is on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(m_main->WebBrowser1->findChild<QWebEngineView *>(), Timeout);
        // Qt learns where the window manager put the window some time after it is maximized.
        // On Wayland the window is on the screen once the compositor shows it; it may go blank
        // for a frame or two meanwhile, while the engine's view comes.
        if (!seat::onWayland()) {
            QTRY_COMPARE_WITH_TIMEOUT(
                m_main->geometry(), x11::clientGeometry(m_main->winId()), Timeout);
        } else {
            QVERIFY(
                QTest::qWaitFor([&] { return !seat::contentOnScreen(m_main).isEmpty(); }, Timeout));
        }
    }

    void cleanup()
    {
        if (QWidget *box = QApplication::activeModalWidget())
            box->hide();
        m_runtime.reset();
        m_browser.reset();
        m_services.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each window as the window manager gets it: its icon, and the buttons and border it asks
    // for and is given. openbox takes no box away for the hints alone; a tool window has none
    // but its close box by its type, and a request to minimize it is refused. A window that can
    // be minimized comes back when a menu item shows it.
    void windows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("icon");
        QTest::addColumn<bool>("minimize");
        QTest::addColumn<bool>("maximize");
        QTest::addColumn<bool>("resize");
        // clang-format off
        QTest::newRow("frmMain")          << "frmMain"     << true  << true  << true  << true;
        QTest::newRow("frmAbout")         << "frmAbout"    << false << false << false << false;
        QTest::newRow("frmLinks")         << "frmLinks"    << false << false << false << false;
        QTest::newRow("frmMurmilo")       << "frmMurmilo"  << true  << false << false << false;
        QTest::newRow("frmMurmilo2")      << "frmMurmilo2" << false << false << false << false;
        QTest::newRow("System Info box")  << "sysinfo"     << false << false << false << false;
        QTest::newRow("Crap Mode box")    << "crapmode"    << false << false << false << false;
        // clang-format on
    }

    void windows()
    {
        if (seat::onWayland())
            QSKIP("hints to an X11 window manager; tst_wayland reads the compositor's windows");
        QFETCH(QString, window);
        QFETCH(bool, icon);
        QFETCH(bool, minimize);
        QFETCH(bool, maximize);
        QFETCH(bool, resize);

        const auto check = [&](QWidget *shown) {
            const WId id = shown->winId();
            QTRY_VERIFY_WITH_TIMEOUT(!x11::atoms(id, "_NET_WM_ALLOWED_ACTIONS").isEmpty(), Timeout);
            QCOMPARE(iconShowsSomething(id), icon);
            const Asked asked = askedFor(id);
            QCOMPARE(asked.minimize, minimize);
            QCOMPARE(asked.maximize, maximize);
            const QStringList allowed = x11::atoms(id, "_NET_WM_ALLOWED_ACTIONS");
            QCOMPARE(allowed.contains("_NET_WM_ACTION_MAXIMIZE_HORZ"), maximize);
            // A maximized window cannot be resized by its edges in any case; the main window's
            // border is judged restored (restoredMainWindow).
            if (!(shown->windowState() & Qt::WindowMaximized))
                QCOMPARE(allowed.contains("_NET_WM_ACTION_RESIZE"), resize);
        };

        if (window == "sysinfo" || window == "crapmode") {
            std::function<void()> raise = [&] {
                m_main->CrapModeMnu->trigger();
            };
            if (window == "sysinfo") {
                auto *about = m_runtime->Show<frmAbout>();
                QVERIFY(QTest::qWaitForWindowActive(about, Timeout));
                raise = [about] {
                    about->cmdSysInfo->click();
                };
            }
            QVERIFY(whileBoxIsOpen(raise, [&](QWidget *shown) {
                check(shown);
                auto *box = qobject_cast<QMessageBox *>(shown);
                const bool yesNo = box->standardButtons() & QMessageBox::No;
                box->button(yesNo ? QMessageBox::No : QMessageBox::Ok)->click();
            }));
            return;
        }

        QWidget *shown = m_runtime->Show(host::FormName(qPrintable(window)));
        QVERIFY(QTest::qWaitForWindowActive(shown, Timeout));
        check(shown);
        if (QTest::currentTestFailed())
            return;
        const WId id = shown->winId();
        QCOMPARE(x11::atoms(id, "_NET_WM_ALLOWED_ACTIONS").contains("_NET_WM_ACTION_MINIMIZE"),
            minimize);

        if (!minimize) {
            shown->windowHandle()->showMinimized();
            x11::windowManagerRoundTrip();
            QVERIFY(!x11::minimized(id));
            return;
        }
        // Minimized by the window manager (as its minimize box or keys do), then shown again
        // by the program: back on the screen, as it was, and in front.
        const Qt::WindowStates before = shown->windowState() & ~Qt::WindowActive;
        shown->windowHandle()->showMinimized();
        QTRY_VERIFY_WITH_TIMEOUT(
            x11::atoms(id, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(shown->isMinimized(), Timeout);
        m_runtime->Show(host::FormName(qPrintable(window)));
        QTRY_VERIFY_WITH_TIMEOUT(
            !x11::atoms(id, "_NET_WM_STATE").contains("_NET_WM_STATE_HIDDEN"), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), id, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(shown->windowState() & ~Qt::WindowActive, before, Timeout);
    }

    // When a box closes, the window it was raised from has the focus again, so the keys the user
    // presses next reach it (Esc, Enter, the access keys of About).
    void focusAfterABox_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("answer");
        // clang-format off
        QTest::newRow("About, System Info")       << "frmAbout" << "Return";
        QTest::newRow("About, System Info, Esc")  << "frmAbout" << "Escape";
        QTest::newRow("frmMain, Zeffo!")          << "zeffo"    << "Return";
        QTest::newRow("frmMain, Crap Mode, No")   << "crapmode" << "n";
        QTest::newRow("frmMain, Open Local URL")  << "open"     << "Escape";
        // clang-format on
    }

    void focusAfterABox()
    {
        QFETCH(QString, from);
        QFETCH(QString, answer);
        QWidget *owner = m_main;
        std::function<void()> raise;
        // frmAbout opens in front of the main window and raises the box itself.
        if (from == "frmAbout") {
            auto *about = m_runtime->Show<frmAbout>();
            QVERIFY(QTest::qWaitForWindowActive(about, Timeout));
            QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), about->windowHandle(), Timeout);
            owner = about;
            raise = [about] {
                about->cmdSysInfo->click();
            };
        } else {
            QAction *item = from == "zeffo" ? m_main->ZeffoMnu
                : from == "crapmode"        ? m_main->CrapModeMnu
                                            : m_main->OpenPageMnu;
            raise = [item] {
                item->trigger();
            };
        }
        QVERIFY(whileBoxIsOpen(raise, [&](QWidget *) { seat::key(answer); }));
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), owner->windowHandle(), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), owner, Timeout);
    }

    // A modal box the window manager minimizes comes back at once, and the window it was raised
    // from with it (openbox takes that window along): without a taskbar neither could be reached
    // again, and the box holds the program until it is answered.
    void minimizedBoxComesBack_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("answer");
        // clang-format off
        QTest::newRow("notice box over the main window") << "zeffo"    << "Return";
        QTest::newRow("System Info box over About")      << "frmAbout" << "Return";
        QTest::newRow("Open Local URL dialog")           << "open"     << "Escape";
        // clang-format on
    }

    void minimizedBoxComesBack()
    {
        if (seat::onWayland())
            QSKIP("asks the X11 window manager to minimize the box (WM_CHANGE_STATE)");
        QFETCH(QString, from);
        QFETCH(QString, answer);
        QWidget *owner = m_main;
        std::function<void()> raise;
        if (from == "frmAbout") {
            auto *about = m_runtime->Show<frmAbout>();
            QVERIFY(QTest::qWaitForWindowActive(about, Timeout));
            owner = about;
            raise = [about] {
                about->cmdSysInfo->click();
            };
        } else {
            QAction *item = from == "zeffo" ? m_main->ZeffoMnu : m_main->OpenPageMnu;
            raise = [item] {
                item->trigger();
            };
        }
        bool back = false;
        QVERIFY(whileBoxIsOpen(raise, [&](QWidget *box) {
            const WId id = box->winId();
            x11::minimize(id);
            // The window manager minimizes the box (and its owner) at once; the program's answer
            // comes after that.
            x11::windowManagerRoundTrip();
            back = QTest::qWaitFor(
                [&] {
                    return !x11::minimized(id) && !x11::minimized(owner->winId())
                        && x11::activeWindow() == id;
                },
                Timeout);
            if (back)
                x11::key(answer);
        }));
        QVERIFY(back);
        QVERIFY(!QApplication::activeModalWidget());
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), owner->winId(), Timeout);
        QVERIFY(!x11::minimized(m_main->winId()));
    }

    // Tab goes round the main window in the design's order, the toolbar's buttons first and the
    // page area as one stop, also once the engine has made the widgets it draws the page in;
    // F10 opens the menus wherever the focus is.
    void keyboardRound()
    {
        const auto where = [&]() -> QString {
            QWidget *focus = QApplication::focusWidget();
            if (!focus)
                return QStringLiteral("(none)");
            return m_main->WebBrowser1->isAncestorOf(focus) ? QStringLiteral("WebBrowser1")
                                                            : focus->objectName();
        };
        m_main->Text1->setFocus(Qt::MouseFocusReason);
        QStringList round;
        for (int i = 0; i < 12; ++i) {
            const QString before = where();
            seat::key(QStringLiteral("Tab"));
            QTRY_VERIFY_WITH_TIMEOUT(where() != before, Timeout);
            round << where();
        }
        QCOMPARE(round,
            QStringList({"Command1", "Command2", "keyBack", "keyForward", "keyReload", "keyHome",
                "keySearch", "keyPron", "keyStop", "keyClear", "WebBrowser1", "Text1"}));

        for (const QString &from : {QStringLiteral("Text1"), QStringLiteral("WebBrowser1")}) {
            if (from == "WebBrowser1")
                seat::key(QStringLiteral("shift+Tab"));
            QTRY_COMPARE_WITH_TIMEOUT(where(), from, Timeout);
            seat::key(QStringLiteral("F10"));
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), m_main->FileMnu, Timeout);
            // The first Esc closes the menu and leaves its title lit, the second the menu bar.
            seat::key(QStringLiteral("Escape"));
            QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), Timeout);
            seat::key(QStringLiteral("Escape"));
            QTRY_COMPARE_WITH_TIMEOUT(where(), from, Timeout);
        }
    }

    // From the page, Ctrl+L, Alt+D and F6 go to the address box with its text selected, as a
    // desktop browser's keys do, instead of Shift+Tab back through every link; F6 there goes
    // back to the page, to the link that had the focus. Ctrl+W closes nothing of the main window,
    // and Cool Links takes none of these keys. No text changes.
    void addressBoxFromThePage_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::newRow("Ctrl+L") << "ctrl+l";
        QTest::newRow("Alt+D") << "alt+d";
        QTest::newRow("F6") << "F6";
        QTest::newRow("Shift+F6") << "shift+F6";
    }

    void addressBoxFromThePage()
    {
        QFETCH(QString, keys);
        testsupport::HttpServer server;
        QVERIFY(server.listen());
        server.setPage("/links.html", "Links",
            "<p style='height:300px'>text</p><a id=first href='#1'>one</a> "
            "<a id=second href='#2'>two</a> <a id=third href='#3'>three</a>");
        const QString address = server.url("/links.html").toString();
        QSignalSpy complete(m_main->WebBrowser1, &host::WebBrowser::DocumentComplete);
        m_main->Text1->setText(address);
        seat::click(m_main->Command1, m_main->Command1->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!complete.isEmpty(), 30000);
        auto *view = m_main->WebBrowser1->findChild<QWebEngineView *>();
        QVERIFY(view);
        const auto active = [view] {
            QString id;
            bool done = false;
            view->page()->runJavaScript("document.activeElement.id", [&](const QVariant &value) {
                id = value.toString();
                done = true;
            });
            return QTest::qWaitFor([&] { return done; }, 10000) ? id : QString();
        };
        const auto inPage = [this] {
            QWidget *focus = QApplication::focusWidget();
            return focus && m_main->WebBrowser1->isAncestorOf(focus);
        };
        // Into the page, and Tab to its second link, as a keyboard user gets there.
        seat::click(view, QPoint(view->width() / 2, 100));
        QTRY_VERIFY_WITH_TIMEOUT(inPage(), Timeout);
        seat::key("Tab");
        QTRY_COMPARE_WITH_TIMEOUT(active(), QString("first"), Timeout);
        seat::key("Tab");
        QTRY_COMPARE_WITH_TIMEOUT(active(), QString("second"), Timeout);
        const QString status = m_main->StatusBar2->SimpleText();
        const QString caption = m_main->Caption();

        // Ctrl+W first: the main window stays, and the next key still works in it.
        seat::key("ctrl+w");
        seat::key(keys);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), m_main->Text1, Timeout);
        QCOMPARE(m_main->Text1->selectedText(), address);
        QVERIFY(m_main->isVisible());
        QCOMPARE(m_main->Text1->text(), address);

        // F6 in the address box: back to the page, where it was.
        seat::key("F6");
        QTRY_VERIFY_WITH_TIMEOUT(inPage(), Timeout);
        QCOMPARE(active(), QString("second"));
        QCOMPARE(m_main->Text1->text(), address);
        QCOMPARE(m_main->StatusBar2->SimpleText(), status);
        QCOMPARE(m_main->Caption(), caption);
        QVERIFY(!QApplication::activePopupWidget());

        // Cool Links has no keys: it stays in front, and the main window as it was. Tab after
        // them, which goes nowhere there, comes once they have been handled.
        host::Form *links = m_runtime->Show<frmLinks>();
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), links->windowHandle(), Timeout);
        KeysSeen seen(links);
        for (const QString &key : {keys, QStringLiteral("ctrl+w"), QStringLiteral("Tab")})
            seat::key(key);
        QTRY_VERIFY_WITH_TIMEOUT(seen.keys.contains(Qt::Key_Tab), Timeout);
        QCOMPARE(seat::activeWindow(), links->windowHandle());
        QVERIFY(links->isVisible());
        QVERIFY(m_main->WebBrowser1->isAncestorOf(m_main->focusWidget()));
        QCOMPARE(m_main->Text1->text(), address);
    }

    // About, opened from its menu and closed from the keyboard, gives the keyboard back to the
    // main window: F10 opens the menus again, and no click on the main window is needed for it.
    // Nor any wait: F10 pressed as soon as About has left the screen reaches the main window
    // (weston gave the keyboard to no window while a closed one faded out).
    void keyboardAfterAbout_data()
    {
        QTest::addColumn<QString>("openWith");
        QTest::addColumn<QString>("closeWith");
        QTest::addColumn<bool>("waitForTheKeyboard");
        // clang-format off
        QTest::newRow("keys, Esc")               << "keys"   << "Escape" << true;
        QTest::newRow("keys, Enter")             << "keys"   << "Return" << true;
        QTest::newRow("clicks, Esc")             << "clicks" << "Escape" << true;
        QTest::newRow("keys, Esc, F10 at once")  << "keys"   << "Escape" << false;
        QTest::newRow("clicks, Esc, F10 at once") << "clicks" << "Escape" << false;
        // clang-format on
    }

    void keyboardAfterAbout()
    {
        QFETCH(QString, openWith);
        QFETCH(QString, closeWith);
        QFETCH(bool, waitForTheKeyboard);
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), m_main->windowHandle(), Timeout);
        if (openWith == "keys") {
            seat::key(QStringLiteral("F10"));
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), m_main->FileMnu, Timeout);
            // Left goes round to the last menu, Up round to its last item.
            seat::key(QStringLiteral("Left"));
            QTRY_COMPARE_WITH_TIMEOUT(
                QApplication::activePopupWidget(), m_main->QuenzarMnu, Timeout);
            seat::key(QStringLiteral("Up"));
            QTRY_COMPARE_WITH_TIMEOUT(
                m_main->QuenzarMnu->activeAction(), m_main->AboutMnu, Timeout);
            seat::key(QStringLiteral("Return"));
        } else {
            QMenuBar *bar = m_main->menuBar();
            seat::click(bar, bar->actionGeometry(m_main->QuenzarMnu->menuAction()).center());
            QTRY_COMPARE_WITH_TIMEOUT(
                QApplication::activePopupWidget(), m_main->QuenzarMnu, Timeout);
            QTRY_VERIFY_WITH_TIMEOUT(m_main->QuenzarMnu->windowHandle()->isExposed(), Timeout);
            seat::click(
                m_main->QuenzarMnu, m_main->QuenzarMnu->actionGeometry(m_main->AboutMnu).center());
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_runtime->instance<frmAbout>(), Timeout);
        auto *about = m_runtime->instance<frmAbout>();
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), about->windowHandle(), Timeout);
        const QPointer<QWindow> aboutWindow = about->windowHandle();
        seat::key(closeWith);
        QTRY_VERIFY_WITH_TIMEOUT(!m_runtime->instance<frmAbout>(), Timeout);
        if (waitForTheKeyboard)
            QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), m_main->windowHandle(), Timeout);
        else
            QTRY_VERIFY_WITH_TIMEOUT(!aboutWindow || !aboutWindow->isVisible(), Timeout);
        seat::key(QStringLiteral("F10"));
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), m_main->FileMnu, Timeout);
        seat::key(QStringLiteral("Escape"));
        seat::key(QStringLiteral("Escape"));
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activePopupWidget(), Timeout);
    }

    // A window left behind the main window comes to the front again, with the keyboard, when
    // its menu item shows it again, chosen with the keys or the pointer; so it does when the
    // item first shows it. The desktop must let a program bring its window forward: an X11
    // window manager does, a Wayland compositor where it offers xdg_activation_v1 (weston 10
    // offers none).
    void shownAgainComesToTheFront_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("chooseWith");
        // clang-format off
        QTest::newRow("About, keys")        << "frmAbout" << "keys";
        QTest::newRow("About, clicks")      << "frmAbout" << "clicks";
        QTest::newRow("Cool Links, keys")   << "frmLinks" << "keys";
        QTest::newRow("Cool Links, clicks") << "frmLinks" << "clicks";
        // clang-format on
    }

    void shownAgainComesToTheFront()
    {
        if (seat::compositor() == QLatin1String("weston"))
            QSKIP("weston 10 offers no xdg_activation_v1: no client can bring its window forward");
        QFETCH(QString, window);
        QFETCH(QString, chooseWith);
        const bool about = window == "frmAbout";
        QMenu *menu = about ? m_main->QuenzarMnu : m_main->NavigateMnu;
        QAction *item = about ? m_main->AboutMnu : m_main->CoolLinksMnu;
        const auto choose = [&] {
            if (chooseWith == "keys") {
                // F10 opens File; Left goes round to Quenzar, Right twice on to Navigate; the
                // item is the last of its menu, where Up goes round to.
                seat::key(QStringLiteral("F10"));
                QTRY_COMPARE_WITH_TIMEOUT(
                    QApplication::activePopupWidget(), m_main->FileMnu, Timeout);
                for (int i = 0; i < (about ? 1 : 2); ++i) {
                    const QWidget *before = QApplication::activePopupWidget();
                    seat::key(about ? QStringLiteral("Left") : QStringLiteral("Right"));
                    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activePopupWidget() != before, Timeout);
                }
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), menu, Timeout);
                seat::key(QStringLiteral("Up"));
                QTRY_COMPARE_WITH_TIMEOUT(menu->activeAction(), item, Timeout);
                seat::key(QStringLiteral("Return"));
            } else {
                QMenuBar *bar = m_main->menuBar();
                seat::click(bar, bar->actionGeometry(menu->menuAction()).center());
                QTRY_COMPARE_WITH_TIMEOUT(QApplication::activePopupWidget(), menu, Timeout);
                QTRY_VERIFY_WITH_TIMEOUT(!seat::contentOnScreen(menu).isEmpty(), Timeout);
                seat::click(menu, menu->actionGeometry(item).center());
            }
        };
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), m_main->windowHandle(), Timeout);
        const auto inFront = [&](const QWidget *shown) {
            if (!seat::onWayland())
                return x11::stacking().value(x11::stacking().size() - 1) == shown->winId();
            // Found on the screen by its own pixels: nothing covers its corners.
            return !seat::contentOnScreen(shown).isEmpty();
        };

        choose();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(m_runtime->instance(host::FormName(qPrintable(window))), Timeout);
        QWidget *shown = m_runtime->instance(host::FormName(qPrintable(window)));
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), shown->windowHandle(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(inFront(shown), Timeout);
        // The user clicks the main window beside it, which comes in front of it.
        QRect covered = seat::surfaceOnScreen(shown);
        if (!seat::onWayland())
            covered = x11::frameGeometry(shown->winId());
        QWidget *beside = m_main->StatusBar2;
        const QList<QWidget *> candidates
            = {m_main->StatusBar2, m_main->Command1, m_main->Toolbar1};
        for (QWidget *candidate : candidates) {
            const QRect area(
                seat::contentOnScreen(m_main).topLeft() + candidate->mapTo(m_main, QPoint()),
                candidate->size());
            if (!area.intersects(covered)) {
                beside = candidate;
                break;
            }
        }
        seat::click(beside, beside->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), m_main->windowHandle(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!inFront(shown), Timeout);

        choose();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), shown->windowHandle(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(inFront(shown), Timeout);
    }

    // On Wayland Qt draws the title bar, whose decoration has a minimize and a maximize button
    // on every window; About and Cool Links have neither in their design, and keep their size
    // and their place on the screen when the user clicks them. (On X11 the window manager draws
    // the buttons the hints ask for: windows().)
    void decorationButtons_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        // clang-format off
        QTest::newRow("About, maximize")      << "frmAbout" << "maximize";
        QTest::newRow("About, minimize")      << "frmAbout" << "minimize";
        QTest::newRow("Cool Links, maximize") << "frmLinks" << "maximize";
        QTest::newRow("Cool Links, minimize") << "frmLinks" << "minimize";
        // clang-format on
    }

    void decorationButtons()
    {
        if (!seat::onWayland())
            QSKIP("the window manager draws the buttons on X11 (windows())");
        QFETCH(QString, window);
        QFETCH(QString, button);
        QWidget *shown = m_runtime->Show(host::FormName(qPrintable(window)));
        QTRY_COMPARE_WITH_TIMEOUT(seat::activeWindow(), shown->windowHandle(), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(!seat::surfaceOnScreen(shown).isEmpty(), Timeout);
        const QRect before = seat::surfaceOnScreen(shown);
        // Qt 6.4's decoration: 18-pixel buttons in the 30-pixel title bar, 8 pixels from the
        // right edge and 5 apart, close, maximize, minimize from the right.
        const int fromRight = button == "maximize" ? 8 + 18 + 5 + 9 : 8 + 2 * (18 + 5) + 9;
        seat::click(QPoint(before.right() + 1 - fromRight, before.top() + 15));
        // Long enough for the compositor's answer to a maximize or minimize.
        QTest::qWait(500);
        QTRY_VERIFY_WITH_TIMEOUT(!shown->isMaximized() && !shown->isMinimized(), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(seat::surfaceOnScreen(shown).size(), before.size(), Timeout);
        QVERIFY(shown->isVisible());
    }

    // The Crap Mode box asks Yes or No and has no Cancel: Esc and its close box leave it open,
    // only its buttons answer.
    void yesNoBoxHasNoCancel()
    {
        QStringList stillOpen;
        QVERIFY(whileBoxIsOpen([&] { m_main->CrapModeMnu->trigger(); },
            [&](QWidget *shown) {
                auto *box = qobject_cast<QMessageBox *>(shown);
                QCOMPARE(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
                for (const char *keys : {"Escape", "alt+F4"}) {
                    // Tab after the key, to know the box has had it: the focus moves on.
                    const QWidget *focused = QApplication::focusWidget();
                    seat::key(keys);
                    seat::key("Tab");
                    QTRY_VERIFY_WITH_TIMEOUT(
                        QApplication::focusWidget() != focused || !box->isVisible(), Timeout);
                    // Once the box is gone, a key would reach the window behind it.
                    if (!box->isVisible())
                        break;
                    stillOpen << keys;
                }
                if (box->isVisible())
                    box->button(QMessageBox::No)->click();
            }));
        QCOMPARE(stillOpen, QStringList({"Escape", "alt+F4"}));
    }

    // Restored, the main window stands centred on the screen with the design's client area
    // (15270 by 10425 twips) below its menu bar, and can be maximized again.
    void restoredMainWindow()
    {
        if (seat::onWayland())
            QSKIP("the compositor places a window; tst_wayland reads what it makes of it");
        const QSize design(1018, 695); // 15270 by 10425 twips at 15 twips a pixel
        m_main->windowHandle()->showNormal();
        QTRY_VERIFY_WITH_TIMEOUT(
            !x11::atoms(m_main->winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_MAXIMIZED_VERT"),
            Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(x11::clientGeometry(m_main->winId()).size(),
            design + QSize(0, m_main->menuBar()->height()), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(m_main->client()->size(), design, Timeout);
        QCOMPARE(m_main->client()->mapTo(m_main, QPoint()).y(), m_main->menuBar()->height());
        QRect frame;
        const QRect screen = m_main->screen()->availableGeometry();
        // Centred a moment after it is restored, once the frame's size is known.
        const auto centred = [&] {
            frame = x11::frameGeometry(m_main->winId());
            return qAbs(frame.center().x() - screen.center().x()) <= 1
                && qAbs(frame.center().y() - screen.center().y()) <= 1;
        };
        QVERIFY2(QTest::qWaitFor(centred, Timeout),
            qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                           .arg(frame.x())
                           .arg(frame.y())
                           .arg(frame.width())
                           .arg(frame.height())));
        QVERIFY(x11::atoms(m_main->winId(), "_NET_WM_ALLOWED_ACTIONS")
                    .contains("_NET_WM_ACTION_MAXIMIZE_HORZ"));
        m_main->windowHandle()->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(
            x11::atoms(m_main->winId(), "_NET_WM_STATE").contains("_NET_WM_STATE_MAXIMIZED_VERT"),
            Timeout);
    }

    // The address box keeps its selection selected and drawn when the focus leaves it.
    void addressBoxKeepsItsSelection_data()
    {
        QTest::addColumn<QString>("focusTo");
        QTest::newRow("Tab") << "Tab";
        QTest::newRow("click on GO!") << "GO!";
        QTest::newRow("click on the page") << "page";
    }

    void addressBoxKeepsItsSelection()
    {
        QFETCH(QString, focusTo);
        auto *text = m_main->Text1;
        text->setText("http://example.invalid/");
        text->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY_WITH_TIMEOUT(text->hasFocus(), Timeout);
        text->setSelection(7, 7);
        const QImage before = text->grab().toImage();
        const QColor highlight = text->palette().color(QPalette::Active, QPalette::Highlight);
        QVERIFY(countPixels(before, highlight) > 0);

        if (focusTo == "Tab") {
            seat::key("Tab");
        } else {
            QWidget *target = focusTo == "GO!" ? static_cast<QWidget *>(m_main->Command1)
                                               : m_main->WebBrowser1->findChild<QWebEngineView *>();
            seat::click(target, target->rect().center());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!text->hasFocus(), Timeout);
        QCOMPARE(text->selectedText(), QString("example"));
        QVERIFY(countPixels(text->grab().toImage(), highlight) > 0);
    }

    // The pointer over each control: a windowed control shows its own (the arrow unless it has
    // one set), a windowless one (a label) the pointer of its window; a picture stored without
    // a custom pointer setting is never shown.
    void pointers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("pointer");
        // clang-format off
        QTest::newRow("frmMain background")  << "frmMain"    << "client"     << "closed hand";
        QTest::newRow("Toolbar1")            << "frmMain"    << "Toolbar1"   << "arrow";
        QTest::newRow("a toolbar button")    << "frmMain"    << "keyBack"    << "arrow";
        QTest::newRow("Command2")            << "frmMain"    << "Command2"   << "arrow";
        QTest::newRow("StatusBar1")          << "frmMain"    << "StatusBar1" << "arrow";
        QTest::newRow("StatusBar2")          << "frmMain"    << "StatusBar2" << "arrow";
        QTest::newRow("Text1")               << "frmMain"    << "Text1"      << "I-beam";
        QTest::newRow("GO!")                 << "frmMain"    << "Command1"   << "pointing hand";
        QTest::newRow("WebBrowser1")         << "frmMain"    << "WebBrowser1" << "arrow";
        QTest::newRow("Murmilo background")  << "frmMurmilo" << "client"     << "closed hand";
        QTest::newRow("Murmilo Picture1")    << "frmMurmilo" << "Picture1"   << "arrow";
        QTest::newRow("Murmilo Label1")      << "frmMurmilo" << "Label1"     << "closed hand";
        QTest::newRow("Murmilo Next")        << "frmMurmilo" << "Command1"   << "pointing hand";
        QTest::newRow("Cool Links Label1")   << "frmLinks"   << "Label1"     << "pointing hand";
        QTest::newRow("About picIcon")       << "frmAbout"   << "picIcon"    << "arrow";
        // clang-format on
    }

    void pointers()
    {
        QFETCH(QString, window);
        QFETCH(QString, control);
        QFETCH(QString, pointer);
        host::Form *form = m_runtime->Show(host::FormName(qPrintable(window)));
        QVERIFY(QTest::qWaitForWindowExposed(form, Timeout));
        QWidget *widget = nullptr;
        if (control == "keyBack")
            widget = m_main->Toolbar1->buttonWidget(control);
        else if (control == "client")
            widget = form->client();
        else
            widget = form->findChild<QWidget *>(control);
        QVERIFY(widget);
        const QCursor shown = widget->cursor(); // its own, or the one it takes from its parent
        if (pointer == "arrow") {
            QCOMPARE(shown.shape(), Qt::ArrowCursor);
        } else if (pointer == "I-beam") {
            QCOMPARE(shown.shape(), Qt::IBeamCursor);
        } else {
            QCOMPARE(shown.shape(), Qt::BitmapCursor);
            QCOMPARE(shown.hotSpot(), pointer == "closed hand" ? QPoint(16, 14) : QPoint(12, 1));
        }
    }

private:
    // The keys pressed in a window, as it gets them.
    struct KeysSeen : QObject
    {
        explicit KeysSeen(QWidget *window)
            : m_window(window)
        {
            qApp->installEventFilter(this);
        }
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::KeyPress && watched->isWidgetType()
                && static_cast<QWidget *>(watched)->window() == m_window)
                keys << static_cast<QKeyEvent *>(event)->key();
            return false;
        }
        QList<int> keys;
        QWidget *m_window;
    };

    static int countPixels(const QImage &image, const QColor &colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y).rgb() == colour.rgb();
        }
        return n;
    }

    const std::unique_ptr<host::Registry> m_registry = host::createSystemRegistry();
    host::browser::QtBrowserDialogs m_dialogs;
    std::unique_ptr<host::qt::QtServices> m_services;
    std::unique_ptr<host::browser::Browser> m_browser;
    std::unique_ptr<host::Runtime> m_runtime;
    frmMain *m_main = nullptr;
};

QUENZAR1_E2E_MAIN(tst_Desktop)
#include "tst_desktop.moc"
