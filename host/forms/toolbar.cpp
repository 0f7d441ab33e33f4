#include "host/forms/toolbar.h"

#include "host/forms/design.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QIcon>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QToolButton>

namespace host::design {

namespace {

// A screen reader reads the toolbar as a tool bar, its buttons by their captions.
QAccessibleInterface *accessibleToolbar(const QString &className, QObject *object)
{
    if (className == QLatin1String("host::design::Toolbar") && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::ToolBar);
    return nullptr;
}

// A flat button shows no focus of its own in the desktop styles; one reached by Tab draws the
// style's focus frame, so that a keyboard user sees which one Space presses.
class ToolbarButton : public QToolButton
{
public:
    using QToolButton::QToolButton;

protected:
    void focusInEvent(QFocusEvent *event) override
    {
        m_byKeyboard
            = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
        QToolButton::focusInEvent(event);
    }

    void paintEvent(QPaintEvent *event) override
    {
        QToolButton::paintEvent(event);
        if (!hasFocus() || !m_byKeyboard)
            return;
        QStylePainter painter(this);
        QStyleOptionFocusRect frame;
        frame.initFrom(this);
        frame.rect = rect().adjusted(2, 2, -2, -2);
        frame.backgroundColor = palette().color(QPalette::Button);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, frame);
    }

private:
    bool m_byKeyboard = false;
};

} // namespace

Toolbar::Toolbar(QWidget *parent)
    : QFrame(parent)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleToolbar);
        return true;
    }();
    Q_UNUSED(accessible);
    setFrameStyle(QFrame::NoFrame);
    setAutoFillBackground(true);
    windowedControl(this);
}

QToolButton *Toolbar::addButton(const Button &button, int width, int height)
{
    auto *widget = new ToolbarButton(this);
    widget->setObjectName(button.Key);
    widget->setText(button.Caption);
    widget->setToolTip(button.ToolTip);
    widget->setIcon(QIcon(picture(QStringLiteral(":/toolbar/%1.svg").arg(button.Image), 32)));
    widget->setIconSize(QSize(32, 32));
    widget->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    widget->setAutoRaise(true);
    // A tab stop for the keyboard (Space presses it), while a click leaves the focus where it
    // was, as with the mouse on the original.
    widget->setFocusPolicy(Qt::TabFocus);
    widget->setGeometry(twipsToPixels(m_nextLeft), 0, twipsToPixels(width), twipsToPixels(height));
    m_nextLeft += width;
    m_buttons.push_back(button);
    m_widgets.push_back(widget);
    const Button clicked = button;
    connect(widget, &QToolButton::clicked, this, [this, clicked] { emit ButtonClick(clicked); });
    return widget;
}

QToolButton *Toolbar::buttonWidget(const QString &key) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].Key == key)
            return m_widgets[i];
    }
    return nullptr;
}

} // namespace host::design
