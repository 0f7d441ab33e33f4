#include "host/forms/commandbutton.h"

#include "host/forms/design.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace host::design {

CommandButton::CommandButton(const QString &caption, QWidget *parent)
    : QPushButton(caption, parent)
{
    setAutoDefault(false);
    setDefault(false);
    windowedControl(this);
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
