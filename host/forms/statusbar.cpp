#include "host/forms/statusbar.h"

#include "host/forms/design.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace host::design {

namespace {

// A screen reader reads the status line as a status bar whose name is its text, and a fixed
// line as a label.
class AccessibleStatusBar : public QAccessibleWidget
{
public:
    explicit AccessibleStatusBar(StatusBar *bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar)
    { }

    QAccessible::Role role() const override
    {
        return bar()->fixedText() ? QAccessible::StaticText : QAccessible::StatusBar;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return bar()->SimpleText().left(2000);
        return QAccessibleWidget::text(t);
    }

private:
    StatusBar *bar() const { return static_cast<StatusBar *>(widget()); }
};

QAccessibleInterface *accessibleStatusBar(const QString &className, QObject *object)
{
    if (className == QLatin1String("host::design::StatusBar") && object->isWidgetType())
        return new AccessibleStatusBar(static_cast<StatusBar *>(object));
    return nullptr;
}

} // namespace

StatusBar::StatusBar(const QString &text, QWidget *parent)
    : QFrame(parent)
    , m_text(text)
{
    static const bool accessible = [] {
        QAccessible::installFactory(accessibleStatusBar);
        return true;
    }();
    Q_UNUSED(accessible);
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
    // Told to a screen reader as the status line's new name, which it announces.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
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
