#include "bench/harness.h"
#include "host/browser/engine.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWebEnginePage>
#include <QWebEngineView>

// The engine's floor: one view on the shell's engine settings and profile in a plain window,
// nothing else. Its loads start on the driver's schedule (harness.h: the first one a gap after
// the window is shown, where the driver clicks GO!) and end at loadFinished.
int main(int argc, char *argv[])
{
    bench::phase("main");
    host::browser::prepareEngine();
    bench::Application app(argc, argv);
    const bench::Options options = bench::Options::parse(app.arguments());
    bench::phase("application");

    // The shell's page area in a window as large as the shell's, which opens maximized: as
    // many pixels of page and of window. Asked for as a size rather than as the maximized
    // state, which the engine's surface makes the window manager miss at the first show (the
    // shell asks again).
    QWidget window;
    window.resize(QGuiApplication::primaryScreen()->availableSize());
    QWebEngineView view(&window);
    bench::phase("services");
    view.setPage(new QWebEnginePage(host::browser::profile(), &view));
    view.setGeometry(0, 72, 1025, 617); // 15375 x 9255 twips at 96 DPI, below the toolbar
    QUrl next;
    bench::Sequence sequence(
        options, [&](const QUrl &url) { next = url; }, [&] { view.load(next); });
    QObject::connect(&view, &QWebEngineView::loadFinished, &sequence, &bench::Sequence::finished);
    window.show();
    bench::phase("window made");
    app.whenShown(&window, [&] { sequence.shown(); });
    return app.exec();
}
