#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

QT_BEGIN_NAMESPACE
class QThread;
class QWebEngineDownloadRequest;
QT_END_NAMESPACE

namespace host::browser {

// One download the user started, from the engine's request to its end, also across the
// requests with which the engine resumes it after an interruption. Accepted as it comes, so that
// the engine goes on with its work (other downloads, every page) while the user is asked where
// it goes: until it is whole the engine writes it to a hidden file of the run's own in a folder
// that is there already, and then it is put where the user chose. A download that does not end
// whole leaves no file behind, and a file the user had at that place stays as it was. It says
// changed while it runs, and once more when it has ended.
class Download : public QObject
{
    Q_OBJECT

public:
    enum class State { Running, Done, Cancelled, Failed };

    // keptIn: the folder of its file until it is whole; empty for one the engine writes in its
    // place from the start (a saved page, whose place was asked beforehand).
    Download(QWebEngineDownloadRequest *request, const QString &keptIn, QObject *parent);
    ~Download() override;

    // Whether request is the engine resuming this download: it then goes on here.
    bool resumedBy(const QWebEngineDownloadRequest *request) const;
    void resume(QWebEngineDownloadRequest *request);

    // Where the user wants it, and that it go there once whole (now, if it is).
    void setPath(const QString &path) { m_path = path; }
    void place();
    void cancel();

    State state() const { return m_state; }
    bool finished() const { return m_state != State::Running; }
    // Why it failed, in the user's words.
    QString failure() const { return m_failure; }
    QString path() const { return m_path; }
    qint64 receivedBytes() const;
    qint64 totalBytes() const;

signals:
    void changed();

private:
    void follow(QWebEngineDownloadRequest *request);
    void onProgress();
    void onEngineChanged();
    void putInPlace();
    void onMoved(int error);
    void end(State state, int reason = 0);
    void removeFiles();

    QPointer<QWebEngineDownloadRequest> m_request;
    const quint32 m_id;
    const bool m_savePage;
    QString m_kept; // the engine's file until it is whole and placed; empty for a saved page
    QString m_path;
    QString m_copy; // where a copy to another file system is made
    State m_state = State::Running;
    QString m_failure;
    bool m_engineDone = false;
    qint64 m_lastBytes = 0;
    bool m_keptSeen = false;
    bool m_removed = false; // its file, while the engine wrote it
    // What the engine wrote, and said it would, once it is done.
    qint64 m_bytes = 0;
    qint64 m_total = -1;
    QThread *m_mover = nullptr; // while a copy to another file system is made
};

} // namespace host::browser
