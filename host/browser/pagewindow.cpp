#include "host/browser/pagewindow.h"

#include "host/browser/browsercontext.h"
#include "host/browser/qtwebbrowser.h"
#include "host/browser/webpage.h"
#include "host/framesafety.h"
#include "host/loadstatus.h"
#include "host/qt/accessibility.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace host::browser {

namespace {

// How long a page may take to agree to close before its window closes all the same, unless it
// asks the user meanwhile.
constexpr int SilentPageMs = 2000;

} // namespace

PageWindow::PageWindow(BrowserContext &context)
    : m_context(context)
    , m_browser(new QtWebBrowser(this, context))
    , m_bar(new QStatusBar(this))
    , m_status(new QLabel(this))
    , m_pageSilent(new QTimer(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    // To a screen reader a browser's window, named by its caption (the page's title), not a
    // plain widget's filler.
    host::qt::setAccessibleRole(this, QAccessible::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_browser, 1);
    m_bar->setSizeGripEnabled(false);
    m_status->setTextFormat(Qt::PlainText);
    m_bar->addWidget(m_status, 1);
    layout->addWidget(m_bar);
    resize(800, 600);

    // Ctrl+W as the close box: the page is asked first.
    connect(m_browser, &QtWebBrowser::closeWindowRequested, this, &QWidget::close);
    QWebEnginePage *page = m_browser->view()->page();
    connect(page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &PageWindow::pageAgreesToClose);
    // A page that does not answer at all (its renderer hung) cannot keep its window.
    m_pageSilent->setSingleShot(true);
    m_pageSilent->setInterval(SilentPageMs);
    connect(m_pageSilent, &QTimer::timeout, this, [this] {
        if (m_context.dialogs.openFor(this))
            m_pageSilent->start(); // it asks the user: the answer decides
        else
            pageAgreesToClose();
    });
    // On Leave the page asks for its window to close; on Stay the window stays.
    connect(qobject_cast<WebPage *>(page), &WebPage::leaveAnswered, this, [this](bool leave) {
        if (!leave)
            m_pageSilent->stop();
    });
    connect(page, &QWebEnginePage::geometryChangeRequested, this,
        &PageWindow::onGeometryChangeRequested);
    // The main window's texts, naming the page's own address: a page window has no address box.
    const auto address = [page] {
        return page->requestedUrl().toString();
    };
    connect(m_browser, &WebBrowser::DownloadBegin, this,
        [this, address] { m_status->setText(loadstatus::contacting(address())); });
    connect(m_browser, &WebBrowser::NavigateComplete2, this,
        [this](const QString &url) { m_status->setText(loadstatus::contacted(url)); });
    connect(m_browser, &WebBrowser::DownloadComplete, this,
        [this] { m_status->setText(loadstatus::complete()); });
    connect(m_browser, &WebBrowser::DocumentComplete, this,
        [this] { m_status->setText(loadstatus::complete()); });
}

QString PageWindow::statusText() const
{
    return m_status->text();
}

void PageWindow::pageAgreesToClose()
{
    m_pageSilent->stop();
    m_pageAgreed = true;
    // The close the user asked for comes now, when the page has agreed: the window goes, as any
    // window the program closes, once no frame of it is in flight.
    if (FrameSafety *safety = FrameSafety::active()) {
        safety->whenIdle(this, [window = QPointer<PageWindow>(this)] {
            if (window)
                window->close();
        });
    } else {
        close();
    }
}

void PageWindow::onGeometryChangeRequested(const QRect &geometry)
{
    // What window.open's features asked for comes before the window is first shown; a page's
    // later moveTo and resizeTo are not followed.
    if (isVisible())
        return;
    // The page's own size, below which the status line stands.
    resize(geometry.width(), geometry.height() + m_bar->sizeHint().height());
    // The engine puts a place the page did not name at 0,0: the window manager's then.
    if (!geometry.topLeft().isNull())
        move(geometry.topLeft());
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    // As a browser closes a tab: the page is asked first and runs its "beforeunload", which may
    // ask the user whether to leave; it agrees by asking for its window to close.
    if (!m_pageAgreed) {
        event->ignore();
        if (!m_pageSilent->isActive()) {
            m_pageSilent->start();
            m_browser->view()->page()->triggerAction(QWebEnginePage::RequestClose);
        }
        return;
    }
    event->accept();
}

} // namespace host::browser
