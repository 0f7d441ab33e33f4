#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QWebEngineView;
QT_END_NAMESPACE

namespace host::browser {

// The window a page's view goes into while the page fills the screen; Esc, and closing it as any
// window (Alt+F4), ask to leave. It goes when the page has left, so the view is never left in a
// window that is off the screen.
class FullScreenWindow : public QWidget
{
    Q_OBJECT

public:
    // Takes view into itself and fills the screen with it.
    explicit FullScreenWindow(QWebEngineView *view);

signals:
    void leaveRequested();

protected:
    void closeEvent(QCloseEvent *event) override;
};

} // namespace host::browser
