#pragma once

#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
QT_END_NAMESPACE

namespace host::browser {

struct BrowserContext;
class QtWebBrowser;

// A window a page opened (a link's target, window.open, "Open link in new window"): a page area
// of its own with the page's title as caption and a status line that follows its loads, as the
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
    BrowserContext &m_context;
    QtWebBrowser *m_browser;
    QLabel *m_status;
};

} // namespace host::browser
