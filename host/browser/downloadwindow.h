#pragma once

#include <QPointer>
#include <QWidget>

QT_BEGIN_NAMESPACE
class QLabel;
class QProgressBar;
class QPushButton;
QT_END_NAMESPACE

namespace host::browser {

class BrowserDialogs;
class Download;

// One download's progress: its file, a progress bar with the bytes, Cancel while it runs and
// Open folder, and what became of it (done, failed and why, cancelled); then Close, or Esc.
// Closing it does not stop the download; Cancel does, and leaves no partial file. It stands in
// front of the window whose page started it (owner), as that window's dialogs do, without being
// owned by it: a page window may close while its download goes on.
class DownloadWindow : public QWidget
{
    Q_OBJECT

public:
    DownloadWindow(Download *download, BrowserDialogs &dialogs, QWidget *owner);

    const Download *download() const;
    QString stateText() const;
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *closeButton() const { return m_close; }
    QPushButton *openFolderButton() const { return m_openFolder; }
    QProgressBar *progressBar() const { return m_progress; }

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool running() const;
    void update();

    QPointer<Download> m_download;
    BrowserDialogs &m_dialogs;
    QPointer<QWidget> m_owner;
    QString m_path;
    QLabel *m_file;
    QProgressBar *m_progress;
    QLabel *m_state;
    // In the order of the keyboard, which is the order on the screen.
    QPushButton *m_openFolder;
    QPushButton *m_cancel;
    QPushButton *m_close;
};

} // namespace host::browser
