// A page's notifications as the desktop gets them: the calls that reach the notification service
// on the session bus of the test's desktop (a service of the test's own, support/
// notificationserver.h), what the page hears back, and the window a click on one brings to the
// front, as the X server holds it.
#include "host/browser/qtwebbrowser.h"
#include "tests/support/e2emain.h"
#include "tests/support/httpserver.h"
#include "tests/support/notificationserver.h"
#include "tests/support/pagearea.h"
#include "tests/support/timeout.h"
#include "tests/support/xwindow.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QGuiApplication>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <memory>

using testsupport::HttpServer;
using testsupport::NotificationServer;
using testsupport::PageArea;
namespace x11 = testsupport::x11;

namespace {

using testsupport::Timeout;

// Every event of every notification the page makes with notify(), as "show Title".
const char Script[] = "window.events = [];"
                      "function notify(title, options) {"
                      "  const n = new Notification(title, options);"
                      "  for (const e of ['show', 'click', 'close', 'error'])"
                      "    n.addEventListener(e, () => events.push(e + ' ' + title));"
                      "  return n;"
                      "}";

} // namespace

class tst_Notifications : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void shownAndClosedByThePage_data();
    void shownAndClosedByThePage();
    void clickBringsItsWindowToTheFront_data();
    void clickBringsItsWindowToTheFront();
    void sameTagTakesItsPlace();
    void nothingShownWithoutAllowOrAService_data();
    void nothingShownWithoutAllowOrAService();

private:
    // The page is allowed to notify (or refused), with the question asked as it must be.
    bool allow(bool yes = true);
    QString events() { return m_area->js("events.join(', ')").toString(); }
    QString site() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.port()); }

    HttpServer m_server;
    std::unique_ptr<NotificationServer> m_desktop;
    std::unique_ptr<PageArea> m_area;
};

void tst_Notifications::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(),
        "runs with a session bus of its own (support/desktop.sh)");
    QVERIFY(m_server.listen());
    m_server.setPage("/notify.html", "Notify", QStringLiteral("<script>%1</script>").arg(Script));
}

void tst_Notifications::init()
{
    m_desktop = std::make_unique<NotificationServer>();
    QVERIFY(m_desktop->registered());
    m_area = std::make_unique<PageArea>(host::browser::BrowserContext::Settings {});
    QVERIFY(m_area->ready());
    QVERIFY(m_area->load(m_server.url("/notify.html"), "Notify"));
}

void tst_Notifications::cleanup()
{
    m_area.reset();
    m_desktop.reset();
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::topLevelWidgets().isEmpty(), Timeout);
}

bool tst_Notifications::allow(bool yes)
{
    m_area->dialogs.yesNoAnswers.push_back(yes);
    m_area->js("Notification.requestPermission().then(p => document.title = p)");
    const QString answer = yes ? QStringLiteral("granted") : QStringLiteral("denied");
    return QTest::qWaitFor([&] { return m_area->title() == answer; }, Timeout)
        && m_area->dialogs.asked
        == QStringList {
            QStringLiteral("yesno %1|%1 wants to show notifications. Allow it?").arg(site())};
}

void tst_Notifications::shownAndClosedByThePage_data()
{
    QTest::addColumn<bool>("markup");
    QTest::newRow("a service that reads markup") << true;
    QTest::newRow("a service of plain text") << false;
}

// Shown under the program's name with the page's title, and its body after the page's origin;
// the page hears "show" once the service has it, and the page's close() takes it away again.
void tst_Notifications::shownAndClosedByThePage()
{
    QFETCH(bool, markup);
    if (!markup)
        m_desktop->capabilities = QStringList {"actions", "body"};
    QVERIFY(allow());
    m_area->js("n = notify('Kettle <boiled>', {body: 'Tea & <b>biscuits</b>'})");
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->notified.size(), 1, Timeout);
    const NotificationServer::Notification shown = m_desktop->notified.first();
    QCOMPARE(shown.appName, QGuiApplication::applicationDisplayName());
    QCOMPARE(shown.replacesId, 0u);
    QCOMPARE(shown.summary, QString("Kettle <boiled>"));
    const QString body = site() + "\nTea & <b>biscuits</b>";
    QCOMPARE(shown.body, markup ? body.toHtmlEscaped() : body);
    QVERIFY2(shown.actions.size() == 2 && shown.actions.first() == "default",
        qPrintable(shown.actions.join(", ")));
    QTRY_COMPARE_WITH_TIMEOUT(events(), QString("show Kettle <boiled>"), Timeout);
    QVERIFY(m_desktop->closed.isEmpty());

    m_area->js("n.close()");
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->closed, QList<uint> {shown.id}, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(
        events(), QString("show Kettle <boiled>, close Kettle <boiled>"), Timeout);
    QCOMPARE(m_desktop->notified.size(), 1);
}

void tst_Notifications::clickBringsItsWindowToTheFront_data()
{
    QTest::addColumn<bool>("minimized");
    QTest::newRow("behind another window") << false;
    QTest::newRow("minimized") << true;
}

// A click on the notification (the service's default action) brings the window of its page to
// the front, as the window manager says, and reaches the page; the user's closing it reaches the
// page as "close".
void tst_Notifications::clickBringsItsWindowToTheFront()
{
    QFETCH(bool, minimized);
    QVERIFY(allow());
    QWidget other;
    other.setWindowTitle("Other");
    other.resize(400, 300);
    other.show();
    QVERIFY(QTest::qWaitForWindowExposed(&other, Timeout));
    if (minimized) {
        x11::minimize(m_area->window->winId());
        QTRY_VERIFY_WITH_TIMEOUT(x11::minimized(m_area->window->winId()), Timeout);
    }
    x11::click(other.mapToGlobal(other.rect().center()));
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), other.winId(), Timeout);

    m_area->js("notify('Mail', {body: 'One new message'})");
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->notified.size(), 1, Timeout);
    QTRY_COMPARE_WITH_TIMEOUT(events(), QString("show Mail"), Timeout);
    const uint id = m_desktop->notified.first().id;
    m_desktop->click(id);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_area->window->winId(), Timeout);
    QVERIFY(!x11::minimized(m_area->window->winId()));
    QTRY_COMPARE_WITH_TIMEOUT(events(), QString("show Mail, click Mail"), Timeout);

    m_desktop->dismiss(id);
    QTRY_COMPARE_WITH_TIMEOUT(events(), QString("show Mail, click Mail, close Mail"), Timeout);
    // Its page was told, the service was not asked to close what it closed itself.
    QVERIFY(m_desktop->closed.isEmpty());
}

// A notification with the tag of one shown takes its place on the desktop, not a place beside
// it; the engine tells the page that the first one closed.
void tst_Notifications::sameTagTakesItsPlace()
{
    QVERIFY(allow());
    m_area->js("notify('One', {tag: 'mail'})");
    QTRY_COMPARE_WITH_TIMEOUT(events(), QString("show One"), Timeout);
    m_area->js("notify('Two', {tag: 'mail'})");
    QTRY_COMPARE_WITH_TIMEOUT(events(), QString("show One, close One, show Two"), Timeout);
    QCOMPARE(m_desktop->notified.size(), 2);
    QCOMPARE(m_desktop->notified[1].replacesId, m_desktop->notified[0].id);
    QCOMPARE(m_desktop->notified[1].summary, QString("Two"));
    QVERIFY(m_desktop->closed.isEmpty());
}

void tst_Notifications::nothingShownWithoutAllowOrAService_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("No") << "no";
    QTest::newRow("no service on the bus") << "no service";
    QTest::newRow("the service gone after Allow") << "service gone";
}

// After No nothing reaches the desktop. Where no service could show it, the page is refused
// without a question, and told "denied", so that it can tell the user itself; a service that
// went away since leaves the page with "close", never "show".
void tst_Notifications::nothingShownWithoutAllowOrAService()
{
    QFETCH(QString, when);
    if (when == "no service") {
        m_desktop.reset();
        QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
        QTRY_VERIFY_WITH_TIMEOUT(
            !bus->isServiceRegistered("org.freedesktop.Notifications"), Timeout);
        if (bus->activatableServiceNames().value().contains("org.freedesktop.Notifications"))
            QSKIP("this bus starts a notification service of its own when asked");
        m_area->js("Notification.requestPermission().then(p => document.title = p)");
        QTRY_COMPARE_WITH_TIMEOUT(m_area->title(), QString("denied"), Timeout);
        QVERIFY2(m_area->dialogs.asked.isEmpty(), qPrintable(m_area->dialogs.asked.join(" / ")));
    } else {
        QVERIFY(allow(when != "no"));
    }
    if (when == "service gone")
        m_desktop->unregister();
    m_area->js("notify('Nobody sees this', {body: 'at all'})");
    const QString heard
        = when == "service gone" ? "close Nobody sees this" : "error Nobody sees this";
    QTRY_COMPARE_WITH_TIMEOUT(events(), heard, Timeout);
    if (m_desktop)
        QVERIFY(m_desktop->notified.isEmpty());
}

QUENZAR1_E2E_MAIN(tst_Notifications)
#include "tst_notifications.moc"
