#include "tests/support/fakegeoclue.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QList>
#include <QPointer>

namespace testsupport {

namespace {

const char Service[] = "org.freedesktop.GeoClue2";

class Location : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Location")
    Q_PROPERTY(double Latitude MEMBER latitude)
    Q_PROPERTY(double Longitude MEMBER longitude)
    Q_PROPERTY(double Accuracy MEMBER accuracy)
    Q_PROPERTY(QString Description MEMBER description)

public:
    using QObject::QObject;
    double latitude = 0;
    double longitude = 0;
    double accuracy = 0;
    QString description = QStringLiteral("the test's fixed position");
};

class Client : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Client")
    Q_PROPERTY(QDBusObjectPath Location READ location)
    Q_PROPERTY(QString DesktopId MEMBER desktopId)
    Q_PROPERTY(uint RequestedAccuracyLevel MEMBER requestedAccuracy)
    Q_PROPERTY(uint DistanceThreshold MEMBER distanceThreshold)
    Q_PROPERTY(uint TimeThreshold MEMBER timeThreshold)
    Q_PROPERTY(bool Active READ active)

public:
    Client(const QDBusConnection &bus, const QString &path, const QString &locationPath,
        QObject *parent)
        : QObject(parent)
        , m_bus(bus)
        , m_path(path)
        , m_locationPath(locationPath)
    { }

    QDBusObjectPath location() const
    {
        return QDBusObjectPath(m_started ? m_locationPath : QStringLiteral("/"));
    }
    bool active() const { return m_started; }

    QString desktopId;
    uint requestedAccuracy = 0;
    uint distanceThreshold = 0;
    uint timeThreshold = 0;

public slots:
    void Start()
    {
        m_started = true;
        QDBusMessage updated = QDBusMessage::createSignal(m_path,
            QStringLiteral("org.freedesktop.GeoClue2.Client"), QStringLiteral("LocationUpdated"));
        updated << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/")))
                << QVariant::fromValue(QDBusObjectPath(m_locationPath));
        m_bus.send(updated);
    }
    void Stop() { m_started = false; }

private:
    QDBusConnection m_bus;
    QString m_path;
    QString m_locationPath;
    bool m_started = false;
};

class Manager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.GeoClue2.Manager")
    Q_PROPERTY(uint AvailableAccuracyLevel READ availableAccuracy)
    Q_PROPERTY(bool InUse READ inUse)

public:
    Manager(const QDBusConnection &bus, const QString &locationPath, QObject *parent)
        : QObject(parent)
        , m_bus(bus)
        , m_locationPath(locationPath)
    { }

    uint availableAccuracy() const { return 8; } // exact
    bool inUse() const { return !clients.isEmpty(); }

    QList<QPointer<Client>> clients;

public slots:
    QDBusObjectPath GetClient() { return CreateClient(); }
    QDBusObjectPath CreateClient()
    {
        const QString path
            = QStringLiteral("/org/freedesktop/GeoClue2/Client/%1").arg(clients.size() + 1);
        auto *client = new Client(m_bus, path, m_locationPath, this);
        clients << client;
        m_bus.registerObject(path, client, QDBusConnection::ExportAllContents);
        return QDBusObjectPath(path);
    }

private:
    QDBusConnection m_bus;
    QString m_locationPath;
};

} // namespace

FakeGeoClue::FakeGeoClue(
    const QDBusConnection &bus, double latitude, double longitude, double accuracy)
    : m_bus(bus)
{
    const QString locationPath = QStringLiteral("/org/freedesktop/GeoClue2/Location/1");
    auto *location = new Location(this);
    location->latitude = latitude;
    location->longitude = longitude;
    location->accuracy = accuracy;
    auto *manager = new Manager(m_bus, locationPath, this);
    manager->setObjectName(QStringLiteral("manager"));
    m_registered = m_bus.registerObject(locationPath, location, QDBusConnection::ExportAllContents)
        && m_bus.registerObject(QStringLiteral("/org/freedesktop/GeoClue2/Manager"), manager,
            QDBusConnection::ExportAllContents)
        && m_bus.registerService(QLatin1String(Service));
}

QStringList FakeGeoClue::desktopIds() const
{
    QStringList ids;
    if (const auto *manager = findChild<Manager *>(QStringLiteral("manager"))) {
        for (const Client *client : manager->clients) {
            if (client)
                ids << client->desktopId;
        }
    }
    return ids;
}

} // namespace testsupport

#include "fakegeoclue.moc"
