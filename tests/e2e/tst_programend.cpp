// The program ends when the user closes its last window, also while a page waits for an answer
// to one of its dialogs: the program's own host (the desktop's services and dialogs, the page
// area on the engine) under openbox, the main window closed through the close box openbox draws.
#include "app/project.h"
#include "app/startup.h"
#include "host/browser/browser.h"
#include "host/browser/qtbrowserdialogs.h"
#include "host/forms/forms.h"
#include "host/qt/qtservices.h"
#include "host/registry/registry.h"
#include "main_window/frmmain.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QWebEngineView>
#include <memory>

namespace x11 = testsupport::x11;
using testsupport::Timeout;

class tst_ProgramEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(QGuiApplication::platformName() == "xcb" && x11::windowManagerRunning(),
            "runs on an X display with a window manager (support/desktop.sh)");
        QVERIFY(m_server.listen());
        // As the program starts: the forms runtime, not Qt, decides when it ends.
        startup::setUpApplication();
    }

    void closingTheMainWindowWhileAPageAsks_data()
    {
        QTest::addColumn<QString>("script");
        QTest::newRow("alert") << "alert('hello')";
        QTest::newRow("confirm") << "confirm('sure?')";
        QTest::newRow("prompt") << "prompt('name?', 'ann')";
        QTest::newRow("alerts in a loop") << "for (;;) alert(1)";
    }

    void closingTheMainWindowWhileAPageAsks()
    {
        QFETCH(QString, script);
        m_server.setPage("/asks.html", "Asks", "<script>" + script.toUtf8() + "</script>");
        const std::unique_ptr<host::Registry> registry = host::createSystemRegistry();
        host::qt::QtServices services(QStringLiteral(QUENZAR1_APP_DIR), *registry);
        host::browser::QtBrowserDialogs dialogs;
        host::browser::Browser browser({}, dialogs);
        auto runtime = std::make_unique<host::Runtime>(services, browser, projectIdentity());
        describeProject(*runtime);
        auto *main = runtime->Show<frmMain>();
        QVERIFY(QTest::qWaitForWindowActive(main, Timeout));
        QTRY_VERIFY_WITH_TIMEOUT(main->WebBrowser1->findChild<QWebEngineView *>(), Timeout);

        // The page's question is answered by nobody: the user closes the main window instead.
        const auto pageDialog = [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (qobject_cast<QDialog *>(window) && window->isVisible()
                    && window->windowTitle().contains(QLatin1String("127.0.0.1")))
                    return true;
            }
            return false;
        };
        bool closed = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            if (closed || !pageDialog())
                return;
            closed = true;
            x11::clickCloseBox(main->winId());
        });
        watch.start(50);
        QTimer::singleShot(0, main, [&] {
            main->Text1->setText(m_server.url("/asks.html").toString());
            main->Command1->click();
        });
        QTimer::singleShot(Timeout, this, [] { QCoreApplication::exit(1); });
        QCOMPARE(QCoreApplication::exec(), 0);
        QVERIFY(closed);
        runtime.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    testsupport::HttpServer m_server;
};

QUENZAR1_E2E_MAIN(tst_ProgramEnd)
#include "tst_programend.moc"
