#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QWebEngineView;
QT_END_NAMESPACE

namespace host::browser {

// The window a page's view goes into while the page fills the screen; Esc asks to leave.
class FullScreenWindow : public QWidget
{
    Q_OBJECT

public:
    // Takes view into itself and fills the screen with it.
    explicit FullScreenWindow(QWebEngineView *view);

signals:
    void leaveRequested();
};

} // namespace host::browser
