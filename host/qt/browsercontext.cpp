/*
 * Opens the windows that pages cause, further page windows and one window per accepted download,
 * and keeps track of them. Requests come from the engine's shared profile once watchDownloads()
 * has connected to it, and onDownloadRequested() settles where the file goes before accepting.
 * Both window lists hold guarded pointers, so a window can be deleted elsewhere without being
 * taken off its list.
 */
#include "host/qt/browsercontext.h"

#include "host/qt/browserdialogs.h"
#include "host/qt/downloadwindow.h"
#include "host/qt/engine.h"
#include "host/qt/pagewindow.h"
#include "host/qt/qtwebbrowser.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <utility>

namespace host::qt {

namespace {

// A QPointer turns null once its window is deleted, so skipping nulls leaves the existing windows
// in order of opening; a hidden one still counts.
QList<QWidget *> stillOpen(const QList<QPointer<QWidget>> &windows)
{
    QList<QWidget *> open;
    for (const QPointer<QWidget> &window : windows) {
        if (window)
            open << window;
    }
    return open;
}

} // namespace

BrowserContext::BrowserContext(const Settings &settings, BrowserDialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
    , m_dialogs(dialogs)
{ }

void BrowserContext::watchDownloads()
{
    // Not before a page area exists: the engine's profile is made only once it is needed.
    if (m_watchingDownloads)
        return;
    m_watchingDownloads = true;
    connect(profile(), &QWebEngineProfile::downloadRequested, this,
        &BrowserContext::onDownloadRequested);
}

BrowserContext::~BrowserContext()
{
    // Only if watching began, since profile() could otherwise create the engine's profile here.
    // Disconnecting first keeps a request from arriving while the windows are being deleted.
    if (m_watchingDownloads)
        disconnect(profile(), nullptr, this, nullptr);
    for (const auto &windows : {m_pageWindows, m_downloadWindows}) {
        for (const QPointer<QWidget> &window : windows)
            delete window.data();
    }
}

QWebEnginePage *BrowserContext::openPageWindow()
{
    auto *window = new PageWindow(*this);
    m_pageWindows << window;
    window->show();
    window->raise();
    window->activateWindow();
    emit pageWindowOpened(window);
    return window->browser()->view()->page();
}

QList<QWidget *> BrowserContext::pageWindows() const
{
    return stillOpen(m_pageWindows);
}

QList<QWidget *> BrowserContext::downloadWindows() const
{
    return stillOpen(m_downloadWindows);
}

QString BrowserContext::downloadFolder()
{
    return existingDownloadFolder();
}

void BrowserContext::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    // The engine cancels a download that is not accepted before this returns: the question is
    // asked here, modal.
    QWidget *owner = QApplication::activeWindow();
    if (QWebEnginePage *page = download->page()) {
        if (QWebEngineView *view = QWebEngineView::forPage(page))
            owner = view;
    }
    const QString proposed = QDir(downloadFolder()).filePath(download->downloadFileName());
    // The expected path is used up by the next request, whatever that is. Only a page save whose
    // folder and name join to exactly that path skips the question: with /home/u/a.html expected,
    // /home/u and a.html match.
    const QString expected = std::exchange(m_savedPage, QString());
    const QString chosen = download->isSavePageDownload() && !expected.isEmpty()
            && QDir(download->downloadDirectory()).filePath(download->downloadFileName())
                == expected
        ? expected
        : m_dialogs.saveFileName(owner, proposed);
    if (chosen.isEmpty()) {
        download->cancel();
        return;
    }
    const QFileInfo target(chosen);
    // Folder and name must be set before accept(), which fixes them: /tmp/x/a.pdf is split into
    // /tmp/x and a.pdf.
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    if (download->isSavePageDownload())
        download->setSavePageFormat(QWebEngineDownloadRequest::SingleHtmlSaveFormat);
    download->accept();

    auto *window = new DownloadWindow(download, m_dialogs);
    m_downloadWindows << window;
    window->show();
    emit downloadWindowOpened(window);
}

} // namespace host::qt
