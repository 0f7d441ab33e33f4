#include "host/forms/statusbar.h"

#include "host/forms/design.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QScreen>

namespace host::design {

namespace {

// A screen reader reads the status line as a status bar whose name is its text.
class AccessibleStatusBar : public QAccessibleWidget
{
public:
    explicit AccessibleStatusBar(StatusBar *bar)
        : QAccessibleWidget(bar, QAccessible::StatusBar)
    { }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name || t == QAccessible::Value)
            return static_cast<StatusBar *>(widget())->SimpleText().left(2000);
        return QAccessibleWidget::text(t);
    }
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
    m_repaint.setSingleShot(true);
    connect(&m_repaint, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void StatusBar::setSimpleText(const QString &text)
{
    // Beside the page engine every repaint recomposes the whole window: the same text twice
    // (both completion events write one) is not worth one.
    if (text == m_text)
        return;
    m_text = text;
    repaintSoon();
    // Told to a screen reader as the status line's new name, which it announces.
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
}

void StatusBar::repaintSoon()
{
    // The screen shows a new picture once a frame, and a text that another follows within it is
    // never seen (a load writes three within a few milliseconds): the line is drawn at most once
    // a frame, with its last text. Each text is still set, and told to a screen reader, at once.
    if (m_repaint.isActive())
        return;
    const QScreen *screen = this->screen();
    const qreal hertz = screen && screen->refreshRate() > 0 ? screen->refreshRate() : 60;
    const int frameMs = qBound(1, int(1000 / hertz), 50);
    const qint64 since = m_painted.isValid() ? m_painted.elapsed() : frameMs;
    if (since >= frameMs)
        update();
    else
        m_repaint.start(int(frameMs - since));
}

void StatusBar::paintEvent(QPaintEvent *event)
{
    m_painted.start();
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect().adjusted(3, 0, -3, 0);
    // Only the start of a long text can show; eliding a prefix keeps a 1 MB text cheap.
    const QString shown = fontMetrics().elidedText(m_text.left(2000), Qt::ElideRight, area.width());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace host::design
