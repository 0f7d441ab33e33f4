// The page area's questions as the desktop's own dialogs, under openbox, read back from the X
// server as the user sees them, and answered through it.
#include "host/browser/qtbrowserdialogs.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

using testsupport::HttpServer;
using testsupport::PageArea;
namespace x11 = testsupport::x11;
using testsupport::Timeout;

class tst_DesktopDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == "xcb" && x11::windowManagerRunning(),
            "runs on an X display with a window manager (support/desktop.sh)");
        QVERIFY(m_server.listen());
        m_server.setPage("/page.html", "Page", "<p>page</p>");
    }

    void init()
    {
        m_area = std::make_unique<PageArea>(host::browser::BrowserContext::Settings {}, &m_dialogs);
        QVERIFY(m_area->ready());
        QVERIFY(m_area->load(m_server.url("/page.html"), "Page"));
    }

    void cleanup()
    {
        m_area.reset();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
    }

    // A page's caption is its origin, shown whole: the title bar has room for it in openbox's
    // title font (its stock sans 8 bold) beside its icon and its three buttons, each about as
    // wide as the bar is high, and their spacing (measured: 238 px elided "http://127.0.0.1:N",
    // the text's width and four bar heights).
    void aPageDialogsCaptionShowsTheOriginWhole()
    {
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(m_server.port());
        QRect frame;
        int bar = 0;
        bool seen = false;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            QDialog *box = openDialog();
            if (!box || seen)
                return;
            const QRect client = x11::clientGeometry(box->winId());
            frame = x11::frameGeometry(box->winId());
            if (frame == client)
                return; // not framed yet
            seen = true;
            bar = frame.height() - client.height();
            box->reject();
        });
        look.start(50);
        bool answered = false;
        m_area->browser->view()->page()->runJavaScript(
            "alert('1')", [&](const QVariant &) { answered = true; });
        QTRY_VERIFY_WITH_TIMEOUT(answered, Timeout);
        QVERIFY(seen);
        QCOMPARE(openDialogTitle, origin);
        QFont title(QStringLiteral("sans"));
        title.setPointSizeF(8);
        title.setBold(true);
        const int needed = QFontMetrics(title).horizontalAdvance(origin) + 5 * bar;
        QVERIFY2(frame.width() >= needed,
            qPrintable(QStringLiteral("%1 px wide, %2 needed").arg(frame.width()).arg(needed)));
    }

    // <input type=file webkitdirectory>: in the desktop's dialog the user types the folder and
    // presses Enter, and the page is handed the files in it.
    void aFolderForAnUpload()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString folder = dir.filePath("chosen");
        QVERIFY(QDir().mkpath(folder));
        QFile file(QDir(folder).filePath("a.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        m_server.setPage("/upload.html", "Upload",
            "<style>input { display: block; width: 400px; height: 100px; background: #ccf }</style>"
            "<input id=it type=file webkitdirectory><script>"
            "document.getElementById('it').onchange = e => { document.title = [...e.target.files]"
            ".filter(f => f.name != '.').map(f => f.webkitRelativePath).join(); };</script>");
        QVERIFY(m_area->load(m_server.url("/upload.html"), "Upload"));
        // The dialog holds the call that opened it: it is answered from here. One that has not
        // taken the folder 10 s after the keys is closed, so that a failing test does not hang.
        bool typed = false;
        QElapsedTimer since;
        QTimer look;
        connect(&look, &QTimer::timeout, this, [&] {
            QDialog *box = openDialog();
            if (!box)
                return;
            if (!typed && QApplication::activeWindow() == box) {
                typed = true;
                since.start();
                x11::key("ctrl+a");
                x11::type(folder);
                x11::key("Return");
            } else if (typed && since.hasExpired(10000)) {
                box->reject();
            }
        });
        look.start(50);
        QVERIFY(m_area->click("it"));
        QTRY_VERIFY_WITH_TIMEOUT(typed && !openDialog(), testsupport::Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(m_area->title(), QString("chosen/a.txt"), testsupport::Timeout);
        QCOMPARE(openDialogTitle, QString("Choose Folder"));
    }

private:
    QDialog *openDialog()
    {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QDialog *>(window); box && box->isVisible()) {
                openDialogTitle = box->windowTitle();
                return box;
            }
        }
        return nullptr;
    }

    HttpServer m_server;
    host::browser::QtBrowserDialogs m_dialogs;
    std::unique_ptr<PageArea> m_area;
    QString openDialogTitle;
};

QUENZAR1_E2E_MAIN(tst_DesktopDialogs)
#include "tst_desktopdialogs.moc"
