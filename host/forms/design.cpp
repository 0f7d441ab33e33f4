#include "host/forms/design.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QSvgRenderer>
#include <QtMath>

namespace host::design {

qreal logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchX() : 96.0;
}

int twipsToPixels(int twips)
{
    return qRound(twips * logicalDpi() / 1440.0);
}

int pixelsToTwips(int pixels)
{
    return qRound(pixels * 1440.0 / logicalDpi());
}

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(
        twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// The Windows colour indexes, each mapped to the palette role that plays its part.
QPalette::ColorRole systemColourRole(int index)
{
    switch (index) {
    case 0:
        return QPalette::Button; // scroll bar
    case 1:
        return QPalette::Dark; // desktop
    case 2:
        return QPalette::Highlight; // active caption
    case 3:
        return QPalette::Mid; // inactive caption
    case 4:
        return QPalette::Window; // menu
    case 5:
        return QPalette::Base; // window background
    case 6:
        return QPalette::Shadow; // window frame
    case 7:
        return QPalette::WindowText; // menu text
    case 8:
        return QPalette::Text; // window text
    case 9:
        return QPalette::HighlightedText; // caption text
    case 10:
        return QPalette::Window; // active border
    case 11:
        return QPalette::Window; // inactive border
    case 12:
        return QPalette::Mid; // application workspace
    case 13:
        return QPalette::Highlight;
    case 14:
        return QPalette::HighlightedText;
    case 15:
        return QPalette::Button; // button face
    case 16:
        return QPalette::Dark; // button shadow
    case 17:
        return QPalette::PlaceholderText; // grey text
    case 18:
        return QPalette::ButtonText;
    case 19:
        return QPalette::Text; // inactive caption text
    case 20:
        return QPalette::Light; // button highlight
    case 21:
        return QPalette::Shadow; // 3D dark shadow
    case 22:
        return QPalette::Midlight; // 3D light
    case 23:
        return QPalette::ToolTipText;
    case 24:
        return QPalette::ToolTipBase;
    case 26:
        return QPalette::Link; // hot-tracked item
    default:
        return QPalette::Window;
    }
}

bool isSystemColour(quint32 value)
{
    return (value >> 24) == 0x80;
}

QColor colour(quint32 value)
{
    if (isSystemColour(value))
        return QApplication::palette().color(QPalette::Active, systemColourRole(value & 0xFF));
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

namespace {

struct CursorPicture
{
    const char *resource;
    QPoint hotSpot;
};

CursorPicture cursorPicture(Pointer pointer)
{
    switch (pointer) {
    case Pointer::ClosedHand:
        return {":/cursors/closed-hand.svg", {16, 14}};
    case Pointer::PointingHand:
        return {":/cursors/pointing-hand.svg", {12, 1}};
    case Pointer::FourArrows:
        return {":/cursors/four-arrows.svg", {15, 15}};
    case Pointer::Default:
    case Pointer::IBeam:
        break;
    }
    return {nullptr, {}};
}

// Faces of the design data that a Linux desktop rarely has, with the closest common ones.
void addSubstitutes()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans", "DejaVu Sans", "Sans Serif"});
    QFont::insertSubstitutions("Westminster", {"DejaVu Sans Mono", "Liberation Mono", "Monospace"});
}

} // namespace

QPoint hotSpot(Pointer pointer)
{
    return cursorPicture(pointer).hotSpot;
}

QCursor cursor(Pointer pointer)
{
    if (pointer == Pointer::IBeam)
        return QCursor(Qt::IBeamCursor);
    const CursorPicture picture = cursorPicture(pointer);
    if (!picture.resource)
        return QCursor(Qt::ArrowCursor);
    const QPixmap pixmap = design::picture(picture.resource, 32);
    QPoint hot = picture.hotSpot;
    // Qt's X11 plugin hands the hot spot to the server as it stands, against the picture's own
    // pixels (64 of them at double density), where the other platforms scale it by the
    // picture's ratio themselves: so that the click lands on the fingertip there too.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        hot = (QPointF(hot) * pixmap.devicePixelRatio()).toPoint();
    return QCursor(pixmap, hot.x(), hot.y());
}

QFont font(const Font &font)
{
    addSubstitutes();
    QFont f(font.face);
    f.setPointSizeF(font.points);
    // The designer's weights are on the same 100 to 900 scale as Qt 6's.
    f.setWeight(QFont::Weight(font.weight));
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    return f;
}

QPixmap picture(const QString &resource, int size)
{
    // As many pixels as the screen shows for it: twice as many each way on a screen of double
    // density, so that the picture stays sharp there.
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    if (ratio == 1.0) {
        // Rendered at build time where it is drawn at this size (resources/render.cpp).
        const QString rendered = QStringLiteral(":/rendered/%1-%2.png")
                                     .arg(QFileInfo(resource).completeBaseName())
                                     .arg(size);
        QPixmap pixmap;
        if (QFile::exists(rendered) && pixmap.load(rendered))
            return pixmap;
    }
    const int pixels = qCeil(size * ratio);
    QSvgRenderer renderer(resource);
    QPixmap pixmap(pixels, pixels);
    pixmap.fill(Qt::transparent);
    if (renderer.isValid()) {
        QPainter painter(&pixmap);
        renderer.render(&painter);
    }
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QIcon noIcon()
{
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    return QIcon(blank);
}

QIcon programIcon()
{
    // Drawn once at the sizes a window and a taskbar ask for; an SVG icon would be drawn anew at
    // every size up to 256 each time a window is given it.
    static const QIcon icon = [] {
        QIcon sizes;
        for (int size : {16, 32, 48})
            sizes.addPixmap(picture(QStringLiteral(":/icons/quenzar1.svg"), size));
        return sizes;
    }();
    return icon;
}

void applyLook(QWidget *widget, const Look &look)
{
    QPalette palette = widget->palette();
    if (look.backColor) {
        const QColor back = colour(*look.backColor);
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::Base, back);
        palette.setColor(QPalette::Button, back);
        widget->setAutoFillBackground(true);
    }
    if (look.foreColor) {
        const QColor fore = colour(*look.foreColor);
        palette.setColor(QPalette::WindowText, fore);
        palette.setColor(QPalette::Text, fore);
        palette.setColor(QPalette::ButtonText, fore);
    }
    widget->setPalette(palette);
    if (look.pointer != Pointer::Default)
        widget->setCursor(cursor(look.pointer));
    if (look.font)
        widget->setFont(font(*look.font));
}

void windowedControl(QWidget *control)
{
    // A control with a pointer of its own by nature (the text box's I-beam) keeps it.
    if (!control->testAttribute(Qt::WA_SetCursor))
        control->setCursor(Qt::ArrowCursor);
}

void place(QWidget *widget, int left, int top, int width, int height)
{
    widget->setGeometry(twipsRect(left, top, width, height));
}

QRect designRect(const QWidget *widget)
{
    const QRect r = widget->geometry();
    return QRect(pixelsToTwips(r.x()), pixelsToTwips(r.y()), pixelsToTwips(r.width()),
        pixelsToTwips(r.height()));
}

QFont defaultFont()
{
    return font({"MS Sans Serif", 8, 400});
}

} // namespace host::design
