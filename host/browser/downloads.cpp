#include "host/browser/downloads.h"

#include "host/browser/browserdialogs.h"
#include "host/browser/downloadwindow.h"
#include "host/browser/engine.h"
#include "host/pagerules/filenames.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <unistd.h>
#include <utility>

namespace host::browser {

namespace {

// What the engine appends to a file's name while it downloads it.
constexpr int PartialSuffixBytes = sizeof(".download") - 1;

// The name fitted to what a name in folder may take, less what the engine appends while it
// downloads it: the file dialog greys its Save button for a longer one.
QString fitted(const QString &name, const QString &folder)
{
    long limit = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = 255;
    return fittedFileName(name, qsizetype(limit) - PartialSuffixBytes);
}

} // namespace

Downloads::Downloads(BrowserDialogs &dialogs)
    : m_dialogs(dialogs)
{ }

Downloads::~Downloads()
{
    for (const QPointer<DownloadWindow> &window : std::as_const(m_windows))
        delete window.data();
}

void Downloads::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    connect(
        profile(), &QWebEngineProfile::downloadRequested, this, &Downloads::onDownloadRequested);
}

QList<DownloadWindow *> Downloads::windows() const
{
    QList<DownloadWindow *> open;
    for (const QPointer<DownloadWindow> &window : m_windows) {
        if (window)
            open << window;
    }
    return open;
}

void Downloads::onDownloadRequested(QWebEngineDownloadRequest *download)
{
    // The engine cancels a download that is not accepted before this returns: the question is
    // asked here, modal.
    QWidget *owner = QApplication::activeWindow();
    if (QWebEnginePage *page = download->page()) {
        if (QWebEngineView *view = QWebEngineView::forPage(page))
            owner = view;
    }
    const QString folder = existingDownloadFolder();
    const QString proposed = QDir(folder).filePath(
        fitted(withTypeExtension(download->downloadFileName(), download->mimeType()), folder));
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
    download->setDownloadDirectory(target.absolutePath());
    download->setDownloadFileName(target.fileName());
    if (download->isSavePageDownload())
        download->setSavePageFormat(QWebEngineDownloadRequest::SingleHtmlSaveFormat);
    download->accept();

    auto *window = new DownloadWindow(download, m_dialogs, owner);
    m_windows.removeAll(nullptr);
    // Below the newest one where the screen has room, so that one does not hide another.
    if (!m_windows.isEmpty()) {
        const QRect last = m_windows.last()->frameGeometry();
        const QRect below(QPoint(last.left(), last.bottom() + 1), last.size());
        if (m_windows.last()->screen()->availableGeometry().contains(below))
            window->move(below.topLeft());
    }
    m_windows << window;
    window->show();
    emit downloadWindowOpened(window);
}

} // namespace host::browser
