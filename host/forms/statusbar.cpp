#include "host/forms/statusbar.h"

#include "host/forms/design.h"

#include <QPainter>

namespace host::design {

StatusBar::StatusBar(const QString &text, QWidget *parent)
    : QFrame(parent)
    , m_text(text)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    windowedControl(this);
}

void StatusBar::setSimpleText(const QString &text)
{
    // Beside the page engine every repaint recomposes the whole window: the same text twice
    // (both completion events write one) is not worth one.
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void StatusBar::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(3, 0, -3, 0);
    // Only the start of a long text can show; eliding a prefix keeps a 1 MB text cheap.
    const QString shown = fontMetrics().elidedText(m_text.left(2000), Qt::ElideRight, area.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace host::design
