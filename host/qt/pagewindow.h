#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
class QWebEnginePage;
QT_END_NAMESPACE

namespace host::qt {

class BrowserContext;
class QtWebBrowser;

// A window a page opened (a link's target, window.open, "Open link in new window"): the page
// area with the page's title as caption and a status line that follows its loads, as the old
// control's own browser windows had. It lives until its close box or the page closes it.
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
    QtWebBrowser *m_browser;
    QLabel *m_status;
};

} // namespace host::qt
