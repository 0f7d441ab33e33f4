#include "tests/support/seat.h"

#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTest>
#include <QWindow>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>
#include <limits>
#include <vector>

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

bool westonScene()
{
    return compositor() == QLatin1String("weston");
}

// The picture of the seat's screen, where the nested compositor draws its output.
QImage seatPicture()
{
    Display *display = XOpenDisplay(qPrintable(qEnvironmentVariable("QUENZAR1_SEAT_DISPLAY")));
    if (!display)
        return {};
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage *image = XGetImage(display, root, 0, 0, unsigned(attributes.width),
        unsigned(attributes.height), AllPlanes, ZPixmap);
    QImage picture;
    if (image && image->bits_per_pixel == 32) {
        picture = QImage(attributes.width, attributes.height, QImage::Format_RGB32);
        for (int y = 0; y < attributes.height; ++y) {
            std::memcpy(picture.scanLine(y), image->data + qsizetype(y) * image->bytes_per_line,
                size_t(attributes.width) * 4);
        }
    }
    if (image)
        XDestroyImage(image);
    XCloseDisplay(display);
    return picture;
}

// How often each colour (to 16 bits) occurs in the picture.
std::vector<int> colourCounts(const QImage &picture)
{
    std::vector<int> counts(1 << 16);
    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            ++counts[((row[x] >> 8) & 0xf800) | ((row[x] >> 5) & 0x07e0) | ((row[x] >> 3) & 0x1f)];
    }
    return counts;
}

// Where in the picture a block of the window's own drawing lies (its top-left corner), if it
// lies there once and only once. It is looked for by its pixel of the colour the picture has
// least of.
std::optional<QPoint> findBlock(
    const QImage &picture, const std::vector<int> &counts, const QImage &block)
{
    const int w = block.width(), h = block.height();
    const auto pixel = [](const QImage &image, int x, int y) {
        return reinterpret_cast<const QRgb *>(image.constScanLine(y))[x] & 0xffffff;
    };
    int changes = 0;
    QPoint anchor;
    int fewest = std::numeric_limits<int>::max();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb c = pixel(block, x, y);
            changes += x > 0 && c != pixel(block, x - 1, y);
            const int n = counts[((c >> 8) & 0xf800) | ((c >> 5) & 0x07e0) | ((c >> 3) & 0x1f)];
            if (n < fewest) {
                fewest = n;
                anchor = QPoint(x, y);
            }
        }
    }
    if (changes < 8)
        return std::nullopt; // too plain to be told from other places
    const QRgb key = pixel(block, anchor.x(), anchor.y());
    std::optional<QPoint> found;
    for (int y = anchor.y(); y + h - anchor.y() <= picture.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = anchor.x(); x + w - anchor.x() <= picture.width(); ++x) {
            if ((row[x] & 0xffffff) != key)
                continue;
            const QPoint corner(x - anchor.x(), y - anchor.y());
            bool matches = true;
            for (int by = 0; by < h && matches; ++by) {
                for (int bx = 0; bx < w && matches; ++bx)
                    matches
                        = pixel(block, bx, by) == pixel(picture, corner.x() + bx, corner.y() + by);
            }
            if (!matches)
                continue;
            if (found)
                return std::nullopt; // twice: not told apart
            found = corner;
        }
    }
    return found;
}

// The content's corner in the picture of the screen: a block at one of the content's corners,
// as the window draws it itself, found there once.
std::optional<QPoint> contentCornerInPicture(const QWidget *window)
{
    const QImage picture = seatPicture();
    if (picture.isNull())
        return std::nullopt;
    const std::vector<int> counts = colourCounts(picture);
    const QSize size(qMin(window->width(), 48), qMin(window->height(), 20));
    const QList<QPoint> corners = {QPoint(0, 0), QPoint(0, window->height() - size.height()),
        QPoint(window->width() - size.width(), 0),
        QPoint(window->width() - size.width(), window->height() - size.height())};
    for (const QPoint &corner : corners) {
        // grab() draws that part of the window afresh, and changes nothing of it.
        const QImage block = const_cast<QWidget *>(window)
                                 ->grab(QRect(corner, size))
                                 .toImage()
                                 .convertToFormat(QImage::Format_RGB32);
        if (block.size() != size)
            continue;
        if (const auto at = findBlock(picture, counts, block))
            return *at - corner;
    }
    return std::nullopt;
}

} // namespace

QString compositor()
{
    return onWayland() ? qEnvironmentVariable("QUENZAR1_COMPOSITOR", QStringLiteral("weston"))
                       : QString();
}

bool onWayland()
{
    return QGuiApplication::platformName() == QLatin1String("wayland");
}

bool desktopRunning()
{
    if (!onWayland())
        return x11::windowManagerRunning();
    if (!qEnvironmentVariableIsSet("QUENZAR1_SEAT_DISPLAY"))
        return false;
    if (!westonScene())
        return !seatPicture().isNull();
    return run(QStringLiteral("weston-debug"), {QStringLiteral("scene-graph")})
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
    if (!handle || !handle->isVisible())
        return {};
    if (!westonScene()) {
        // The picture is read while the compositor may be drawing into it: a window not found
        // is looked for once more in a picture of a moment later.
        auto corner = contentCornerInPicture(window);
        if (!corner) {
            QTest::qWait(20);
            corner = contentCornerInPicture(window);
        }
        return corner ? QRect(*corner, window->size()) : QRect();
    }
    const bool popup = window->windowType() == Qt::Popup;
    const auto corner = surfaceCorner(popup ? QString() : window->windowTitle());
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
    // Where the user sees it, once it is on the screen: the compositor may show a window a few
    // frames after Qt calls it exposed.
    QRect content;
    (void)QTest::qWaitFor(
        [&] {
            content = contentOnScreen(window);
            return !content.isNull();
        },
        5000);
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
