#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QWebEngineView;
QT_END_NAMESPACE

namespace host::browser {

// Keeps the page area one stop of its window's tab order, where the window put it. The engine
// makes its view, and the view the widget that draws the page (anew when the page moves to
// another renderer), after the window set its tab order, and the view comes back from the
// fullscreen window; Qt puts such a widget at the end of the window's focus chain, where Tab
// would reach the page after the window's last control. So the widgets of the page area are
// put back in a row where the area stands: the page, then the find bar.
//
// The row's place is where the area stood when it was made: setting the area's focus proxy, and
// each new child of it, moves the area itself in the chain.
class PageTabOrder : public QObject
{
    Q_OBJECT

public:
    PageTabOrder(QWidget *area, QWebEngineView *view);

    // Puts the row in place once the widgets just made are whole, once for a burst of them: a
    // widget the engine made, the find bar, the view back from the fullscreen window.
    void queue();

    // The stop of the window's tab order that Tab reaches after the page area's last one, or
    // null when the area is the window's only stop.
    QWidget *after() const;

private:
    static QWidget *lastBefore(QWidget *area);
    void place();

    QWidget *m_area;
    QWebEngineView *m_view;
    QPointer<QWidget> m_before;
    bool m_queued = false;
};

} // namespace host::browser
