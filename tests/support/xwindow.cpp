#include "tests/support/xwindow.h"

#include "tests/support/timeout.h"

#include <QEventLoop>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

namespace testsupport::x11 {

namespace {

// The tools as PATH finds them when the test starts: a test may give the program it drives a
// PATH of its own.
QString tool(const char *name)
{
    // An empty result means PATH has no such program. The bare name is kept then, so that run()
    // fails at the start and its warning still names the tool.
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
    return path.isEmpty() ? QString::fromLatin1(name) : path;
}
const QString Xprop = tool("xprop");
const QString Xwininfo = tool("xwininfo");
const QString Xdotool = tool("xdotool");

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(Timeout) || process.exitStatus() != QProcess::NormalExit)
        qWarning("%s did not finish", qPrintable(program));
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// "NAME=a, b, c": the value after the first '=', split at the commas; nothing when the window
// has no such property ("NAME:  not found.").
QStringList items(WId window, const char *property, const char *format)
{
    // "$0+" prints the items of the property with commas between them, and the "=" written before
    // it is the mark searched for below.
    const QString out = run(Xprop,
        {QStringLiteral("-id"), QString::number(window), QStringLiteral("-notype"),
            QStringLiteral("-f"), QString::fromLatin1(property), QString::fromLatin1(format),
            QStringLiteral("=$0+\n"), QString::fromLatin1(property)});
    const int equals = out.indexOf(QLatin1Char('='));
    if (equals < 0)
        return {};
    QStringList values = out.mid(equals + 1).trimmed().split(QLatin1Char(','));
    for (QString &value : values)
        value = value.trimmed();
    // A property that is there but has no items leaves one empty string after the split, which
    // would count as an item.
    values.removeAll(QString());
    return values;
}

// Moves the pointer and waits until the server has it there; xdotool's wait never ends when the
// pointer is there already.
void pointerTo(const QPoint &onScreen)
{
    // The line break belongs to the comparison: without it a pointer at X=120 would pass for X=12.
    const QString at
        = run(Xdotool, {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    if (at.contains(QStringLiteral("X=%1\n").arg(onScreen.x()))
        && at.contains(QStringLiteral("Y=%1\n").arg(onScreen.y())))
        return;
    run(Xdotool,
        {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(onScreen.x()),
            QString::number(onScreen.y())});
}

// The number after the first "name:" in the text, with a minus for a window partly off the screen.
// No match gives 0, so the text of a failed xwininfo becomes an empty rectangle at 0,0.
int field(const QString &text, const char *name)
{
    const QRegularExpression pattern(
        QStringLiteral("%1:\\s+(-?\\d+)").arg(QRegularExpression::escape(QLatin1String(name))));
    return pattern.match(text).captured(1).toInt();
}

} // namespace

QList<quint32> cardinals(WId window, const char *property)
{
    QList<quint32> values;
    // Base 0 reads decimal and 0x numbers alike; an item that is no number becomes 0 and keeps its
    // place in the list.
    for (const QString &item : items(window, property, "32c"))
        values << item.toUInt(nullptr, 0);
    return values;
}

QStringList atoms(WId window, const char *property)
{
    return items(window, property, "32a");
}

WId activeWindow()
{
    const QString out = run(Xprop,
        {QStringLiteral("-root"), QStringLiteral("-notype"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const QRegularExpressionMatch id
        = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(out);
    // Base 16 accepts the 0x prefix. A missing property has no match and gives 0, the same as an
    // id of 0x0.
    return id.hasMatch() ? id.captured(1).toULongLong(nullptr, 16) : 0;
}

QList<WId> stacking()
{
    QList<WId> windows;
    const QString out = run(QStringLiteral("xprop"),
        {QStringLiteral("-root"), QStringLiteral("-notype"),
            QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    // The ids are taken in the order printed, which keeps the stacking order.
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(out); match.hasNext();)
        windows << match.next().captured(0).toULongLong(nullptr, 16);
    return windows;
}

QRect clientGeometry(WId window)
{
    const QString out = run(Xwininfo, {QStringLiteral("-id"), QString::number(window)});
    // The absolute corner is measured from the root window, so the frame around the client does
    // not matter here.
    return QRect(field(out, "Absolute upper-left X"), field(out, "Absolute upper-left Y"),
        field(out, "Width"), field(out, "Height"));
}

QRect frameGeometry(WId window)
{
    // left, right, top, bottom
    const QList<quint32> extents = cardinals(window, "_NET_FRAME_EXTENTS");
    const QRect client = clientGeometry(window);
    // Without its four extents the window counts as having no frame, and the client area is its
    // outer edge.
    if (extents.size() != 4)
        return client;
    // The casts come before the minus, as a negated quint32 would wrap. A client of 400x300 at
    // (104,130) with extents 4, 4, 30, 4 gives a frame of 408x334 at (100,100).
    return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

void key(const QString &keys)
{
    run(Xdotool, {QStringLiteral("key"), keys});
}

void type(const QString &text)
{
    // "--" ends the options, so a text that starts with a dash is typed and not read as one.
    run(Xdotool,
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("5"),
            QStringLiteral("--"), text});
}

void click(const QPoint &onScreen)
{
    pointerTo(onScreen);
    run(Xdotool, {QStringLiteral("click"), QStringLiteral("1")});
}

void doubleClick(const QPoint &onScreen)
{
    pointerTo(onScreen);
    // Both clicks come from one xdotool run, 80 ms apart; two runs would add the start of a
    // process between them.
    run(Xdotool,
        {QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
            QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1")});
}

void drag(const QPoint &from, const QPoint &to, const std::function<void()> &whileHeld)
{
    pointerTo(from);
    run(Xdotool, {QStringLiteral("mousedown"), QStringLiteral("1")});
    constexpr int steps = 12;
    // Multiplying before dividing makes the last step land exactly on the target. Over 50 pixels
    // the first step is 50 / 12, rounded to 4, and the twelfth is 50; twelve steps of a rounded 4
    // would stop at 48.
    for (int i = 1; i <= steps; ++i)
        pointerTo(from + (to - from) * i / steps);
    if (whileHeld)
        whileHeld();
    run(Xdotool, {QStringLiteral("mouseup"), QStringLiteral("1")});
}

void dragInto(const QPoint &from, const QPoint &to)
{
    const auto to_ = [](const QPoint &point) {
        return QStringList {QStringLiteral("mousemove"), QString::number(point.x()),
            QString::number(point.y()), QStringLiteral("sleep"), QStringLiteral("0.05")};
    };
    QStringList chain = to_(from);
    chain << QStringLiteral("mousedown") << QStringLiteral("1");
    constexpr int steps = 12;
    for (int i = 1; i <= steps; ++i)
        chain << to_(from + (to - from) * i / steps);
    // A last move where it is, as a hand rests before it lets go.
    chain << to_(to) << QStringLiteral("mouseup") << QStringLiteral("1");
    QProcess xdotool;
    QEventLoop loop;
    QObject::connect(&xdotool, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&xdotool, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    xdotool.start(Xdotool, chain);
    loop.exec();
    if (xdotool.state() != QProcess::NotRunning || xdotool.exitCode() != 0)
        qWarning("xdotool did not drag");
}

void moveWindow(WId window, const QPoint &onScreen)
{
    run(Xdotool,
        {QStringLiteral("windowmove"), QString::number(window), QString::number(onScreen.x()),
            QString::number(onScreen.y())});
}

// Without a display, the XFixes extension or a cursor image, the size stays invalid, as a default
// QSize is.
PointerImage pointerImage()
{
    PointerImage image;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return image;
    int events = 0, errors = 0;
    // XFixes wants this query before its other calls; the two numbers it fills in are not needed.
    if (XFixesQueryExtension(display, &events, &errors)) {
        if (XFixesCursorImage *cursor = XFixesGetCursorImage(display)) {
            image.size = QSize(cursor->width, cursor->height);
            image.hotSpot = QPoint(cursor->xhot, cursor->yhot);
            XFree(cursor);
        }
    }
    XCloseDisplay(display);
    return image;
}

QImage screenPicture(const QRect &onScreen, const QString &displayName)
{
    QImage picture;
    Display *display = XOpenDisplay(displayName.isEmpty() ? nullptr : qPrintable(displayName));
    if (!display)
        return picture;
    XImage *image = XGetImage(display, DefaultRootWindow(display), onScreen.x(), onScreen.y(),
        unsigned(onScreen.width()), unsigned(onScreen.height()), AllPlanes, ZPixmap);
    if (image) {
        picture = QImage(onScreen.size(), QImage::Format_RGB32);
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                // Xvfb's and Xorg's true-colour visuals: 8 bits of red, green and blue.
                picture.setPixel(x, y, QRgb(XGetPixel(image, x, y) & 0xffffff));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return picture;
}

void movePointer(const QPoint &onScreen)
{
    pointerTo(onScreen);
}

void minimize(WId window)
{
    run(Xdotool, {QStringLiteral("windowminimize"), QString::number(window)});
}

void focus(WId window)
{
    run(Xdotool, {QStringLiteral("windowfocus"), QString::number(window)});
}

void windowManagerRoundTrip()
{
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return;
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(display, probe, PropertyChangeMask);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request {};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    bool answered = false;
    for (int waited = 0; !answered && waited < Timeout;) {
        while (!answered && XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            answered = event.type == PropertyNotify && event.xproperty.atom == extents;
        }
        if (answered)
            break;
        pollfd connection {ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 50);
        waited += 50;
    }
    if (!answered)
        qWarning("the window manager did not answer");
    XDestroyWindow(display, probe);
    XCloseDisplay(display);
}

bool minimized(WId window)
{
    // The window manager sets this state itself, so a request to minimize shows here once it has
    // been carried out.
    return atoms(window, "_NET_WM_STATE").contains(QLatin1String("_NET_WM_STATE_HIDDEN"));
}

void clickCloseBox(WId window)
{
    // openbox's stock theme: the title bar is the frame's top extent, its last button the close
    // box, about as wide as the bar is high.
    const QRect frame = frameGeometry(window);
    // With a frame 334 high around a client of 300, bar is 34, the bottom border included. A frame
    // whose right edge is at 507 and top at 100 is then clicked at (490,117).
    const int bar = frame.height() - clientGeometry(window).height();
    click(QPoint(frame.right() - bar / 2, frame.top() + bar / 2));
}

bool windowManagerRunning()
{
    // A window manager that follows EWMH puts its check window's id on the root window; without
    // that property the output has no "window id".
    return run(Xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
        .contains(QLatin1String("window id"));
}

} // namespace testsupport::x11
