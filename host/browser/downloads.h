#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <deque>

QT_BEGIN_NAMESPACE
class QWebEngineDownloadRequest;
class QWidget;
QT_END_NAMESPACE

namespace host::browser {

class BrowserDialogs;
class Download;
class DownloadWindow;

// The engine's downloads: where each goes is asked (the user's download folder proposed), one
// question at a time and never from inside the engine's call, which would hold all of the
// engine's work while the question is open; each download the user wants gets a window with its
// progress, which the engine's resumptions of it continue. The windows end with this, that is
// with the program, and so do downloads not yet whole, leaving no file.
class Downloads : public QObject
{
    Q_OBJECT

public:
    explicit Downloads(BrowserDialogs &dialogs);
    ~Downloads() override;

    // Called by each page area once its engine is there: the engine's profile is made only
    // once it is needed, and downloads are handled from then on. The first call also removes
    // what earlier runs of the program left of downloads they did not finish (they were
    // killed).
    void watch();

    // A page is about to be saved to path, the user having chosen it: its download is not
    // asked about again.
    void expectSavedPage(const QString &path);

    // The download windows open now, oldest first.
    QList<DownloadWindow *> windows() const;

signals:
    void downloadWindowOpened(DownloadWindow *window);

private:
    struct Question
    {
        QPointer<Download> download;
        QPointer<QWidget> owner;
        QString proposed;
    };

    void onDownloadRequested(QWebEngineDownloadRequest *request);
    void askNext();
    void openWindow(Download *download, QWidget *owner);
    void onDownloadChanged(Download *download);
    void forget(Download *download);
    bool hasWindow(const Download *download) const;

    BrowserDialogs &m_dialogs;
    bool m_watching = false;
    QString m_savedPage;
    QString m_saveFolderMade; // the engine makes it for a saved page, wherever the page goes
    QList<Download *> m_downloads;
    std::deque<Question> m_questions;
    bool m_asking = false;
    QPointer<Download> m_asked; // while its question is open
    QList<QPointer<DownloadWindow>> m_windows;
};

} // namespace host::browser
