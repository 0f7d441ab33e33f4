#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QWebEngineDownloadRequest;
class QWebEnginePage;
QT_END_NAMESPACE

namespace host::qt {

class BrowserDialogs;
class QtWebBrowser;

// What the page areas of one program share: their home and search pages, the dialogs they ask
// the user with, the page windows that pages open and the downloads with their windows. The
// windows it made end with it, that is with the program.
class BrowserContext : public QObject
{
    Q_OBJECT

public:
    struct Settings
    {
        QUrl homePage; // GoHome
        QUrl searchPage; // GoSearch
    };

    BrowserContext(const Settings &settings, BrowserDialogs &dialogs, QObject *parent = nullptr);
    ~BrowserContext() override;

    const Settings &settings() const { return m_settings; }
    BrowserDialogs &dialogs() const { return m_dialogs; }

    // A page window of its own for a page's request for a new window; its page, which the engine
    // loads the new window's address into.
    QWebEnginePage *openPageWindow();

    // The page windows and download windows open now, oldest first.
    QList<QWidget *> pageWindows() const;
    QList<QWidget *> downloadWindows() const;

    // A page is about to be saved to path, the user having chosen it: its download is not
    // asked about again.
    void expectSavedPage(const QString &path) { m_savedPage = path; }

    // Called by each page area: downloads are handled from then on.
    void watchDownloads();

    // Where a download is proposed to go: the user's download folder.
    static QString downloadFolder();

signals:
    void pageWindowOpened(QWidget *window);
    void downloadWindowOpened(QWidget *window);

private:
    void onDownloadRequested(QWebEngineDownloadRequest *download);

    Settings m_settings;
    BrowserDialogs &m_dialogs;
    bool m_watchingDownloads = false;
    QString m_savedPage;
    QList<QPointer<QWidget>> m_pageWindows;
    QList<QPointer<QWidget>> m_downloadWindows;
};

} // namespace host::qt
