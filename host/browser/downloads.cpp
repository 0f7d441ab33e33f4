#include "host/browser/downloads.h"

#include "host/browser/browserdialogs.h"
#include "host/browser/download.h"
#include "host/browser/downloadwindow.h"
#include "host/browser/engine.h"
#include "host/pagerules/filenames.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace host::browser {

namespace {

// What the engine appends to a file's name while it downloads it.
constexpr int PartialSuffixBytes = sizeof(".download") - 1;

// The name fitted to what a name in folder may take, with room for what the engine appends to a
// file it downloads in place: the file dialog greys its Save button for a longer one.
QString fitted(const QString &name, const QString &folder)
{
    long limit = pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    if (limit <= 0)
        limit = 255;
    return fittedFileName(name, qsizetype(limit) - PartialSuffixBytes);
}

// The folders a download is kept in until it is whole: the one proposed to the user, or the
// temporary folder where that cannot be written.
QString keepingFolder()
{
    const QString proposed = existingDownloadFolder();
    return QFileInfo(proposed).isWritable() ? proposed : QDir::tempPath();
}

QStringList keepingFolders()
{
    QStringList folders {QDir::homePath(), QDir::tempPath()};
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        folders.prepend(downloads);
    folders.removeDuplicates();
    return folders;
}

// A run that was killed leaves its unfinished downloads in the folders they are kept in. Each
// carries the run's process in its name: a file goes once that process is gone, and only a
// plain file of this user's of a name the program makes. A process of that number that is
// running, whatever it is, keeps it: the next start tries again.
void removeDownloadsOfEndedRuns()
{
    const qint64 self = QCoreApplication::applicationPid();
    for (const QString &folder : keepingFolders()) {
        const QStringList names = QDir(folder).entryList(
            {QStringLiteral(".quenzar1-download-*")}, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : names) {
            const qint64 owner = unfinishedDownloadOwner(name);
            if (owner == 0 || owner == self || ::kill(pid_t(owner), 0) == 0 || errno != ESRCH)
                continue;
            const QByteArray path = QFile::encodeName(QDir(folder).filePath(name));
            struct stat file;
            if (::lstat(path.constData(), &file) == 0 && S_ISREG(file.st_mode)
                && file.st_uid == ::geteuid())
                ::unlink(path.constData());
        }
    }
}

} // namespace

Downloads::Downloads(BrowserDialogs &dialogs)
    : m_dialogs(dialogs)
{ }

Downloads::~Downloads()
{
    for (const QPointer<DownloadWindow> &window : std::as_const(m_windows))
        delete window.data();
    // Each one not yet whole goes with the program, and its files with it.
    qDeleteAll(std::exchange(m_downloads, {}));
}

void Downloads::watch()
{
    if (m_watching)
        return;
    m_watching = true;
    removeDownloadsOfEndedRuns();
    connect(
        profile(), &QWebEngineProfile::downloadRequested, this, &Downloads::onDownloadRequested);
}

void Downloads::expectSavedPage(const QString &path)
{
    m_savedPage = path;
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    m_saveFolderMade = QFileInfo::exists(folder) ? QString() : folder;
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

void Downloads::onDownloadRequested(QWebEngineDownloadRequest *request)
{
    // The engine resumes an interrupted download with a request of its own, which it cancels
    // unless it is accepted again.
    for (Download *download : std::as_const(m_downloads)) {
        if (download->resumedBy(request)) {
            download->resume(request);
            return;
        }
    }

    QWidget *owner = QApplication::activeWindow();
    if (QWebEnginePage *page = request->page()) {
        if (QWebEngineView *view = QWebEngineView::forPage(page))
            owner = view;
    }
    const QString folder = existingDownloadFolder();
    const QString proposed = QDir(folder).filePath(
        fitted(withTypeExtension(request->downloadFileName(), request->mimeType()), folder));

    if (request->isSavePageDownload()) {
        // Before it asks for the page's place, the engine makes the user's download folder.
        if (const QString made = std::exchange(m_saveFolderMade, QString()); !made.isEmpty())
            QDir().rmdir(made); // only while empty
        const QString expected = std::exchange(m_savedPage, QString());
        const QString path
            = QDir(request->downloadDirectory()).filePath(request->downloadFileName());
        if (expected.isEmpty() || path != expected
            || request->state() != QWebEngineDownloadRequest::DownloadInProgress) {
            // Not one the page area asked for: the engine waits for its place.
            const QString chosen = m_dialogs.saveFileName(owner, proposed);
            if (chosen.isEmpty()) {
                request->cancel();
                return;
            }
            const QFileInfo target(chosen);
            request->setDownloadDirectory(target.absolutePath());
            request->setDownloadFileName(target.fileName());
            request->setSavePageFormat(QWebEngineDownloadRequest::CompleteHtmlSaveFormat);
        }
        auto *download = new Download(request, QString(), this);
        m_downloads << download;
        connect(
            download, &Download::changed, this, [this, download] { onDownloadChanged(download); });
        openWindow(download, owner);
        return;
    }

    // Taken now, asked afterwards: the engine cancels a download it has not been given a place
    // for once this returns, and does none of its work while a question is open inside it.
    auto *download = new Download(request, keepingFolder(), this);
    m_downloads << download;
    connect(download, &Download::changed, this, [this, download] { onDownloadChanged(download); });
    m_questions.push_back({download, owner, proposed});
    QTimer::singleShot(0, this, &Downloads::askNext);
}

void Downloads::askNext()
{
    if (m_asking || m_questions.empty())
        return;
    const Question question = m_questions.front();
    m_questions.pop_front();
    if (question.download) {
        m_asking = true;
        m_asked = question.download;
        const QPointer<Downloads> alive(this);
        const QString chosen = m_dialogs.saveFileName(question.owner, question.proposed);
        if (!alive)
            return;
        m_asking = false;
        m_asked.clear();
        if (Download *download = question.download) {
            if (chosen.isEmpty()) {
                download->cancel();
                if (download->finished() && m_downloads.contains(download))
                    forget(download);
            } else {
                download->setPath(chosen);
                openWindow(download, question.owner);
                download->place();
            }
        }
    }
    if (!m_questions.empty())
        QTimer::singleShot(0, this, &Downloads::askNext);
}

void Downloads::openWindow(Download *download, QWidget *owner)
{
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
    connect(window, &QObject::destroyed, this, [this, download] {
        if (m_downloads.contains(download) && download->finished())
            forget(download);
    });
    window->show();
    emit downloadWindowOpened(window);
}

bool Downloads::hasWindow(const Download *download) const
{
    return std::any_of(
        m_windows.cbegin(), m_windows.cend(), [download](const QPointer<DownloadWindow> &window) {
            return window && window->download() == download;
        });
}

void Downloads::onDownloadChanged(Download *download)
{
    if (!download->finished() || download == m_asked || hasWindow(download))
        return;
    const bool waiting = std::any_of(m_questions.cbegin(), m_questions.cend(),
        [download](const Question &question) { return question.download == download; });
    if (waiting)
        return; // told when the user has answered
    // It failed after its window was closed: the user learns why.
    if (download->state() == Download::State::Failed && !download->path().isEmpty()) {
        openWindow(download, nullptr);
        return;
    }
    forget(download);
}

void Downloads::forget(Download *download)
{
    m_downloads.removeAll(download);
    download->deleteLater();
}

} // namespace host::browser
