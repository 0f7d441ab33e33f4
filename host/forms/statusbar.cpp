#include "host/forms/statusbar.h"

#include "host/forms/design.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QPointer>
#include <QScreen>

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

    // The latest announcement is the bar's one child.
    int childCount() const override { return bar()->lastAnnouncement() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        return index == 0 ? QAccessible::accessibleInterface(bar()->lastAnnouncement()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && child == this->child(0) ? 0 : -1;
    }

private:
    StatusBar *bar() const { return static_cast<StatusBar *>(widget()); }
};

// One text of the status line as a screen reader is told of it: a notification that keeps the
// text it was made with. A reader reads it when it comes to the event, by which time the line
// may show the next text already (a load writes three within milliseconds); each text is
// still told once, and in order.
class Announcement : public QAccessibleInterface
{
public:
    Announcement(StatusBar *bar, const QString &text)
        : m_bar(bar)
        , m_text(text)
    { }

    bool isValid() const override { return !m_bar.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_bar.data());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? m_text : QString();
    }
    void setText(QAccessible::Text, const QString &) override { }
    QRect rect() const override
    {
        return m_bar ? QRect(m_bar->mapToGlobal(QPoint()), m_bar->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    QPointer<StatusBar> m_bar;
    const QString m_text;
};

// Announcements a reader may still be reading; older ones go.
constexpr size_t KeptAnnouncements = 16;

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

StatusBar::~StatusBar()
{
    for (const QAccessible::Id id : m_announcements)
        QAccessible::deleteAccessibleInterface(id);
}

void StatusBar::setSimpleText(const QString &text)
{
    // Beside the page engine every repaint recomposes the whole window: the same text twice
    // (both completion events write one) is not worth one.
    if (text == m_text)
        return;
    m_text = text;
    repaintSoon();
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    announce();
}

QAccessible::Id StatusBar::lastAnnouncement() const
{
    return m_announcements.empty() ? 0 : m_announcements.back();
}

void StatusBar::announce()
{
    if (m_fixedText || !QAccessible::isActive())
        return;
    auto *announcement = new Announcement(this, m_text.left(2000));
    m_announcements.push_back(QAccessible::registerAccessibleInterface(announcement));
    while (m_announcements.size() > KeptAnnouncements) {
        QAccessible::deleteAccessibleInterface(m_announcements.front());
        m_announcements.pop_front();
    }
    QAccessibleEvent shown(announcement, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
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
