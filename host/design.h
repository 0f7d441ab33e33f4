#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QToolButton>
#include <optional>
#include <vector>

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

// Gives widget the design rectangle (in twips) within its parent.
void place(QWidget *widget, int left, int top, int width, int height);

// The designed rectangle in twips, read back from a built widget.
QRect designRect(const QWidget *widget);

// A command button that wraps a caption too long for one line at word boundaries, as the
// original buttons did; the caption stays in text() untouched, its & marks the access key.
class CommandButton : public QPushButton
{
    Q_OBJECT

public:
    explicit CommandButton(const QString &caption, QWidget *parent = nullptr);
    // Style 1: a graphical button, whose background colour shows.
    void setGraphical(bool graphical);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_graphical = false;
};

// A label on an opaque background, left-aligned, wrapped at word boundaries, no border; it
// never sizes itself to its text and never takes the focus.
class Label : public QLabel
{
    Q_OBJECT

public:
    explicit Label(const QString &caption, QWidget *parent = nullptr);
    QString Caption() const { return text(); }
    void setCaption(const QString &caption) { setText(caption); }
};

// The face a window's controls take unless the design names another: the designer's own
// default, for which the rectangles of the labels were drawn.
QFont defaultFont();

// A picture box: the picture at its top-left corner on the box's own face, in a sunken border.
// Unlike a label it takes the focus.
class PictureBox : public QLabel
{
    Q_OBJECT

public:
    explicit PictureBox(const QPixmap &picture, QWidget *parent = nullptr);
};

// A horizontal or vertical line control, from (X1, Y1) to (X2, Y2) in twips of its container. The
// original was drawn on its container and took no mouse input, so this one lets clicks and the
// pointer through.
class Line : public QWidget
{
    Q_OBJECT

public:
    Line(int x1, int y1, int x2, int y2, quint32 borderColor, int borderWidth,
        QWidget *parent = nullptr);

    const int X1, Y1, X2, Y2;
    const quint32 BorderColor;
    const int BorderWidth; // pixels

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A one-line text box.
class TextBox : public QLineEdit
{
    Q_OBJECT

public:
    explicit TextBox(const QString &text, QWidget *parent = nullptr);
    // HideSelection False: the selection stays visible when the box loses the focus.
    void setHideSelection(bool hide);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_hideSelection = true;
};

// A status bar of the simple style: one text across its whole width. The text is held whole;
// only what fits is drawn.
class StatusBar : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString SimpleText READ SimpleText WRITE setSimpleText)

public:
    explicit StatusBar(const QString &text, QWidget *parent = nullptr);
    QString SimpleText() const { return m_text; }
    void setSimpleText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// A keyed toolbar button: the Button argument of the toolbar's ButtonClick.
struct Button
{
    QString Key;
    QString Caption;
    QString ToolTip;
    QString Image; // the key of its picture
};

// A toolbar of push buttons, each showing its picture above its caption, that reports a click
// by the clicked button; other controls can be placed inside it.
class Toolbar : public QFrame
{
    Q_OBJECT

public:
    explicit Toolbar(QWidget *parent = nullptr);
    // Adds a button of width by height twips at the toolbar's left, after the last one.
    QToolButton *addButton(const Button &button, int width, int height);
    const std::vector<Button> &buttons() const { return m_buttons; }
    QToolButton *buttonWidget(const QString &key) const;

signals:
    void ButtonClick(const host::design::Button &button);

private:
    std::vector<Button> m_buttons;
    std::vector<QToolButton *> m_widgets;
    int m_nextLeft = 0;
};

// Align of a docked control: it keeps its height and spans its container's width.
enum class Align { None = 0, Top = 1, Bottom = 2 };

} // namespace host::design
