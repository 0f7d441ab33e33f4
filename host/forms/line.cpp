#include "host/forms/line.h"

#include "host/forms/design.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace host::design {

namespace {

// A screen reader reads a line as what it draws: a rule between parts of the window.
QAccessibleInterface *accessibleLine(const QString &className, QObject *object)
{
    if (className == QLatin1String("host::design::Line") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Separator);
    return nullptr;
}

} // namespace

Line::Line(int x1, int y1, int x2, int y2, quint32 borderColor, int borderWidth, QWidget *parent)
    : QWidget(parent)
    , X1(x1)
    , Y1(y1)
    , X2(x2)
    , Y2(y2)
    , BorderColor(borderColor)
    , BorderWidth(borderWidth)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleLine);
        return true;
    }();
    Q_UNUSED(accessible);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A wide stroke grows right of and below its line, as the original drew it: that is how two
    // lines 15 twips apart make an etched rule, the upper stroke still showing.
    const int left = twipsToPixels(qMin(x1, x2));
    const int top = twipsToPixels(qMin(y1, y2));
    setGeometry(left, top, qMax(twipsToPixels(qMax(x1, x2)) - left, borderWidth),
        qMax(twipsToPixels(qMax(y1, y2)) - top, borderWidth));
}

void Line::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), colour(BorderColor));
}

} // namespace host::design
