#include "bench/harness.h"
#include "host/browser/engine.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace {

// A window a page asks for: a view alone in a window of the shell's page windows' size.
void openWindow(QWidget *owner, QWebEngineNewWindowRequest &request)
{
    auto *view = new QWebEngineView(owner);
    view->setWindowFlag(Qt::Window);
    view->setAttribute(Qt::WA_DeleteOnClose);
    view->setPage(new QWebEnginePage(host::browser::profile(), view));
    QObject::connect(view->page(), &QWebEnginePage::newWindowRequested, view,
        [owner](QWebEngineNewWindowRequest &next) { openWindow(owner, next); });
    view->resize(800, 600);
    request.openIn(view->page());
    view->show();
}

} // namespace

// The engine's floor: one view on the shell's engine settings and profile in a plain window,
// nothing else. Its loads start on the driver's schedule (harness.h: the first one a gap after
// the window is shown, where the driver clicks GO!) and end at loadFinished. A window its page
// opens is a view alone in a window; with --echo a line edit where the shell's address box is
// has the focus.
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
    QObject::connect(view.page(), &QWebEnginePage::newWindowRequested, &window,
        [&window](QWebEngineNewWindowRequest &request) { openWindow(&window, request); });
    QLineEdit *field = nullptr;
    if (options.echo) {
        field = new QLineEdit(QStringLiteral("http://"), &window);
        field->setGeometry(0, 53, 1017, 19); // above the view, as wide as Text1
        field->setFocus();
    }
    QUrl next;
    bench::Sequence sequence(
        options, [&](const QUrl &url) { next = url; }, [&] { view.load(next); });
    QObject::connect(&view, &QWebEngineView::loadFinished, &sequence, &bench::Sequence::finished);
    window.show();
    bench::phase("window made");
    app.whenShown(&window, [&] { sequence.shown(); });
    if (field)
        app.whenEchoed(field, [&] { sequence.echoed(); });
    return app.exec();
}
