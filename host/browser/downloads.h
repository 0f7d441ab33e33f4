#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

QT_BEGIN_NAMESPACE
class QWebEngineDownloadRequest;
QT_END_NAMESPACE

namespace host::browser {

class BrowserDialogs;
class DownloadWindow;

// The engine's downloads: where each goes is asked (the user's download folder proposed), and
// each accepted one gets a window with its progress. The windows end with this, that is with
// the program.
class Downloads : public QObject
{
    Q_OBJECT

public:
    explicit Downloads(BrowserDialogs &dialogs);
    ~Downloads() override;

    // Called by each page area once its engine is there: the engine's profile is made only
    // once it is needed, and downloads are handled from then on.
    void watch();

    // A page is about to be saved to path, the user having chosen it: its download is not
    // asked about again.
    void expectSavedPage(const QString &path) { m_savedPage = path; }

    // The download windows open now, oldest first.
    QList<DownloadWindow *> windows() const;

signals:
    void downloadWindowOpened(DownloadWindow *window);

private:
    void onDownloadRequested(QWebEngineDownloadRequest *download);

    BrowserDialogs &m_dialogs;
    bool m_watching = false;
    QString m_savedPage;
    QList<QPointer<DownloadWindow>> m_windows;
};

} // namespace host::browser
