#pragma once

#include <QPointer>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QBoxLayout;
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
    // Takes view into itself from the box layout it stands in and fills the screen with it.
    explicit FullScreenWindow(QWebEngineView *view);

    // Puts the view back where it stood, with the focus, and goes.
    void giveBack();

signals:
    void leaveRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QWebEngineView *m_view;
    QPointer<QBoxLayout> m_home;
    int m_place;
};

} // namespace host::browser
