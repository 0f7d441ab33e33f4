#include "host/browser/download.h"

#include "host/pagerules/downloadfailures.h"
#include "host/pagerules/filenames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <QWebEngineDownloadRequest>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace host::browser {

namespace {

constexpr char EnginePartSuffix[] = ".download";

bool running(const QWebEngineDownloadRequest *request)
{
    return request
        && (request->state() == QWebEngineDownloadRequest::DownloadRequested
            || request->state() == QWebEngineDownloadRequest::DownloadInProgress);
}

// Copies from to a new file temp, then puts it at to in one step and removes from: a file
// at to is only ever the whole download. The error (errno), ECANCELED once stop is set, or 0.
int moveAcross(const QByteArray &from, const QByteArray &temp, const QByteArray &to,
    const std::atomic<bool> &stop)
{
    const int in = ::open(from.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return errno;
    const int out = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    static constexpr size_t Chunk = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[Chunk]);
    for (;;) {
        if (stop) {
            error = ECANCELED;
            break;
        }
        const ssize_t got = ::read(in, buffer.get(), Chunk);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            error = got < 0 ? errno : 0;
            break;
        }
        for (ssize_t written = 0; written < got && !error;) {
            const ssize_t put = ::write(out, buffer.get() + written, size_t(got - written));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                error = errno;
            else
                written += put;
        }
        if (error)
            break;
    }
    // A full disk may only tell at the end.
    if (!error && ::fsync(out) != 0)
        error = errno;
    if (::close(out) != 0 && !error)
        error = errno;
    ::close(in);
    if (!error && ::rename(temp.constData(), to.constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temp.constData());
        return error;
    }
    ::unlink(from.constData());
    return 0;
}

// The copy of moveAcross, on a thread of its own.
class Mover : public QThread
{
public:
    Mover(const QString &from, const QString &temp, const QString &to, QObject *parent)
        : QThread(parent)
        , m_from(QFile::encodeName(from))
        , m_temp(QFile::encodeName(temp))
        , m_to(QFile::encodeName(to))
    { }

    void stop() { m_stop = true; }
    int error() const { return m_error; }

protected:
    void run() override { m_error = moveAcross(m_from, m_temp, m_to, m_stop); }

private:
    const QByteArray m_from, m_temp, m_to;
    std::atomic<bool> m_stop = false;
    int m_error = 0;
};

} // namespace

Download::Download(QWebEngineDownloadRequest *request, const QString &keptIn, QObject *parent)
    : QObject(parent)
    , m_id(request->id())
    , m_savePage(request->isSavePageDownload())
    , m_path(QDir(request->downloadDirectory()).filePath(request->downloadFileName()))
{
    if (!keptIn.isEmpty()) {
        m_kept = QDir(keptIn).filePath(unfinishedDownloadName(
            QCoreApplication::applicationPid(), QRandomGenerator::system()->generate64()));
        m_path.clear(); // until the user says
        const QFileInfo kept(m_kept);
        request->setDownloadDirectory(kept.absolutePath());
        request->setDownloadFileName(kept.fileName());
    }
    if (request->state() == QWebEngineDownloadRequest::DownloadRequested)
        request->accept();
    follow(request);
}

Download::~Download()
{
    if (m_request)
        m_request->disconnect(this);
    if (m_state != State::Running)
        return;
    if (running(m_request))
        m_request->cancel();
    if (m_mover) {
        static_cast<Mover *>(m_mover)->stop();
        m_mover->wait();
    }
    removeFiles();
}

bool Download::resumedBy(const QWebEngineDownloadRequest *request) const
{
    // The engine's ids count its downloads; a saved page may reuse one.
    return !m_savePage && !request->isSavePageDownload() && request->id() == m_id
        && m_state == State::Running && !m_engineDone;
}

void Download::resume(QWebEngineDownloadRequest *request)
{
    // The engine asks for the place of its file again: it is the one it was writing.
    const QFileInfo kept(m_kept.isEmpty() ? m_path : m_kept);
    request->setDownloadDirectory(kept.absolutePath());
    request->setDownloadFileName(kept.fileName());
    request->accept();
    // The last request hears no more of it; the engine still owns it.
    if (m_request)
        m_request->disconnect(this);
    m_keptSeen = false;
    m_lastBytes = 0;
    follow(request);
}

void Download::follow(QWebEngineDownloadRequest *request)
{
    m_request = request;
    connect(request, &QWebEngineDownloadRequest::receivedBytesChanged, this, &Download::onProgress);
    connect(request, &QWebEngineDownloadRequest::totalBytesChanged, this, &Download::changed);
    connect(request, &QWebEngineDownloadRequest::stateChanged, this, &Download::onEngineChanged);
    onEngineChanged();
}

void Download::onProgress()
{
    // The engine writes on into a file removed under it, and finds out only at the end, where
    // it leaves an empty one in its place: the download stops as soon as its file is gone. Its
    // file comes a moment after the first bytes, and goes for a moment when the engine starts
    // over; bytes that have grown since last time were written to it.
    if (!m_kept.isEmpty() && m_request && m_request->receivedBytes() > m_lastBytes) {
        if (QFileInfo::exists(m_kept + QLatin1String(EnginePartSuffix))
            || QFileInfo::exists(m_kept)) {
            m_keptSeen = true;
        } else if (m_keptSeen && running(m_request)) {
            m_removed = true;
            m_request->cancel();
            return;
        }
    }
    if (m_request)
        m_lastBytes = m_request->receivedBytes();
    emit changed();
}

void Download::onEngineChanged()
{
    if (!m_request || m_state != State::Running)
        return;
    switch (m_request->state()) {
    case QWebEngineDownloadRequest::DownloadRequested:
    case QWebEngineDownloadRequest::DownloadInProgress:
        emit changed();
        return;
    case QWebEngineDownloadRequest::DownloadCompleted:
        if (m_engineDone)
            return;
        m_engineDone = true;
        m_bytes = m_request->receivedBytes();
        m_total = m_request->totalBytes();
        if (!m_path.isEmpty())
            putInPlace();
        else
            emit changed();
        return;
    case QWebEngineDownloadRequest::DownloadCancelled:
        if (m_removed)
            end(State::Failed, DownloadFileRemoved);
        else
            end(State::Cancelled);
        return;
    case QWebEngineDownloadRequest::DownloadInterrupted:
        // The engine resumes what it can itself, with a new request: an interruption it shows is
        // the end.
        end(State::Failed, m_removed ? DownloadFileRemoved : int(m_request->interruptReason()));
        return;
    }
}

void Download::place()
{
    if (m_state == State::Running && m_engineDone && !m_mover)
        putInPlace();
}

void Download::putInPlace()
{
    if (m_kept.isEmpty()) {
        end(State::Done);
        return;
    }
    // What the engine wrote, whole: a file removed under it while it downloaded is not there,
    // or is another.
    const QFileInfo kept(m_kept);
    if (!kept.isFile() || kept.size() != m_bytes) {
        end(State::Failed, DownloadFileRemoved);
        return;
    }
    const QByteArray from = QFile::encodeName(m_kept);
    const QByteArray to = QFile::encodeName(m_path);
    if (::rename(from.constData(), to.constData()) == 0) {
        end(State::Done);
        return;
    }
    if (errno != EXDEV) {
        end(State::Failed, downloadFailureOfFileError(errno));
        return;
    }
    // Another file system: copied off the window's thread, which a large file would hold.
    m_copy = QDir(QFileInfo(m_path).absolutePath()).filePath(kept.fileName() + ".part");
    auto *mover = new Mover(m_kept, m_copy, m_path, this);
    m_mover = mover;
    connect(mover, &QThread::finished, this, [this, mover] { onMoved(mover->error()); });
    mover->start();
}

void Download::onMoved(int error)
{
    m_mover->wait();
    delete m_mover;
    m_mover = nullptr;
    if (error == 0)
        end(State::Done);
    else if (error == ECANCELED)
        end(State::Cancelled);
    else
        end(State::Failed, downloadFailureOfFileError(error));
}

void Download::cancel()
{
    if (m_state != State::Running)
        return;
    if (m_mover) {
        static_cast<Mover *>(m_mover)->stop(); // ends as cancelled once the copy has stopped
        return;
    }
    if (running(m_request)) {
        m_request->cancel(); // the engine says when
        return;
    }
    end(State::Cancelled);
}

void Download::end(State state, int reason)
{
    if (m_request) {
        if (!m_engineDone) {
            m_bytes = m_request->receivedBytes();
            m_total = m_request->totalBytes();
        }
        m_request->disconnect(this);
        m_request.clear();
    }
    m_state = state;
    if (state == State::Failed)
        m_failure = downloadFailure(reason);
    if (state != State::Done)
        removeFiles();
    emit changed();
}

void Download::removeFiles()
{
    // Only the run's own files: the place the user chose keeps what was there.
    if (m_kept.isEmpty())
        return;
    QFile::remove(m_kept + QLatin1String(EnginePartSuffix));
    QFile::remove(m_kept);
    if (!m_copy.isEmpty())
        QFile::remove(m_copy);
}

qint64 Download::receivedBytes() const
{
    return m_request && !m_engineDone ? m_request->receivedBytes() : m_bytes;
}

qint64 Download::totalBytes() const
{
    return m_request && !m_engineDone ? m_request->totalBytes() : m_total;
}

} // namespace host::browser
