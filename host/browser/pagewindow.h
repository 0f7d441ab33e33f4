#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
class QTimer;
QT_END_NAMESPACE

namespace host::browser {

struct BrowserContext;
class QtWebBrowser;

// A window a page opened (a link's target, window.open, "Open link in new window"): a page area
// of its own with the page's title as caption and a status line that follows its loads, as the
// control's own browser windows had. It lives until its close box or the page closes it; its
// close box asks the page first, which may ask the user whether to leave it.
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

    BrowserContext &m_context;
    QtWebBrowser *m_browser;
    QLabel *m_status;
    QTimer *m_pageSilent; // the page was asked and has not answered
    bool m_pageAgreed = false;
};

} // namespace host::browser
