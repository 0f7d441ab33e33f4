#include "host/browser/pagetaborder.h"

#include <QMetaObject>
#include <QWebEngineView>
#include <QWidget>

namespace host::browser {

PageTabOrder::PageTabOrder(QWidget *area, QWebEngineView *view)
    : QObject(area)
    , m_area(area)
    , m_view(view)
    , m_before(lastBefore(area))
{
    queue();
}

void PageTabOrder::queue()
{
    if (m_queued)
        return;
    m_queued = true;
    QMetaObject::invokeMethod(this, &PageTabOrder::place, Qt::QueuedConnection);
}

QWidget *PageTabOrder::lastBefore(QWidget *area)
{
    // Qt orders only widgets that take the focus, and the area itself hands it on: the row
    // follows the last one before the area.
    QWidget *before = area->previousInFocusChain();
    while (before != area && (before->focusPolicy() == Qt::NoFocus || area->isAncestorOf(before)))
        before = before->previousInFocusChain();
    return before == area ? nullptr : before; // nothing else in the window takes the focus
}

QWidget *PageTabOrder::after() const
{
    QWidget *window = m_area->window();
    for (QWidget *next = m_area->nextInFocusChain(); next != m_area;
         next = next->nextInFocusChain()) {
        if (next->window() == window && !m_area->isAncestorOf(next)
            && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled()
            && next->isVisibleTo(window))
            return next;
    }
    return nullptr;
}

void PageTabOrder::place()
{
    m_queued = false;
    QWidget *after = m_before;
    if (!after)
        return;
    const auto follow = [&after](QWidget *widget) {
        QWidget::setTabOrder(after, widget);
        after = widget;
    };
    if (m_area->isAncestorOf(m_view)) {
        // The view hands the focus on to the widget it draws in, and Qt counts the view's own
        // place in the chain as that widget's. Setting a view's proxy brings the view to the
        // proxy's place.
        QWidget *drawing = m_view->focusProxy();
        if (drawing && m_view->isAncestorOf(drawing) && drawing->focusPolicy() != Qt::NoFocus) {
            follow(drawing);
            m_view->setFocusProxy(nullptr);
            m_view->setFocusProxy(drawing);
        }
        // And the area to its view's place, which is where Tab meets it: a compound widget is
        // a stop of the chain wherever it stands.
        if (m_area->focusProxy() == m_view) {
            m_area->setFocusProxy(nullptr);
            m_area->setFocusProxy(m_view);
        }
    }
    // Then the find bar.
    for (QWidget *widget : m_area->findChildren<QWidget *>()) {
        if (!widget->isWindow() && !widget->focusProxy() && widget->focusPolicy() != Qt::NoFocus
            && widget != m_view && !m_view->isAncestorOf(widget))
            follow(widget);
    }
}

} // namespace host::browser
