// The main window on the real engine and the real services: the status line following a load
// started by GO!, Back and Forward, Clear All, Help..., Browser Window and an untrapped refusal.
#include "app/project.h"
#include "host/browser/browser.h"
#include "host/forms/forms.h"
#include "host/webbrowser.h"
#include "main_window/frmmain.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/scriptedservices.h"
#include "tests/support/timeout.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <csignal>
#include <sys/types.h>

using testsupport::Timeout;

class tst_Browsing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Comes first because the addresses handed out later, such as the home page's in init(),
        // are those of the running server. A failure here makes Qt Test skip all the tests.
        QVERIFY(m_server.listen());
        m_server.setPage("/one.html", "One", "<p>one</p><a id='next' href='/two.html'>two</a>");
        m_server.setPage("/two.html", "Two", "<p>two</p>");
        m_server.setPage("/home.html", "Home", "<p>home</p>");
        m_server.setPage("/search.html", "Search", "<p>search</p>");
    }

    void init()
    {
        host::browser::BrowserContext::Settings settings;
        settings.homePage = m_server.url("/home.html");
        settings.searchPage = m_server.url("/search.html");
        m_services
            = std::make_unique<testsupport::ScriptedServices>(QStringLiteral(QUENZAR1_APP_DIR));
        m_browser = std::make_unique<host::browser::Browser>(settings, m_dialogs);
        m_runtime = std::make_unique<host::Runtime>(*m_services, *m_browser, projectIdentity());
        describeProject(*m_runtime);
        m_form = m_runtime->Show<frmMain>();
        QVERIFY(QTest::qWaitForWindowExposed(m_form, Timeout));
        // The engine's view comes once the window's first picture is on the screen.
        QTRY_VERIFY_WITH_TIMEOUT(
            m_view = m_form->WebBrowser1->findChild<QWebEngineView *>(), Timeout);
        // Connected after the window's own handlers, so each entry is the text they wrote.
        m_statuses.clear();
        for (auto signal : {&host::WebBrowser::DownloadBegin, &host::WebBrowser::DownloadComplete})
            connect(m_form->WebBrowser1, signal, this, &tst_Browsing::recordStatus);
        for (auto signal :
            {&host::WebBrowser::NavigateComplete2, &host::WebBrowser::DocumentComplete})
            connect(m_form->WebBrowser1, signal, this, &tst_Browsing::recordStatus);
    }

    // Tears down in the reverse order of init(): the runtime was built on the browser and the
    // services, and the browser's callback uses the services.
    void cleanup()
    {
        m_runtime.reset();
        m_browser.reset();
        m_services.reset();
        // Objects handed to deleteLater() would otherwise wait for the event loop and be destroyed
        // in the middle of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void goFollowsTheLoadInTheStatusLine()
    {
        const QString address = m_server.url("/one.html").toString();
        m_form->Text1->clear();
        QTest::keyClicks(m_form->Text1, address);
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QString("One"), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_form->StatusBar2->SimpleText(), QString("Document Complete"), Timeout);
        QCOMPARE(m_statuses.value(0), "Contacting " + address + "...");
        QVERIFY(m_statuses.contains(address + " Contacted. Waiting for reply..."));
        QCOMPARE(m_statuses.last(), QString("Document Complete"));
        QCOMPARE(m_form->Text1->text(), address);
    }

    // The window shows before the engine has started, and a GO! clicked at once, before the
    // engine's view is there, still loads the page.
    void goBeforeTheEngineStartedLoads()
    {
        m_runtime.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_runtime = std::make_unique<host::Runtime>(*m_services, *m_browser, projectIdentity());
        describeProject(*m_runtime);
        m_form = m_runtime->Show<frmMain>();
        QVERIFY(!m_form->WebBrowser1->findChild<QWebEngineView *>());
        const QString address = m_server.url("/one.html").toString();
        m_form->Text1->setText(address);
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_form->StatusBar2->SimpleText(), QString("Document Complete"), Timeout);
        auto *view = m_form->WebBrowser1->findChild<QWebEngineView *>();
        QVERIFY(view);
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QString("One"), Timeout);
    }

    // The address box keeps what the user typed whatever the page area shows.
    void backAndForwardLeaveTheAddressBox()
    {
        load("/one.html", "One");
        load("/two.html", "Two");
        const QString typed = m_form->Text1->text();
        m_statuses.clear();
        m_form->BackMnu->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QString("One"), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_form->StatusBar2->SimpleText(), QString("Document Complete"), Timeout);
        QCOMPARE(m_statuses.value(0), "Contacting " + typed + "...");
        QCOMPARE(m_form->Text1->text(), typed);

        emit m_form->Toolbar1->ButtonClick({"keyForward", "Forward", "", "keyForward"});
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QString("Two"), Timeout);
        QCOMPARE(m_form->Text1->text(), typed);
    }

    void clearAllEndsOnABlankPage()
    {
        load("/one.html", "One");
        m_statuses.clear();
        emit m_form->Toolbar1->ButtonClick({"keyClear", "Clear All", "", "keyClear"});
        QCOMPARE(m_form->Text1->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(m_view->url(), QUrl("about:blank"), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_form->StatusBar2->SimpleText(), QString("Document Complete"), Timeout);
        QVERIFY(m_statuses.contains("Contacting ..."));
        QVERIFY(m_statuses.contains(" Contacted. Waiting for reply..."));
    }

    void helpShowsTheShippedIndex()
    {
        m_form->HelpMnu->trigger();
        const QUrl index = QUrl::fromLocalFile(QStringLiteral(QUENZAR1_APP_DIR "/help/index.html"));
        QVERIFY(QFileInfo::exists(index.toLocalFile()));
        QTRY_COMPARE_WITH_TIMEOUT(m_view->url(), index, Timeout);
        QTRY_VERIFY_WITH_TIMEOUT(m_view->title().contains("Quenzar1"), Timeout);
        QCOMPARE(m_form->Text1->text(), QString("http://"));
    }

    void homeAndSearchAreTheControlsOwn()
    {
        emit m_form->Toolbar1->ButtonClick({"keySearch", "Search", "", "keySearch"});
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QString("Search"), Timeout);
        m_form->SearchMnu->trigger(); // the menu's Search goes home
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QString("Home"), Timeout);
    }

    void browserWindowStartsASecondProcess()
    {
        const QString program = QStringLiteral(QUENZAR1_APP_DIR "/quenzar1");
        QVERIFY(QFileInfo(program).isExecutable());
        m_form->BrowserWindowMnu->trigger();
        QCOMPARE(m_services->started.size(), 1);
        const qint64 pid = m_services->started.first();
        // The link under /proc names the binary the process really runs, so this test needs Linux.
        // It is compared with the canonical path because the kernel's link is already resolved.
        const QString exe = QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget();
        QCOMPARE(exe, QFileInfo(program).canonicalFilePath());
        ::kill(pid_t(pid), SIGTERM);
        // The process counts as gone when its entry disappears or when the link can no longer be
        // read, as happens with one that has ended but is not yet reaped.
        QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QString("/proc/%1/exe").arg(pid))
                || QFileInfo(QString("/proc/%1/exe").arg(pid)).symLinkTarget().isEmpty(),
            20000);
    }

    // Back from the menu with no earlier page is left to the default error handling: one box
    // that names the failure; the window goes on working.
    void backWithNoHistoryShowsOneBox()
    {
        m_form->BackMnu->trigger();
        QCOMPARE(
            m_services->boxes, QStringList {"Quenzar1|There is no earlier page to go back to."});
        // The start-up text is still there: the menu's handler writes none, and a refused Back
        // starts no load.
        QCOMPARE(m_form->StatusBar2->SimpleText(), QString("Quenzar1. Ready for Input."));
        load("/one.html", "One");
    }

private:
    void recordStatus() { m_statuses << m_form->StatusBar2->SimpleText(); }

    void load(const QString &path, const QString &title)
    {
        m_form->Text1->setText(m_server.url(path).toString());
        QTest::mouseClick(m_form->Command1, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), title, Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_form->StatusBar2->SimpleText(), QString("Document Complete"), Timeout);
    }

    testsupport::HttpServer m_server;
    testsupport::ScriptedDialogs m_dialogs;
    // Members are destroyed in reverse order of declaration, so the runtime goes before the
    // browser and the browser before the services, as in cleanup().
    std::unique_ptr<testsupport::ScriptedServices> m_services;
    std::unique_ptr<host::browser::Browser> m_browser;
    std::unique_ptr<host::Runtime> m_runtime;
    frmMain *m_form = nullptr;
    // Owned by the window and replaced by init() for each test.
    QWebEngineView *m_view = nullptr;
    QStringList m_statuses;
};

QUENZAR1_E2E_MAIN(tst_Browsing)
#include "tst_browsing.moc"
