#include "tests/support/pagearea.h"

#include "tests/support/timeout.h"

#include <QColor>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QRectF>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

namespace testsupport {

namespace {

// As QTRY_VERIFY waits: the event loop keeps turning, also for what is posted meanwhile, which
// the engine's work is mostly made of (QTest::qWaitFor leaves that for its next round).
bool waitFor(const std::function<bool()> &done, int timeout)
{
    // The condition is tested before the deadline, so a result that arrives during the last 20 ms
    // wait still counts.
    QDeadlineTimer deadline(timeout);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

} // namespace

PageArea::PageArea(
    const host::browser::BrowserContext::Settings &settings, host::browser::BrowserDialogs *own)
    : lastWindow([this] { ++programEnds; })
    , host(settings, own ? *own : dialogs)
    , window(new QWidget)
    , browser(host.createPageArea(window))
{
    window->resize(900, 700);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    window->show();
    // The keys need it active: the window manager makes it so.
    m_ready = QTest::qWaitForWindowActive(window, Timeout);
}

PageArea::~PageArea()
{
    // Runs while host is still alive, because members are destroyed after this body. The page area
    // goes with the window, and flushing the deferred deletions removes what it left for later. A
    // window already gone is a null pointer here, which delete accepts.
    delete window.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool PageArea::load(const QUrl &url, const QString &pageTitle)
{
    // The spy must exist before Navigate, or an early completion would be missed. If the previous
    // page had the same title, the first wait passes at once and the recorded signal is what shows
    // that a load finished. Each wait has its own timeout, so a failure can take up to three times
    // as long.
    QSignalSpy done(browser, &host::WebBrowser::DocumentComplete);
    browser->Navigate(url.toString());
    const bool loaded = waitFor([&] { return title() == pageTitle; }, Timeout)
        && waitFor([&] { return !browser->view()->page()->isLoading(); }, Timeout)
        && waitFor([&] { return !done.isEmpty(); }, Timeout);
    QCoreApplication::processEvents();
    if (!loaded)
        qWarning("%s did not load as \"%s\" (title \"%s\")", qPrintable(url.toString()),
            qPrintable(pageTitle), qPrintable(title()));
    return loaded;
}

QVariant js(QWebEngineView *view, const QString &script)
{
    QVariant result;
    bool done = false;
    view->page()->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!waitFor([&] { return done; }, Timeout))
        qWarning("no answer to %s", qPrintable(script));
    return result;
}

QPoint centreOf(QWebEngineView *view, const QString &id)
{
    const QVariantList box = js(view,
        QStringLiteral("(function () { const r = document."
                       "getElementById('%1').getBoundingClientRect(); "
                       "return [r.left, r.top, r.width, r.height]; })()")
            .arg(id))
                                 .toList();
    if (box.size() != 4)
        return {};
    return QPoint(int(box[0].toDouble() + box[2].toDouble() / 2),
        int(box[1].toDouble() + box[3].toDouble() / 2));
}

bool drawn(QWebEngineView *view, const QString &id)
{
    const QVariantList box = js(view,
        QStringLiteral("(function () { const e = document.getElementById("
                       "'%1'); const r = e.getBoundingClientRect(); "
                       "return [r.left, r.top, r.width, r.height, "
                       "getComputedStyle(e).backgroundColor]; })()")
            .arg(id))
                                 .toList();
    const QStringList rgb = box.value(4)
                                .toString()
                                .remove(QRegularExpression(QStringLiteral("[^0-9,]")))
                                .split(QLatin1Char(','));
    if (box.size() != 5 || rgb.size() != 3) {
        qWarning("no element %s with a background of its own", qPrintable(id));
        return false;
    }
    const QColor colour(rgb[0].toInt(), rgb[1].toInt(), rgb[2].toInt());
    // Where its text is not: a quarter of the way in from either side, halfway down.
    const QRectF rect(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble());
    const QList<QPointF> points {QPointF(rect.left() + rect.width() / 4, rect.center().y()),
        QPointF(rect.right() - rect.width() / 4, rect.center().y())};
    const bool shown = waitFor(
        [&] {
            const QImage picture = view->focusProxy()->grab().toImage();
            const qreal ratio = picture.devicePixelRatio();
            for (const QPointF &point : points) {
                if (picture.pixelColor((point * ratio).toPoint()) == colour)
                    return true;
            }
            return false;
        },
        Timeout);
    if (!shown)
        qWarning("%s is not drawn", qPrintable(id));
    return shown;
}

bool click(QWebEngineView *view, const QString &id, Qt::MouseButton button,
    Qt::KeyboardModifiers modifiers)
{
    if (!drawn(view, id))
        return false;
    QTest::mouseClick(view->focusProxy(), button, modifiers, centreOf(view, id));
    return true;
}

QVariant PageArea::js(const QString &script)
{
    return testsupport::js(browser->view(), script);
}

QPoint PageArea::centreOf(const QString &id)
{
    return testsupport::centreOf(browser->view(), id);
}

bool PageArea::drawn(const QString &id)
{
    return testsupport::drawn(browser->view(), id);
}

bool PageArea::click(const QString &id, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    return testsupport::click(browser->view(), id, button, modifiers);
}

QWidget *PageArea::input() const
{
    // The view passes its focus to the engine's inner widget, which takes the mouse and keys. It
    // is asked for on each call, not kept.
    return browser->view()->focusProxy();
}

QString PageArea::title() const
{
    return browser->view()->title();
}

} // namespace testsupport
