#include "bench/harness.h"
#include "host/qt/engine.h"

#include <QWebEnginePage>
#include <QWebEngineView>

// The engine's floor: one view on the shell's engine settings and profile, nothing else. Its
// loads start on the driver's schedule (harness.h: the first one a gap after the window is
// shown, where the driver clicks GO!) and end at loadFinished.
int main(int argc, char *argv[])
{
    host::qt::prepareEngine();
    bench::Application app(argc, argv);
    const bench::Options options = bench::Options::parse(app.arguments());

    QWebEngineView view;
    view.setPage(new QWebEnginePage(host::qt::profile(), &view));
    view.resize(1025, 617); // the shell's page area: 15375 x 9255 twips at 96 DPI
    QUrl next;
    bench::Sequence sequence(
        options, [&](const QUrl &url) { next = url; }, [&] { view.load(next); });
    QObject::connect(&view, &QWebEngineView::loadFinished, &sequence, &bench::Sequence::finished);
    view.show();
    app.whenShown(&view, [&] { sequence.shown(); });
    return app.exec();
}
