#include "host/forms/commandbutton.h"

#include "host/forms/design.h"

#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace host::design {

CommandButton::CommandButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setDefault(false);
    windowedControl(this);
    // The first of released's receivers: the click's own handlers find the button drawing again.
    connect(this, &QAbstractButton::released, this, &CommandButton::drawAgain);
}

void CommandButton::mouseReleaseEvent(QMouseEvent *event)
{
    drawReleaseWithTheTurn([this, event] { QPushButton::mouseReleaseEvent(event); });
}

void CommandButton::keyReleaseEvent(QKeyEvent *event)
{
    drawReleaseWithTheTurn([this, event] { QPushButton::keyReleaseEvent(event); });
}

void CommandButton::drawReleaseWithTheTurn(const std::function<void()> &release)
{
    // A released button repaints itself at once, before it emits clicked: a flush of the window
    // for the button alone, ahead of the click's work. With updates off for that moment its
    // picture is only asked for, and drawn with the rest of the turn's.
    if (!updatesEnabled()) {
        release();
        return;
    }
    const QPointer<CommandButton> self(this);
    m_releasing = true;
    setUpdatesEnabled(false);
    release();
    // Released outside the button, or a key that was not a click: no released signal came.
    if (self)
        drawAgain();
}

void CommandButton::drawAgain()
{
    if (!m_releasing)
        return;
    m_releasing = false;
    setUpdatesEnabled(true);
}

void CommandButton::setGraphical(bool graphical)
{
    m_graphical = graphical;
    setAutoFillBackground(graphical);
    update();
}

void CommandButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    option.text.clear();
    if (m_graphical)
        painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.drawControl(QStyle::CE_PushButtonBevel, option);
    if (m_graphical) {
        // A graphical button shows its own colour, not the style's gradient.
        const int inset = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) + 1;
        painter.fillRect(
            rect().adjusted(inset, inset, -inset, -inset), palette().color(QPalette::Button));
    }
    const int margin = style()->pixelMetric(QStyle::PM_ButtonMargin, &option, this) / 2;
    QRect textRect = rect().adjusted(margin, 0, -margin, 0);
    if (isDown())
        textRect.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
            style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = rect().adjusted(3, 3, -3, -3);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

} // namespace host::design
