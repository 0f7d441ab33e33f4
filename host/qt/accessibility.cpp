#include "host/qt/accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <deque>
#include <vector>

namespace host::qt {

namespace {

QAccessibleInterface *menusKeepFocus(QAccessibleInterface *node)
{
    QObject *object = node->object();
    if (!object || !object->isWidgetType()
        || !qobject_cast<QMenu *>(QApplication::activePopupWidget()))
        return node;
    if (qobject_cast<QMenu *>(object) || qobject_cast<QMenuBar *>(object))
        return node;
    return nullptr;
}

// The rules, and the handler that was there before them, for the life of the process: Qt
// keeps one handler for all events.
std::vector<FocusRule> &rules()
{
    static std::vector<FocusRule> all;
    return all;
}

QAccessible::UpdateHandler &previousHandler()
{
    static QAccessible::UpdateHandler handler = nullptr;
    return handler;
}

void deliver(QAccessibleEvent *event)
{
    if (QAccessible::UpdateHandler previous = previousHandler()) {
        previous(event);
        return;
    }
    // Qt hands an event to the platform's bridge only while no handler is installed. A table's
    // model change has done its one work, on the table's interface, before a handler sees it,
    // and AT-SPI has no use for it: handed on again, the table would move its cells twice.
    if (event->type() == QAccessible::TableModelChanged)
        return;
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

void onAccessibilityUpdate(QAccessibleEvent *event)
{
    if (event->type() != QAccessible::Focus) {
        deliver(event);
        return;
    }
    QAccessibleInterface *const node = event->accessibleInterface();
    QAccessibleInterface *focus = node;
    for (const FocusRule rule : rules()) {
        if (!focus)
            break;
        focus = rule(focus);
    }
    if (!focus)
        return;
    if (focus == node) {
        deliver(event);
        return;
    }
    QAccessibleEvent moved(focus, QAccessible::Focus);
    deliver(&moved);
}

class Notice : public QAccessibleInterface
{
public:
    Notice(QWidget *widget, const QString &text)
        : m_widget(widget)
        , m_text(text)
    { }

    bool isValid() const override { return !m_widget.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override
    {
        return m_widget ? m_widget->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(m_widget.data());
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
        return m_widget ? QRect(m_widget->mapToGlobal(QPoint()), m_widget->size()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        return state;
    }

private:
    QPointer<QWidget> m_widget;
    const QString m_text;
};

// Notices a reader may still be reading; older ones go.
constexpr size_t KeptNotices = 16;

} // namespace

void announce(QWidget *widget, const QString &text)
{
    if (!widget || text.isEmpty() || !QAccessible::isActive())
        return;
    static std::deque<QAccessible::Id> kept;
    auto *notice = new Notice(widget, text.left(2000));
    kept.push_back(QAccessible::registerAccessibleInterface(notice));
    while (kept.size() > KeptNotices) {
        QAccessible::deleteAccessibleInterface(kept.front());
        kept.pop_front();
    }
    QAccessibleEvent shown(notice, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

void setAccessibleRole(QWidget *widget, QAccessible::Role role)
{
    if (QAccessibleInterface *own = QAccessible::queryAccessibleInterface(widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(own));
    QAccessible::registerAccessibleInterface(new QAccessibleWidget(widget, role));
}

void addFocusRule(FocusRule rule)
{
    if (rules().empty()) {
        rules().push_back(menusKeepFocus);
        previousHandler() = QAccessible::installUpdateHandler(onAccessibilityUpdate);
    }
    rules().push_back(rule);
}

} // namespace host::qt
