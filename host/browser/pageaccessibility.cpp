#include "host/browser/pageaccessibility.h"

#include "host/browser/pageaccessibilitybus.h"
#include "host/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QTimer>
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
// itself, unless it is an empty document without a title, which the page area (or, in the
// fullscreen window, the view) stands for.
QAccessibleInterface *toldAs(QWebEngineView *view, QAccessibleInterface *node)
{
    QAccessibleInterface *document = documentOf(view);
    if (node
        && (node != document || !node->text(QAccessible::Name).isEmpty() || node->childCount() > 0))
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

// The reader's focus coming into a page from elsewhere (the address box, a dialog closed, a
// window activated). A reader that reads pages as a browser's takes a page in when the page's
// document gets the focus, and then reads what has the focus in it; told of both at once it
// hears only the last, and keeps still, the page not yet taken in. So the document is told
// first, and what has the focus in it once the reader has taken the page in (the bus knows).
struct Entering
{
    QAccessible::Id document = 0;
    QAccessible::Id held = 0; // told once the reader has taken the document in
};

Entering &entering()
{
    static Entering state;
    return state;
}

bool within(QAccessible::Id id, QAccessibleInterface *document)
{
    QAccessibleInterface *node = id ? QAccessible::accessibleInterface(id) : nullptr;
    for (int depth = 0; node && depth < 200; ++depth, node = node->parent()) {
        if (node == document)
            return true;
    }
    return false;
}

void stopEntering()
{
    entering() = {};
    PageAccessibilityBus::awaitReader(nullptr, {});
}

void endEntering()
{
    const QAccessible::Id held = entering().held;
    entering() = {};
    QAccessibleInterface *node = held ? QAccessible::accessibleInterface(held) : nullptr;
    if (!node || !node->isValid() || !node->state().focused)
        return;
    QAccessibleEvent focus(node, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

// A list box of the page (a select) changes its entry and opens its list by the keyboard and the
// pointer, and the engine tells a reader neither: after each key and click while one has the
// focus, its entry and its list are looked at for a while, and what changed is told, as a
// browser does: the list opened or closed, the entry chosen.
class ListBoxWatch : public QObject
{
public:
    static void watch(QAccessibleInterface *box)
    {
        static ListBoxWatch *one = new ListBoxWatch;
        one->m_box = QAccessible::uniqueId(box);
        one->m_last = stateOf(box);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonRelease:
            if (m_box && PageAccessibilityBus::toldFocus() == m_box) {
                m_looks = 0;
                m_timer.start();
            }
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct State
    {
        bool expanded = false;
        int chosen = -1;
        bool operator!=(const State &other) const
        {
            return expanded != other.expanded || chosen != other.chosen;
        }
    };

    ListBoxWatch()
        : QObject(QCoreApplication::instance())
    {
        m_timer.setInterval(LookMs);
        connect(&m_timer, &QTimer::timeout, this, &ListBoxWatch::look);
        QCoreApplication::instance()->installEventFilter(this);
    }

    static State stateOf(QAccessibleInterface *box)
    {
        State state;
        state.expanded = box->state().expanded;
        QAccessibleInterface *list = box->childCount() > 0 ? box->child(0) : nullptr;
        for (int i = 0; list && i < list->childCount(); ++i) {
            if (QAccessibleInterface *entry = list->child(i); entry && entry->state().selected)
                state.chosen = i;
        }
        return state;
    }

    void look()
    {
        QAccessibleInterface *box = QAccessible::accessibleInterface(m_box);
        if (!box || !box->isValid() || PageAccessibilityBus::toldFocus() != m_box
            || ++m_looks > Looks) {
            m_timer.stop();
            return;
        }
        const State now = stateOf(box);
        if (!(now != m_last))
            return;
        const State before = m_last;
        m_last = now;
        // Qt's bridge passes on neither.
        if (now.expanded != before.expanded)
            PageAccessibilityBus::tell(box, QStringLiteral("StateChanged"),
                QStringLiteral("expanded"), now.expanded ? 1 : 0);
        if (now.chosen != before.chosen || (now.expanded && !before.expanded))
            PageAccessibilityBus::tell(box, QStringLiteral("SelectionChanged"));
    }

    static constexpr int LookMs = 50;
    static constexpr int Looks = 40; // two seconds after the last key or click
    QTimer m_timer;
    QAccessible::Id m_box = 0;
    State m_last;
    int m_looks = 0;
};

QAccessibleInterface *enteringPage(QAccessibleInterface *node)
{
    if (node->role() == QAccessible::ComboBox && PageAccessibilityBus::viewOf(node))
        ListBoxWatch::watch(node);
    Entering &state = entering();
    QWebEngineView *view = PageAccessibilityBus::viewOf(node);
    QAccessibleInterface *document = view ? documentOf(view) : nullptr;
    if (!document) {
        if (state.document)
            stopEntering(); // the focus went elsewhere meanwhile
        PageAccessibilityBus::focusTold(node);
        return node;
    }
    const QAccessible::Id documentId = QAccessible::uniqueId(document);
    if (state.document == documentId) {
        if (node != document)
            state.held = QAccessible::uniqueId(node);
        return nullptr;
    }
    if (state.document)
        stopEntering();
    if (within(PageAccessibilityBus::toldFocus(), document)) {
        PageAccessibilityBus::focusTold(node);
        return node;
    }
    state.document = documentId;
    state.held = node != document ? QAccessible::uniqueId(node) : 0;
    PageAccessibilityBus::awaitReader(document, endEntering);
    PageAccessibilityBus::focusTold(document);
    return document;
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
    host::qt::addFocusRule(enteringPage);
    PageAccessibilityBus::start();
}

} // namespace host::browser
