#include "host/qt/accessibility.h"

#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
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

} // namespace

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
