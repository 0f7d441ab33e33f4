#include "host/browser/downloadwindow.h"

#include "host/browser/browserdialogs.h"
#include "host/browser/download.h"
#include "host/lastwindow.h"
#include "host/qt/accessibility.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

namespace host::browser {

DownloadWindow::DownloadWindow(Download *download, BrowserDialogs &dialogs, QWidget *owner)
    : m_download(download)
    , m_dialogs(dialogs)
    , m_owner(owner ? owner->window() : nullptr)
    , m_path(download->path())
    , m_file(new QLabel(this))
    , m_progress(new QProgressBar(this))
    , m_state(new QLabel(this))
    , m_openFolder(new QPushButton(QStringLiteral("Open folder"), this))
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_close(new QPushButton(QStringLiteral("Close"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Dialog);
    const QFileInfo file(m_path);
    setWindowTitle(QStringLiteral("Download: %1").arg(file.fileName()));
    // To a screen reader as to the window manager a dialog, named by its caption, not a plain
    // widget's filler.
    host::qt::setAccessibleRole(this, QAccessible::Dialog);
    m_file->setTextFormat(Qt::PlainText);
    // A long path is shown elided to the window's width, not widening the window past the
    // screen and its buttons with it.
    m_file->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_file->setToolTip(m_path);
    m_state->setTextFormat(Qt::PlainText);
    m_progress->setAccessibleName(QStringLiteral("Downloaded"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_file);
    layout->addWidget(m_progress);
    layout->addWidget(m_state);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_openFolder);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_close);
    m_close->hide();
    layout->addLayout(buttons);
    resize(460, sizeHint().height());

    const QString folder = file.absolutePath();
    connect(m_openFolder, &QPushButton::clicked, this, [this, folder] {
        if (!m_dialogs.openFolder(folder))
            m_dialogs.inform(this, QStringLiteral("Open folder"),
                QStringLiteral("No file manager was found to show the folder %1.").arg(folder));
    });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (m_download)
            m_download->cancel();
    });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(download, &Download::changed, this, &DownloadWindow::update);
    update();
}

void DownloadWindow::showEvent(QShowEvent *event)
{
    // Set before the window manager sees the window, which keeps a window's transients above it:
    // behind a maximized window and with no taskbar, the user would never find it again.
    if (m_owner && m_owner->windowHandle())
        windowHandle()->setTransientParent(m_owner->windowHandle());
    QWidget::showEvent(event);
}

void DownloadWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_file->setText(m_file->fontMetrics().elidedText(m_path, Qt::ElideMiddle, m_file->width()));
}

void DownloadWindow::keyPressEvent(QKeyEvent *event)
{
    // Not while it runs: a stray Esc must not cost the user a download under way, nor its
    // window.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && !running()) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DownloadWindow::closeEvent(QCloseEvent *event)
{
    // The program's last window: the program ends with it, and would take the download along
    // without a word.
    if (running() && !host::anotherWindowShown(this)) {
        if (!m_dialogs.askYesNo(this, QStringLiteral("Download"),
                QStringLiteral("%1 has not finished downloading, and this is the last window: "
                               "closing it quits, which stops the download.\n\n"
                               "Stop the download and quit?")
                    .arg(QFileInfo(m_path).fileName()))) {
            event->ignore();
            return;
        }
        if (m_download)
            m_download->cancel();
    }
    event->accept();
}

const Download *DownloadWindow::download() const
{
    return m_download;
}

bool DownloadWindow::running() const
{
    return m_download && !m_download->finished();
}

QString DownloadWindow::stateText() const
{
    return m_state->text();
}

void DownloadWindow::update()
{
    if (!m_download)
        return;
    const QLocale locale;
    const qint64 received = m_download->receivedBytes();
    const qint64 total = m_download->totalBytes();
    if (total > 0) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(int(received * 1000 / total));
    } else {
        m_progress->setRange(0, 0); // the size is not known: busy
    }
    const QString bytes = total > 0
        ? QStringLiteral("%1 of %2")
              .arg(locale.formattedDataSize(received), locale.formattedDataSize(total))
        : locale.formattedDataSize(received);
    switch (m_download->state()) {
    case Download::State::Running:
        m_state->setText(QStringLiteral("Downloading: %1").arg(bytes));
        return;
    case Download::State::Done:
        m_progress->setRange(0, 1000);
        m_progress->setValue(1000);
        m_state->setText(QStringLiteral("Done: %1").arg(locale.formattedDataSize(received)));
        break;
    case Download::State::Cancelled:
        m_state->setText(QStringLiteral("Cancelled"));
        break;
    case Download::State::Failed:
        m_state->setText(QStringLiteral("Failed: %1").arg(m_download->failure()));
        break;
    }
    if (!m_close->isHidden())
        return;
    const bool focusOnCancel = m_cancel->hasFocus();
    m_cancel->setEnabled(false);
    m_cancel->hide();
    m_close->show();
    if (focusOnCancel || !focusWidget()) {
        // A reader reads the window anew with its end as the focus comes to Close.
        m_close->setFocus();
        return;
    }
    // The download's end, told as a browser tells it, wherever the user is; a window that opens
    // on an ended download reads it as it comes.
    if (isVisible())
        host::qt::announce(this, m_state->text());
}

} // namespace host::browser
