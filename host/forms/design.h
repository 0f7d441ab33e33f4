#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <optional>

class QWidget;

// The windows' design data is kept as the forms designer stored it: positions in twips, colours
// as 0x80 system-colour indexes or 0x00BBGGRR, fonts by face and weight. This is the one small
// builder that turns it into Qt widgets.
namespace host::design {

// 1440 twips an inch, at the screen's logical DPI (15 twips a pixel at 96 DPI).
qreal logicalDpi();
int twipsToPixels(int twips);
int pixelsToTwips(int pixels);
QRect twipsRect(int left, int top, int width, int height);

// A colour value of the design data.
QPalette::ColorRole systemColourRole(int index);
QColor colour(quint32 value);
bool isSystemColour(quint32 value);

enum class Pointer {
    Default, // the arrow, or whatever the widget shows by nature
    IBeam, // MousePointer 3
    ClosedHand, // MousePointer 99 with the closed-hand cursor
    PointingHand, // MousePointer 99 with the pointing-hand cursor
    FourArrows, // MousePointer 99 with the four-arrow cursor
};
QCursor cursor(Pointer pointer);
QPoint hotSpot(Pointer pointer);

struct Font
{
    QString face;
    qreal points = 0;
    int weight = 400;
};
// The named face where installed; otherwise Qt's substitute for it.
QFont font(const Font &font);

// The program icon and the other pictures of resources/.
QIcon programIcon();
// The icon of a window that has none: a fully transparent picture, since a window given no icon
// at all shows the application's (and a message box its owner's).
QIcon noIcon();
QPixmap picture(const QString &resource, int size = 32);

// Colours and pointer of one control.
struct Look
{
    std::optional<quint32> backColor;
    std::optional<quint32> foreColor;
    Pointer pointer = Pointer::Default;
    std::optional<Font> font;
};
void applyLook(QWidget *widget, const Look &look);

// A windowed control (one with a window of its own on the original: buttons, boxes, bars, the
// page area) shows its own default pointer, the arrow, wherever it has no pointer set; only the
// windowless ones (labels, lines) show the pointer of the window they stand in.
void windowedControl(QWidget *control);

// Gives widget the design rectangle (in twips) within its parent.
void place(QWidget *widget, int left, int top, int width, int height);

// The designed rectangle in twips, read back from a built widget.
QRect designRect(const QWidget *widget);

// The face a window's controls take unless the design names another: the designer's own
// default, for which the rectangles of the labels were drawn.
QFont defaultFont();

// Align of a docked control: it keeps its height and spans its container's width.
enum class Align { None = 0, Top = 1, Bottom = 2 };

} // namespace host::design
