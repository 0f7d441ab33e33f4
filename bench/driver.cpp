#include "app/program.h"
#include "app/startup.h"
#include "bench/harness.h"
#include "host/browser/engine.h"
#include "host/webbrowser.h"
#include "main_window/frmmain.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QUrl>

namespace {

// Input as the window system delivers it to the widget, without Qt Test: the program does not
// load that library, and the driver's start-up should not carry it either.
void type(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

void mouse(QEvent::Type type, QWidget *widget)
{
    const QPointF at = QRectF(widget->rect()).center();
    const bool press = type == QEvent::MouseButtonPress;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton,
        press ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// The real shell, assembled as app/main.cpp assembles it (app/program.h), driven as a user
// would: the address typed into Text1, GO! pressed, and the load timed from the click, the
// button's release.
//
// The end of a load is the moment the status line says "Document Complete" for the address
// clicked, observed without polling: after the click, the page area's NavigateComplete2 for that
// address arms the watch, and the first DownloadComplete or DocumentComplete after it that finds
// StatusBar2 saying "Document Complete" ends the load. frmMain's own handlers were connected
// when it was built, before these, so they have written the status line by then.
//
// With --echo the address box has the focus, and the moment the run script's key shows in it is
// reported instead of the loads.
int main(int argc, char *argv[])
{
    bench::phase("main");
    host::browser::prepareEngine();
    bench::Application app(argc, argv);
    bench::phase("application");
    startup::setUpApplication();
    const bench::Options options = bench::Options::parse(app.arguments());

    // The program's folder, where its pages are, is the program's rather than the driver's.
    Program program(QString::fromUtf8(QUENZAR1_APP_DIR));
    bench::phase("services");
    program.start();
    bench::phase("window made");

    auto *form = program.runtime().instance<frmMain>();
    if (!form)
        return 1;
    const QString done = QStringLiteral("Document Complete");
    QUrl target;
    bool armed = false;
    bool committed = false;
    bench::Sequence sequence(
        options,
        [&](const QUrl &url) {
            form->Text1->setFocus();
            form->Text1->selectAll();
            type(form->Text1, url.toString());
            // GO! goes down before the click: a pressed button repaints at once, while the user
            // holds it, and the click is its release.
            mouse(QEvent::MouseButtonPress, form->Command1);
            target = url;
            armed = false;
            committed = false;
        },
        [&] {
            armed = true;
            mouse(QEvent::MouseButtonRelease, form->Command1);
        });
    QObject::connect(form->WebBrowser1, &host::WebBrowser::NavigateComplete2, &sequence,
        [&](const QString &url) {
            if (armed && QUrl(url) == target)
                committed = true;
        });
    const auto ended = [&] {
        if (armed && committed && form->StatusBar2->SimpleText() == done) {
            armed = false;
            sequence.finished();
        }
    };
    QObject::connect(form->WebBrowser1, &host::WebBrowser::DownloadComplete, &sequence, ended);
    QObject::connect(form->WebBrowser1, &host::WebBrowser::DocumentComplete, &sequence, ended);

    if (options.echo) {
        // The key comes right after the window is shown, before a user could have clicked into
        // the address box: it has the focus from the start, its cursor after "http://".
        form->Text1->setFocus();
        form->Text1->end(false);
        app.whenEchoed(form->Text1, [&] { sequence.echoed(); });
    }

    app.whenShown(form, [&] {
        // What the window shows in its first picture.
        const QString status = form->StatusBar2->SimpleText();
        bench::report(QStringLiteral("status %1").arg(status));
        if (status != QLatin1String("Quenzar1. Ready for Input.") || !form->StatusBar2->isVisible())
            bench::report(QStringLiteral("warning: the status line is not ready at shown"));
        sequence.shown();
    });
    return app.exec();
}
