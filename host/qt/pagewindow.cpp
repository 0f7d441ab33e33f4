/*
 * Fills a top-level window with a browser page area above a one-line status bar. The constructor
 * makes every connection, and from then on signals drive the window: the page's title becomes the
 * caption, load events set the status text, and a page's request to close goes through close().
 * Closing ends the program when no other window is shown.
 */
#include "host/qt/pagewindow.h"

#include "host/forms/forms.h"
#include "host/qt/browsercontext.h"
#include "host/qt/qtwebbrowser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace host::qt {

PageWindow::PageWindow(BrowserContext &context)
    : m_browser(new QtWebBrowser(this, context))
    , m_status(new QLabel(this))
{
    // Closing deletes the object, so it must be created with new, and a plain pointer kept
    // elsewhere dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_browser, 1);
    auto *bar = new QStatusBar(this);
    bar->setSizeGripEnabled(false);
    m_status->setTextFormat(Qt::PlainText);
    bar->addWidget(m_status, 1);
    layout->addWidget(bar);
    resize(800, 600);

    // view() starts the engine at once, so there is a page to connect to before the window is
    // shown.
    QWebEnginePage *page = m_browser->view()->page();
    connect(page, &QWebEnginePage::titleChanged, this, &QWidget::setWindowTitle);
    connect(page, &QWebEnginePage::windowCloseRequested, this, &QWidget::close);
    // The same texts the main window's status line shows, naming the page's own address.
    const auto address = [page] {
        // Read when the signal arrives, so the text names the address requested by then.
        return page->requestedUrl().toString();
    };
    connect(m_browser, &WebBrowser::DownloadBegin, this,
        [this, address] { m_status->setText("Contacting " + address() + "..."); });
    connect(m_browser, &WebBrowser::NavigateComplete2, this, [this](const QString &url) {
        m_status->setText(url + " Contacted. Waiting for reply...");
    });
    connect(m_browser, &WebBrowser::DownloadComplete, this,
        [this] { m_status->setText("Document Complete"); });
    connect(m_browser, &WebBrowser::DocumentComplete, this,
        [this] { m_status->setText("Document Complete"); });
}

QString PageWindow::statusText() const
{
    return m_status->text();
}

void PageWindow::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (!host::anotherWindowShown(this))
        QCoreApplication::exit(0);
}

} // namespace host::qt
