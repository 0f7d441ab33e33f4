#include "host/browser/pageaccessibility.h"

#include "host/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWebEngineView>

// Qt announces the focus of a widget as that widget's: for the page area that is the widget
// the engine draws in, an unnamed filler of Qt WebEngine's, and a reader says nothing useful of
// it. The engine tells the focus in the page as well, but also tells of the document being
// focused after it has moved the focus to the first link of a page entered by Tab, which leaves
// a reader on the document; and of the focus moving in a page while the keyboard is elsewhere.
// So the focus events of the page area are put right before a reader gets them.

namespace host::browser {

namespace {

class PageAreaAccessible : public QAccessibleWidget
{
public:
    explicit PageAreaAccessible(QWidget *area)
        : QAccessibleWidget(area, QAccessible::Document, QStringLiteral("Page area"))
    { }

    QAccessible::State state() const override
    {
        // It takes the focus through its view, which is a stop of the window's tab order.
        QAccessible::State state = QAccessibleWidget::state();
        state.focusable = true;
        return state;
    }
};

bool isPageArea(QWidget *widget)
{
    return dynamic_cast<PageAreaAccessible *>(QAccessible::queryAccessibleInterface(widget));
}

// The engine's view that widget is or is part of; none for the page area itself and its other
// parts (the find bar).
QWebEngineView *viewOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QWebEngineView *>(w))
            return view;
        if (isPageArea(w) || w->isWindow())
            return nullptr;
    }
    return nullptr;
}

// The view whose page node is a node of; none for a node outside the pages.
QWebEngineView *viewHolding(QAccessibleInterface *node)
{
    for (QAccessibleInterface *n = node->parent(); n; n = n->parent()) {
        if (auto *view = qobject_cast<QWebEngineView *>(n->object()))
            return view;
        if (n->role() == QAccessible::Application)
            return nullptr;
    }
    return nullptr;
}

QAccessibleInterface *documentOf(QWebEngineView *view)
{
    QAccessibleInterface *holder = QAccessible::queryAccessibleInterface(view);
    return holder && holder->childCount() > 0 ? holder->child(0) : nullptr;
}

// Where the reader's focus goes for node, the focused node of view's page (or none): the node
// itself, unless it is a document without a title, which the page area (or, in the fullscreen
// window, the view) stands for.
QAccessibleInterface *toldAs(QWebEngineView *view, QAccessibleInterface *node)
{
    QAccessibleInterface *document = documentOf(view);
    if (node && (node != document || !node->text(QAccessible::Name).isEmpty()))
        return node;
    QWidget *parent = view->parentWidget();
    return QAccessible::queryAccessibleInterface(parent && isPageArea(parent) ? parent : view);
}

QAccessibleInterface *focusFor(QAccessibleInterface *node)
{
    if (QObject *object = node->object(); object && object->isWidgetType()) {
        // Qt's focus: on one of the page area's widgets, it is the page's.
        QWebEngineView *view = viewOf(static_cast<QWidget *>(object));
        if (!view)
            return node; // not the page's, or the page area before its view is there
        QAccessibleInterface *document = documentOf(view);
        return toldAs(view, document ? document->focusChild() : nullptr);
    }
    // The engine's, on a node of its page.
    QWebEngineView *view = viewHolding(node);
    if (!view)
        return node;
    if (!view->hasFocus() || !node->state().focused)
        return nullptr;
    return toldAs(view, node);
}

} // namespace

void makePageArea(QWidget *area)
{
    if (QAccessibleInterface *own = QAccessible::queryAccessibleInterface(area))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(own));
    QAccessible::registerAccessibleInterface(new PageAreaAccessible(area));
}

void startPageAccessibility()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    host::qt::addFocusRule(focusFor);
}

} // namespace host::browser
