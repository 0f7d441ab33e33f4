// The program in a Wayland session (weston, see support/wayland.sh), as the compositor sees it:
// which windows it maps, with what title, application id and content size, where it places
// them, what the page area draws on the screen, and that Exit takes every window away. A
// Wayland client cannot place its windows; the compositor does, and the program keeps the
// design's sizes. The real program on the real services.
#include "about/frmabout.h"
#include "app/project.h"
#include "app/startup.h"
#include "host/browser/browser.h"
#include "host/browser/qtbrowserdialogs.h"
#include "host/forms/forms.h"
#include "host/forms/statusbar.h"
#include "host/qt/qtservices.h"
#include "host/registry/registry.h"
#include "host/webbrowser.h"
#include "main_window/frmmain.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/timeout.h"
#include "window_names/formnames.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <QWindow>

using testsupport::Timeout;

namespace {

// A top-level window in weston's scene graph: its title, application id, the rectangle of its
// surface (the content and the decorations Qt draws around it) and of its opaque content.
struct Toplevel
{
    QString title;
    QString appId;
    QRect surface;
    QRect content;
};

QRect corners(const QRegularExpressionMatch &m, int first)
{
    return QRect(QPoint(m.captured(first).toInt(), m.captured(first + 1).toInt()),
        QPoint(m.captured(first + 2).toInt() - 1, m.captured(first + 3).toInt() - 1));
}

// What weston's debug stream "scene-graph" says of the mapped top-level windows.
QList<Toplevel> toplevels()
{
    QProcess debug;
    debug.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    if (!debug.waitForFinished(Timeout))
        return {};
    static const QRegularExpression view(
        QStringLiteral(R"(role xdg_toplevel, .*top-level window '(.*)' of (\S*), 0x)"));
    static const QRegularExpression position(
        QStringLiteral(R"(position: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\))"));
    static const QRegularExpression opaque(
        QStringLiteral(R"(\[opaque: \((-?\d+), (-?\d+)\) -> \((-?\d+), (-?\d+)\)\])"));
    QList<Toplevel> found;
    bool inToplevel = false; // the lines below a view's line describe it
    for (const QString &line : QString::fromUtf8(debug.readAllStandardOutput()).split('\n')) {
        if (const auto m = view.match(line); m.hasMatch()) {
            found.append({m.captured(1), m.captured(2), {}, {}});
            inToplevel = true;
        } else if (line.contains(QLatin1String("View "))
            || line.startsWith(QLatin1String("Layer"))) {
            inToplevel = false;
        } else if (!inToplevel) {
            continue;
        } else if (const auto p = position.match(line); p.hasMatch()) {
            found.last().surface = corners(p, 1);
        } else if (const auto o = opaque.match(line); o.hasMatch()) {
            found.last().content = corners(o, 1);
        } else if (line.contains(QLatin1String("[fully opaque]"))) {
            found.last().content = found.last().surface;
        }
    }
    return found;
}

std::optional<Toplevel> toplevel(const QString &title)
{
    for (const Toplevel &t : toplevels()) {
        if (t.title == title)
            return t;
    }
    return std::nullopt;
}

// The whole output as weston draws it, through its screenshooter.
QImage screenshot()
{
    QTemporaryDir folder;
    QProcess shooter;
    shooter.setWorkingDirectory(folder.path());
    shooter.start(QStringLiteral("weston-screenshooter"), {});
    if (!shooter.waitForFinished(Timeout))
        return {};
    const QStringList shots = QDir(folder.path()).entryList({QStringLiteral("*.png")});
    return shots.isEmpty() ? QImage() : QImage(folder.filePath(shots.first()));
}

QString describe(const QWidget *window)
{
    QString text = QStringLiteral("%1 is %2x%3; the compositor has:")
                       .arg(window->windowTitle())
                       .arg(window->width())
                       .arg(window->height());
    for (const Toplevel &t : toplevels()) {
        text += QStringLiteral(" '%1' of %2 at %3,%4 %5x%6 (content %7x%8);")
                    .arg(t.title, t.appId)
                    .arg(t.surface.x())
                    .arg(t.surface.y())
                    .arg(t.surface.width())
                    .arg(t.surface.height())
                    .arg(t.content.width())
                    .arg(t.content.height());
    }
    return text;
}

} // namespace

class tst_Wayland : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == "wayland",
            "runs in a Wayland session of its own (support/wayland.sh)");
        startup::setUpApplication();
        QVERIFY(m_server.listen());
        // weston's desktop shell maps its panel and background; the debug stream must show them.
        QProcess debug;
        debug.start(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
        QVERIFY2(debug.waitForFinished(Timeout) && debug.readAllStandardOutput().contains("panel"),
            "weston-debug reads the compositor's scene (weston --debug)");
    }

    void init()
    {
        m_services
            = std::make_unique<host::qt::QtServices>(QStringLiteral(QUENZAR1_APP_DIR), *m_registry);
        m_browser = std::make_unique<host::browser::Browser>(
            host::browser::BrowserContext::Settings {}, m_dialogs);
        m_runtime = std::make_unique<host::Runtime>(*m_services, *m_browser, projectIdentity());
        describeProject(*m_runtime);
        m_main = m_runtime->Show<frmMain>();
        // Maximized as the compositor shows it, not only as Qt asked: a state asked for before
        // weston's answer to the first one arrives is compared with the state before it and
        // never sent.
        const auto maximized = [&] {
            const auto t = toplevel(m_main->windowTitle());
            const int bottom = QGuiApplication::primaryScreen()->size().height() - 1;
            return m_main->isMaximized() && t && t->content.size() == m_main->size()
                && t->surface.bottom() == bottom;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(maximized(), qPrintable(describe(m_main)), Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(m_main->WebBrowser1->findChild<QWebEngineView *>(), Timeout);
    }

    void cleanup()
    {
        m_runtime.reset();
        m_browser.reset();
        m_services.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every window is mapped with its caption and the desktop entry's id, with the design's
    // content size, and where the compositor put it: on the screen, whatever place the
    // design gives it. The plug-in pages hide and show again (Next, OK) with the same size,
    // and a window unloaded is gone from the screen.
    void windows_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("frmMain") << "frmMain";
        QTest::newRow("frmAbout") << "frmAbout";
        QTest::newRow("frmLinks") << "frmLinks";
        QTest::newRow("frmMurmilo") << "frmMurmilo";
        QTest::newRow("frmMurmilo2") << "frmMurmilo2";
    }

    void windows()
    {
        QFETCH(QString, window);
        const QByteArray latin = window.toLatin1();
        const host::FormName name(latin.constData());
        QWidget *shown = m_runtime->Show(name);
        QVERIFY(shown);
        const QRect screen(QPoint(), QGuiApplication::primaryScreen()->size());
        const auto mapped = [&] {
            const auto t = toplevel(shown->windowTitle());
            return t && t->content.size() == shown->size() ? t : std::nullopt;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(mapped(), qPrintable(describe(shown)), Timeout);
        const Toplevel first = *mapped();
        // Qt draws the title bar and border around the content (weston leaves decorations to
        // its clients).
        const QSize decorations = first.surface.size() - first.content.size();
        QCOMPARE(first.appId, QStringLiteral("quenzar1"));
        QVERIFY2(screen.contains(first.surface), qPrintable(describe(shown)));
        if (window == "frmMain") {
            // Maximized: the screen below weston's panel, less the decorations.
            QVERIFY(shown->isMaximized());
            QCOMPARE(first.surface.bottom(), screen.bottom());
            return;
        }

        // Shown again after Hide (Next, OK): the same size, where the compositor puts it now.
        const QSize size = shown->size();
        m_runtime->Hide(name);
        QTRY_VERIFY_WITH_TIMEOUT(!toplevel(shown->windowTitle()), Timeout);
        m_runtime->Show(name);
        const auto again = [&] {
            const auto t = toplevel(shown->windowTitle());
            return t && t->surface.size() - decorations == size ? t : std::nullopt;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(again(), qPrintable(describe(shown)), Timeout);
        QCOMPARE(shown->size(), size);
        QVERIFY2(screen.contains(again()->surface), qPrintable(describe(shown)));

        m_runtime->Unload(name);
        QTRY_VERIFY_WITH_TIMEOUT(!toplevel(first.title), Timeout);
        QVERIFY(toplevel(m_main->windowTitle()));
    }

    // Restored, the main window has the design's client area below its menu bar, and stays
    // so; where it stands is the compositor's choice (weston: not centred, and no client can
    // ask it to). Restored as the title bar's button does it, through the window: the widget
    // hears of it only when the compositor's answer comes.
    void restoredMainWindow()
    {
        const QSize design(1018, 695); // 15270 by 10425 twips at 15 twips a pixel
        m_main->windowHandle()->showNormal();
        const auto restored = [&] {
            const auto t = toplevel(m_main->windowTitle());
            return t && !m_main->isMaximized()
                && t->content.size() == design + QSize(0, m_main->menuBar()->height());
        };
        QTRY_VERIFY2_WITH_TIMEOUT(restored(), qPrintable(describe(m_main)), Timeout);
        QVERIFY2(!QTest::qWaitFor([&] { return !restored(); }, 1000), qPrintable(describe(m_main)));
        QCOMPARE(m_main->client()->size(), design);
        const QRect screen(QPoint(), QGuiApplication::primaryScreen()->size());
        QVERIFY(screen.contains(toplevel(m_main->windowTitle())->surface));
        m_main->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(m_main->isMaximized(), Timeout);
    }

    // A page loaded with GO! reaches the screen: the compositor's picture of the output shows
    // the page's colour over the page area.
    void pageIsDrawn()
    {
        m_server.setPage("/teal.html", "Teal",
            "<style>html,body{margin:0;height:100%;background:#008080}</style>");
        m_main->Text1->setText(m_server.url("/teal.html").toString());
        m_main->Command1->click();
        QTRY_COMPARE_WITH_TIMEOUT(
            m_main->StatusBar2->SimpleText(), QStringLiteral("Document Complete"), Timeout);
        const QSize area = m_main->WebBrowser1->size();
        qsizetype teal = 0;
        const auto drawn = [&] {
            const QImage shot = screenshot();
            teal = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x)
                    teal += shot.pixel(x, y) == qRgb(0, 0x80, 0x80);
            }
            // Text1, GO! and the status bar lie over the page area's edges.
            return teal >= qsizetype(area.width()) * area.height() * 9 / 10;
        };
        QVERIFY2(QTest::qWaitFor(drawn, Timeout),
            qPrintable(QStringLiteral("%1 teal pixels for a page area of %2x%3")
                           .arg(teal)
                           .arg(area.width())
                           .arg(area.height())));
    }

    // Exit ends the program's run; its windows go with it, as they go when main() returns.
    void exitTakesEveryWindow()
    {
        m_runtime->Show(forms::frmAbout);
        QTRY_VERIFY_WITH_TIMEOUT(toplevel(m_runtime->instance<frmAbout>()->windowTitle()), Timeout);
        QTimer::singleShot(0, m_main, [this] { m_main->ExitMnu->trigger(); });
        QTimer::singleShot(Timeout, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        m_runtime.reset();
        m_browser.reset();
        m_services.reset();
        QTRY_VERIFY_WITH_TIMEOUT(toplevels().isEmpty(), Timeout);
    }

private:
    testsupport::HttpServer m_server;
    const std::unique_ptr<host::Registry> m_registry = host::createSystemRegistry();
    host::browser::QtBrowserDialogs m_dialogs;
    std::unique_ptr<host::qt::QtServices> m_services;
    std::unique_ptr<host::browser::Browser> m_browser;
    std::unique_ptr<host::Runtime> m_runtime;
    frmMain *m_main = nullptr;
};

QUENZAR1_E2E_MAIN(tst_Wayland)
#include "tst_wayland.moc"
