#include "tests/support/seat.h"

#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>

namespace testsupport::seat {

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    if (onWayland()) {
        // xdotool speaks to the seat's X server, which only the compositor is a client of.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(
            QStringLiteral("DISPLAY"), qEnvironmentVariable("QUENZAR1_SEAT_DISPLAY"));
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    // The program goes on handling its events meanwhile, as it does while a user types: it
    // reads a key press before its release has come.
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, Timeout)
        || process.exitStatus() != QProcess::NormalExit)
        qWarning("%s did not finish", qPrintable(program));
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// The surface's corner of the top-level window of that title in weston's scene graph, or with
// an empty title of the popup on top (a menu: popups have no title, and only the one on top
// takes a click).
std::optional<QPoint> surfaceCorner(const QString &title)
{
    const QString graph = run(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")});
    static const QRegularExpression position(
        QStringLiteral(R"(position: \((-?\d+), (-?\d+)\) ->)"));
    bool ours = false; // the lines below a view's line describe it
    for (const QString &line : graph.split(QLatin1Char('\n'))) {
        if (line.contains(QLatin1String("View "))) {
            ours = title.isNull() ? line.contains(QLatin1String("role xdg_popup"))
                                  : line.contains(QLatin1String("role xdg_toplevel"))
                    && line.contains(QStringLiteral("top-level window '%1' of ").arg(title));
        } else if (const auto m = position.match(line); ours && m.hasMatch()) {
            return QPoint(m.captured(1).toInt(), m.captured(2).toInt());
        }
    }
    return std::nullopt;
}

} // namespace

bool onWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

bool desktopRunning()
{
    if (!onWayland())
        return x11::windowManagerRunning();
    return qEnvironmentVariableIsSet("QUENZAR1_SEAT_DISPLAY")
        && run(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")})
               .contains(QLatin1String("panel for output"));
}

void key(const QString &keys)
{
    // Held down for a moment, as a hand does: on Wayland a menu opened by a key asks the
    // compositor for the keyboard with that key press, which must still be the latest event.
    run(QStringLiteral("xdotool"), {QStringLiteral("keydown"), keys});
    QTest::qWait(40);
    run(QStringLiteral("xdotool"), {QStringLiteral("keyup"), keys});
}

QRect contentOnScreen(const QWidget *window)
{
    if (!onWayland())
        return x11::clientGeometry(window->winId());
    const QWindow *handle = window->windowHandle();
    const bool popup = window->windowType() == Qt::Popup;
    const auto corner
        = handle ? surfaceCorner(popup ? QString() : window->windowTitle()) : std::nullopt;
    if (!corner)
        return {};
    const QMargins decorations = handle->frameMargins();
    return QRect(*corner + QPoint(decorations.left(), decorations.top()), window->size());
}

QRect surfaceOnScreen(const QWidget *window)
{
    const QRect content = contentOnScreen(window);
    if (content.isNull() || !onWayland())
        return content;
    return content.marginsAdded(window->windowHandle()->frameMargins());
}

void click(const QWidget *widget, const QPoint &at)
{
    const QWidget *window = widget->window();
    const QRect content = contentOnScreen(window);
    if (content.isNull()) {
        qWarning("%s is not on the screen", qPrintable(window->windowTitle()));
        return;
    }
    click(content.topLeft() + widget->mapTo(window, at));
}

void click(const QPoint &onScreen)
{
    run(QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(onScreen.x()), QString::number(onScreen.y()),
            QStringLiteral("mousedown"), QStringLiteral("1")});
    // Held for a moment, as a finger does (see key()).
    QTest::qWait(40);
    run(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
}

QImage screenPicture(const QRect &onScreen)
{
    // weston's output fills the seat's X screen from its corner.
    return x11::screenPicture(
        onScreen, onWayland() ? qEnvironmentVariable("QUENZAR1_SEAT_DISPLAY") : QString());
}

void clickCloseBox(const QWidget *window)
{
    if (!onWayland())
        return x11::clickCloseBox(window->winId());
    // Qt 6.4's title bar on Wayland: the close button 18 pixels wide, 8 from the right edge, in
    // the middle of the 30-pixel bar.
    const QRect surface = surfaceOnScreen(window);
    if (surface.isEmpty()) {
        qWarning("%s is not on the screen", qPrintable(window->windowTitle()));
        return;
    }
    click(QPoint(surface.right() + 1 - 8 - 9, surface.top() + 15));
}

QWindow *activeWindow()
{
    if (onWayland())
        return QGuiApplication::focusWindow();
    const WId active = x11::activeWindow();
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->handle() && window->winId() == active)
            return window;
    }
    return nullptr;
}

} // namespace testsupport::seat
