#pragma once

#include <QAccessible>
#include <QDBusVirtualObject>
#include <QPointer>
#include <functional>

QT_BEGIN_NAMESPACE
class QWebEngineView;
QT_END_NAMESPACE

namespace host::browser {

// The page's accessible nodes on the accessibility bus as a browser's own are: a screen reader
// reads a page in a browser through what Qt's bridge does not give the engine's nodes (their
// text with one character for each child, the links between them, the document's address, the
// search for headings and links, a heading's level, the chosen entry of a list) and chooses its
// way of reading a web page by the toolkit a node names, the engine's (Chromium). It stands in
// front of Qt's bridge at the bridge's place on the bus: what it answers for a page's node it
// answers, and hands everything else to the bridge as it came.
class PageAccessibilityBus : public QDBusVirtualObject
{
public:
    // Takes the bridge's place once the bridge is on the bus, for the life of the process.
    static void start();
    // Takes it now; false while the bridge is not there yet.
    static bool takePlace();

    // A reader that comes to document from elsewhere takes the page in first: it hears of the
    // document having the focus, and finds no caret in the page (it has read none of it), until
    // it has asked where the caret is and then kept still a while; then read is called. A reader
    // that does not ask waits a while too. Null stops waiting, without a call.
    static void awaitReader(QAccessibleInterface *document, std::function<void()> read);

    // The node a reader was last told has the focus, as the focus rules put it: the page's caret
    // stands at its start until the reader puts it elsewhere.
    static void focusTold(QAccessibleInterface *node);
    static QAccessible::Id toldFocus();

    // Tells a reader of an event of node's that Qt's bridge does not pass on (AT-SPI's object
    // events: "SelectionChanged", "StateChanged" with its state as detail).
    static void tell(QAccessibleInterface *node, const QString &event, const QString &detail = {},
        int detail1 = 0);

    // The view whose page node is a node of, or null for a node that is none of a page's.
    static QWebEngineView *viewOf(QAccessibleInterface *node);

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    explicit PageAccessibilityBus(QDBusVirtualObject *bridge);

    QPointer<QDBusVirtualObject> m_bridge;
};

} // namespace host::browser
