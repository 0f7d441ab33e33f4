// A page asks where the computer is, the user says Yes: the page gets the position, or within a
// few seconds that it is unavailable (POSITION_UNAVAILABLE, code 2), or its own timeout (code 3)
// when it set a shorter one; as root and as a normal user, with Qt Positioning's plug-ins as
// they are installed here (Qt's GeoClue2 one among them), whatever the desktop has: no system
// bus, a system bus without the location service, Debian's GeoClue2 service (which, without a
// desktop agent to allow the program, never answers), or a location service of the test's own
// that tells a fixed position. The buses are the test's own, never the machine's.
#include "host/browser/engine.h"
#include "host/browser/qtwebbrowser.h"
#include "tests/support/fakegeoclue.h"
#include "tests/support/httpserver.h"
#include "tests/support/otheruser.h"
#include "tests/support/pagearea.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEngineView>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::HttpServer;
namespace otheruser = testsupport::otheruser;

namespace {

constexpr int Timeout = 30000;
// What the case's page passes to getCurrentPosition, and what it must end with.
const char OptionsVariable[] = "QUENZAR1_LOCATION_OPTIONS";
const char ExpectedVariable[] = "QUENZAR1_LOCATION_EXPECTED";
const char GeoClue[] = "/usr/libexec/geoclue";

} // namespace

// The case itself, run in a process of its own as the row's user.
class LocationCase : public QObject
{
    Q_OBJECT

private slots:
    void pageGetsAnAnswer();
};

void LocationCase::pageGetsAnAnswer()
{
    // As in the program: Qt Positioning leaves out some of its plug-ins (GeoClue2's) in a test.
    qunsetenv("QT_QTESTLIB_RUNNING");
    QGuiApplication::setDesktopFileName(QStringLiteral("quenzar1"));
    QCOMPARE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"), geteuid() == 0);
    HttpServer server;
    QVERIFY(server.listen());
    // Served from 127.0.0.1, which the engine treats as a secure origin.
    server.setPage("/asks.html", "Asks", "<p>asks</p>");
    testsupport::PageArea area({});
    QVERIFY(area.ready());
    QVERIFY(area.load(server.url("/asks.html"), "Asks"));
    area.dialogs.yesNoAnswers.push_back(true);
    area.js(QStringLiteral("const asked = performance.now(); const took = () => "
                           "Math.round(performance.now() - asked);"
                           "navigator.geolocation.getCurrentPosition(p => { window.took = took();"
                           " document.title = 'position ' + p.coords.latitude.toFixed(4) + ' ' +"
                           " p.coords.longitude.toFixed(4); }, e => { window.took = took();"
                           " document.title = 'error ' + e.code; }, %1);")
                .arg(qEnvironmentVariable(OptionsVariable, QStringLiteral("{}"))));
    QTRY_VERIFY_WITH_TIMEOUT(area.title() != "Asks", Timeout);
    std::printf(
        "answered after %d ms: %s\n", area.js("window.took").toInt(), qPrintable(area.title()));
    std::fflush(stdout);
    const QString site = QStringLiteral("http://127.0.0.1:%1").arg(server.port());
    QCOMPARE(area.dialogs.asked,
        QStringList {
            QStringLiteral("yesno %1|%1 wants to know your location. Allow it?").arg(site)});
    QCOMPARE(area.title(), qEnvironmentVariable(ExpectedVariable));
}

class tst_Location : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void pageGetsAnAnswer_data();
    void pageGetsAnAnswer();

private:
    QTemporaryDir m_dir;
    QProcess m_bus;
    QString m_address;
};

void tst_Location::initTestCase()
{
    // A bus of the test's own as the system bus, which every user may reach.
    QVERIFY(m_dir.isValid());
    QVERIFY(chmod(QFile::encodeName(m_dir.path()).constData(), 0755) == 0);
    QFile config(m_dir.filePath("bus.conf"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral(
        "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
        "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
        "<busconfig><type>system</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
        "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
        "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/></policy></busconfig>")
                     .arg(m_dir.path())
                     .toUtf8());
    config.close();
    m_bus.start("dbus-daemon",
        {"--config-file=" + config.fileName(), "--nofork", "--nopidfile", "--print-address"});
    QVERIFY2(m_bus.waitForStarted(10000), "dbus-daemon does not start");
    QTRY_VERIFY_WITH_TIMEOUT(m_bus.canReadLine(), 10000);
    m_address = QString::fromLocal8Bit(m_bus.readLine()).trimmed();
}

void tst_Location::cleanupTestCase()
{
    m_bus.terminate();
    if (!m_bus.waitForFinished(10000))
        m_bus.kill();
}

void tst_Location::pageGetsAnAnswer_data()
{
    QTest::addColumn<bool>("asRoot");
    QTest::addColumn<QString>("desktop"); // none, bus, geoclue, fixed
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("expected");
    const QString fixed = QStringLiteral("position 48.8566 2.3522");
    for (const bool asRoot : {true, false}) {
        const char *who = asRoot ? "as root" : "as a normal user";
        QTest::addRow("%s, no system bus", who) << asRoot << "none"
                                                << "{}"
                                                << "error 2";
        QTest::addRow("%s, a system bus without the location service", who) << asRoot << "bus"
                                                                            << "{}"
                                                                            << "error 2";
        QTest::addRow("%s, the location service with no agent", who) << asRoot << "geoclue"
                                                                     << "{}"
                                                                     << "error 2";
        QTest::addRow("%s, the location service with no agent, the page's own timeout", who)
            << asRoot << "geoclue"
            << "{timeout: 1500}"
            << "error 3";
        QTest::addRow("%s, a location service that knows the position", who) << asRoot << "fixed"
                                                                             << "{}" << fixed;
    }
}

void tst_Location::pageGetsAnAnswer()
{
    QFETCH(bool, asRoot);
    QFETCH(QString, desktop);
    QFETCH(QString, options);
    QFETCH(QString, expected);
    otheruser::Account account;
    const QString none
        = asRoot ? otheruser::rootAccount(account) : otheruser::normalAccount(account);
    if (!none.isEmpty())
        QSKIP(qPrintable(none));

    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("location"));
    QVERIFY(bus.isConnected());
    std::unique_ptr<testsupport::FakeGeoClue> fake;
    QProcess geoclue;
    if (desktop == "fixed") {
        fake = std::make_unique<testsupport::FakeGeoClue>(bus, 48.8566, 2.3522, 25);
        QVERIFY(fake->registered());
    } else if (desktop == "geoclue") {
        if (!QFileInfo(GeoClue).isExecutable())
            QSKIP("Debian's GeoClue2 service is not installed here (geoclue-2.0)");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DBUS_SYSTEM_BUS_ADDRESS", m_address);
        geoclue.setProcessEnvironment(environment);
        geoclue.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        geoclue.start(GeoClue, {"--timeout=0"});
        QVERIFY(geoclue.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(
            bus.interface()->isServiceRegistered("org.freedesktop.GeoClue2"), Timeout);
    }
    QProcessEnvironment environment;
    environment.insert("DBUS_SYSTEM_BUS_ADDRESS",
        desktop == "none" ? "unix:path=" + m_dir.filePath("no-bus-here") : m_address);
    environment.insert(OptionsVariable, options);
    environment.insert(ExpectedVariable, expected);
    const otheruser::Run run = otheruser::runCase(account, "pageGetsAnAnswer", environment);

    // The service was told who asks: the program's desktop entry, by which a desktop allows it.
    const QStringList askedBy = fake ? fake->desktopIds() : QStringList();
    if (fake) {
        fake.reset();
        bus.unregisterService("org.freedesktop.GeoClue2");
    }
    if (geoclue.state() != QProcess::NotRunning) {
        geoclue.terminate();
        if (!geoclue.waitForFinished(10000))
            geoclue.kill();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("location"));

    qInfo("%s", qPrintable(run.output.split('\n').filter("answered after").join(' ')));
    if (!run.ranThrough)
        std::fprintf(stderr, "The run's output:\n%s\n", qPrintable(run.output));
    QVERIFY2(run.ranThrough, "the run failed (its output is above)");
    if (desktop == "fixed")
        QCOMPARE(askedBy, QStringList {"quenzar1"});
}

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsSet(otheruser::CaseVariable)) {
        host::browser::prepareEngine();
        QApplication app(argc, argv);
        LocationCase test;
        return QTest::qExec(&test, argc, argv);
    }
    QCoreApplication app(argc, argv);
    tst_Location test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_location.moc"
