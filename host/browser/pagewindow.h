#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
class QStatusBar;
class QTimer;
QT_END_NAMESPACE

namespace host::browser {

struct BrowserContext;
class QtWebBrowser;

// A window a page opened (a link's target, window.open, "Open link in new window"): a page area
// of its own with the page's title as caption and a status line that follows its loads, as the
// control's own browser windows had. The window manager places it, as any new window, unless
// the page asked for a place (window.open's left and top); its page is 800 by 600 unless the
// page asked for a size. It lives until its close box, Ctrl+W or the page closes it; the close box
// and Ctrl+W ask the page first, which may ask the user whether to leave it.
class PageWindow : public QWidget
{
    Q_OBJECT

public:
    explicit PageWindow(BrowserContext &context);

    QtWebBrowser *browser() const { return m_browser; }
    QString statusText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void pageAgreesToClose();
    void onGeometryChangeRequested(const QRect &geometry);

    BrowserContext &m_context;
    QtWebBrowser *m_browser;
    QStatusBar *m_bar;
    QLabel *m_status;
    QTimer *m_pageSilent; // the page was asked and has not answered
    bool m_pageAgreed = false;
};

} // namespace host::browser
