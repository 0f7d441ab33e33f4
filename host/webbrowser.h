#pragma once

#include <QVariant>
#include <QWidget>

namespace host {

// The page area of the main window: the contract of the system's embedded browser control that
// the program was written against, which the rest of the tree calls "the control". The windows
// drive it only through these calls and listen to its four events; the engine behind it lives
// in host/browser/ (and a recording fake in tests).
//
// Every navigation, whatever started it, raises DownloadBegin, then NavigateComplete2 when it
// commits, then DownloadComplete when it ends in any way, then DocumentComplete when a document
// (or an error page) is shown. A stopped load ends with DownloadComplete alone. All events are
// delivered on the UI thread, never from inside the call that started the navigation.
class WebBrowser : public QWidget
{
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Each call raises host::Error when the control refuses it (no page to go back to, ...).
    virtual void Navigate(const QString &url) = 0;
    virtual void GoBack() = 0;
    virtual void GoForward() = 0;
    virtual void GoHome() = 0;
    virtual void GoSearch() = 0;
    virtual void Refresh() = 0;
    virtual void Refresh2(QVariant &level) = 0;
    virtual void Stop() = 0;

signals:
    void DownloadBegin();
    void NavigateComplete2(const QString &url);
    void DownloadComplete();
    void DocumentComplete(const QString &url);
};

// Makes the page area of a window, as a child of parent. The forms runtime is handed one.
class WebBrowserFactory
{
public:
    virtual ~WebBrowserFactory() = default;
    virtual WebBrowser *createWebBrowser(QWidget *parent) = 0;
};

} // namespace host
