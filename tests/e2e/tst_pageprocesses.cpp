// The main window once the engine's helper that starts renderers (its zygote) is killed, as a
// user at the keyboard meets it: a GO! to an address that needs a new renderer says why it cannot
// be opened and ends, the pages the running renderer can show still load, and once no renderer
// runs any more every command ends and says why. One story in a process of its own: the helper
// does not come back for the rest of the process's life.
#include "app/project.h"
#include "host/browser/browser.h"
#include "host/forms/forms.h"
#include "host/forms/toolbar.h"
#include "host/webbrowser.h"
#include "main_window/frmmain.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/scripteddialogs.h"
#include "tests/support/scriptedservices.h"
#include "tests/support/xwindow.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QWebEngineView>
#include <csignal>
#include <memory>
#include <unistd.h>

namespace x11 = testsupport::x11;

namespace {

constexpr int Timeout = 30000;

// The parent of a process, from /proc; 0 when it is gone.
qint64 parentOf(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2).split(' ').value(1).toLongLong();
}

QByteArray commandLine(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll().replace('\0', ' ') : QByteArray();
}

} // namespace

class tst_PageProcesses : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void zygoteKilled();

private:
    // The address typed into the address box and GO! clicked, through the X server.
    void go(const QString &address);
    void clickButton(const QString &key);
    QString status() const { return m_form->StatusBar2->SimpleText(); }
    void recordStatus() { m_statuses << status(); }

    testsupport::HttpServer m_server;
    QTemporaryDir m_dir;
    testsupport::ScriptedDialogs m_dialogs;
    std::unique_ptr<testsupport::ScriptedServices> m_services;
    std::unique_ptr<host::browser::Browser> m_browser;
    std::unique_ptr<host::Runtime> m_runtime;
    frmMain *m_form = nullptr;
    QWebEngineView *m_view = nullptr;
    QStringList m_statuses;
};

void tst_PageProcesses::initTestCase()
{
    QVERIFY2(x11::windowManagerRunning(),
        "runs on an X display with a window manager (support/desktop.sh)");
    QVERIFY(m_server.listen());
    m_server.setPage("/one.html", "One", "<p>one</p>");
    m_server.setPage("/two.html", "Two", "<p>two</p>");
    // A page on this machine: another site than the server's, so a renderer of its own.
    QFile local(m_dir.filePath("local.html"));
    QVERIFY(local.open(QIODevice::WriteOnly));
    local.write("<!DOCTYPE html><title>Local</title><p>local</p>");
    local.close();

    host::browser::BrowserContext::Settings settings;
    settings.homePage = m_server.url("/one.html");
    settings.searchPage = m_server.url("/one.html");
    m_services = std::make_unique<testsupport::ScriptedServices>(QStringLiteral(QUENZAR1_APP_DIR));
    m_browser = std::make_unique<host::browser::Browser>(settings, m_dialogs);
    m_runtime = std::make_unique<host::Runtime>(*m_services, *m_browser, projectIdentity());
    describeProject(*m_runtime);
    m_form = m_runtime->Show<frmMain>();
    QVERIFY(QTest::qWaitForWindowActive(m_form, Timeout));
    QTRY_VERIFY_WITH_TIMEOUT(m_view = m_form->WebBrowser1->findChild<QWebEngineView *>(), Timeout);
    // Connected after the window's own handlers, so each entry is the text they wrote.
    for (auto signal : {&host::WebBrowser::DownloadBegin, &host::WebBrowser::DownloadComplete})
        connect(m_form->WebBrowser1, signal, this, &tst_PageProcesses::recordStatus);
    for (auto signal : {&host::WebBrowser::NavigateComplete2, &host::WebBrowser::DocumentComplete})
        connect(m_form->WebBrowser1, signal, this, &tst_PageProcesses::recordStatus);
}

void tst_PageProcesses::cleanupTestCase()
{
    m_runtime.reset();
    m_browser.reset();
    m_services.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_PageProcesses::go(const QString &address)
{
    m_statuses.clear();
    x11::click(m_form->Text1->mapToGlobal(m_form->Text1->rect().center()));
    QTRY_VERIFY_WITH_TIMEOUT(m_form->Text1->hasFocus(), Timeout);
    x11::key(QStringLiteral("ctrl+a"));
    x11::type(address);
    QTRY_COMPARE_WITH_TIMEOUT(m_form->Text1->text(), address, Timeout);
    x11::click(m_form->Command1->mapToGlobal(m_form->Command1->rect().center()));
}

void tst_PageProcesses::clickButton(const QString &key)
{
    m_statuses.clear();
    const QToolButton *button = m_form->Toolbar1->buttonWidget(key);
    QVERIFY(button);
    x11::click(button->mapToGlobal(button->rect().center()));
}

void tst_PageProcesses::zygoteKilled()
{
    const QString one = m_server.url("/one.html").toString();
    go(one);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QString("One"), Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(status(), QString("Document Complete"), Timeout);

    // The renderer's parent is the zygote every renderer is forked from.
    const qint64 renderer = m_view->page()->renderProcessPid();
    QVERIFY(renderer > 0);
    const qint64 zygote = parentOf(renderer);
    QVERIFY2(commandLine(zygote).contains("--type=zygote"), commandLine(zygote).constData());
    QCOMPARE(::kill(pid_t(zygote), SIGKILL), 0);

    // As root the engine runs without its sandbox, and the renderers outlive their zygote; in the
    // sandbox the zygote is the first process of a process namespace of its own, which takes its
    // renderers with it.
    if (geteuid() == 0) {
        // An address of another site needs a renderer of its own: the page area says why it
        // cannot be opened, as the load's own end.
        const QString local = QUrl::fromLocalFile(m_dir.filePath("local.html")).toString();
        go(local);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), QString("This page cannot be opened"), Timeout);
        QTRY_COMPARE_WITH_TIMEOUT(status(), QString("Document Complete"), Timeout);
        QCOMPARE(m_statuses.value(0), "Contacting " + local + "...");
        QVERIFY2(m_statuses.contains(local + " Contacted. Waiting for reply..."),
            qPrintable(m_statuses.join('|')));
        QCOMPARE(m_statuses.last(), QString("Document Complete"));
        QVERIFY(m_dialogs.asked.isEmpty());

        // Back, and a page of the running renderer's site, and Reload: each ends, as the page it
        // was, as the page that says why it cannot be opened, or, where a renderer of its own is
        // needed even for that (site isolation gives a page of ours one apart from the site's),
        // as a stopped load with the notice; never "Contacting ..." for good.
        const auto ends = [this](const QString &title) {
            // The load's own events: it began, and it ended.
            QTRY_VERIFY_WITH_TIMEOUT(m_statuses.size() >= 2
                    && m_statuses.first().startsWith(QLatin1String("Contacting "))
                    && m_statuses.last() == QLatin1String("Document Complete"),
                Timeout);
            QVERIFY2(m_view->title() == title
                    || m_view->title() == QLatin1String("This page cannot be opened")
                    || m_dialogs.asked.filter(QStringLiteral("inform Page cannot be shown|")).size()
                        > 0,
                qPrintable(m_view->title()));
        };
        clickButton("keyBack");
        ends("One");
        go(m_server.url("/two.html").toString());
        ends("Two");
        clickButton("keyReload");
        ends("Two");

        // Then that renderer goes too.
        QCOMPARE(::kill(pid_t(m_view->page()->renderProcessPid()), SIGKILL), 0);
    }

    // No renderer runs and none can start: the user is told, and a GO! ends at once and says
    // so again, instead of contacting for good.
    const QString told = QStringLiteral("inform Page cannot be shown|No page can be shown here any "
                                        "more: the engine's helper process that starts pages has "
                                        "stopped.\n\nQuit the program and start it again.");
    QTRY_VERIFY_WITH_TIMEOUT(m_dialogs.asked.contains(told), Timeout);
    const int toldBefore = int(m_dialogs.asked.count(told));
    go(one);
    QTRY_VERIFY_WITH_TIMEOUT(m_statuses.size() >= 2
            && m_statuses.first() == "Contacting " + one + "..."
            && m_statuses.last() == QLatin1String("Document Complete"),
        Timeout);
    QTRY_VERIFY_WITH_TIMEOUT(int(m_dialogs.asked.count(told)) > toldBefore, Timeout);
    QCOMPARE(m_dialogs.asked.filter(QStringLiteral("yesno ")), QStringList());
}

QUENZAR1_E2E_MAIN(tst_PageProcesses)
#include "tst_pageprocesses.moc"
