// The plug-in is built into the program (a static plug-in), registered by engine.cpp.
#define QT_STATICPLUGIN
#include "host/browser/positionsource.h"

#include <QDBusAbstractInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDateTime>
#include <QGeoPositionInfoSourceFactory>
#include <QGuiApplication>
#include <QTimer>
#include <limits>

namespace host::browser {

namespace {

const char Service[] = "org.freedesktop.GeoClue2";
const char ClientInterface[] = "org.freedesktop.GeoClue2.Client";
const char LocationInterface[] = "org.freedesktop.GeoClue2.Location";
const char Properties[] = "org.freedesktop.DBus.Properties";
// GeoClue2's accuracy levels.
constexpr uint StreetLevel = 6;
constexpr uint ExactLevel = 8;

// The position a GeoClue2 Location object's properties describe.
QGeoPositionInfo positionOf(const QVariantMap &properties)
{
    QGeoCoordinate coordinate(properties.value(QStringLiteral("Latitude")).toDouble(),
        properties.value(QStringLiteral("Longitude")).toDouble());
    // GeoClue2 says "no altitude" with the lowest double.
    const double altitude
        = properties.value(QStringLiteral("Altitude"), std::numeric_limits<double>::lowest())
              .toDouble();
    if (altitude > std::numeric_limits<double>::lowest())
        coordinate.setAltitude(altitude);
    QDateTime when = QDateTime::currentDateTime();
    const QVariant stamp = properties.value(QStringLiteral("Timestamp"));
    if (stamp.canConvert<QDBusArgument>()) {
        quint64 seconds = 0;
        quint64 microseconds = 0;
        const QDBusArgument argument = stamp.value<QDBusArgument>();
        argument.beginStructure();
        argument >> seconds >> microseconds;
        argument.endStructure();
        if (seconds > 0)
            when = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000 + microseconds / 1000));
    }
    QGeoPositionInfo position(coordinate, when);
    position.setAttribute(QGeoPositionInfo::HorizontalAccuracy,
        properties.value(QStringLiteral("Accuracy")).toDouble());
    const double speed = properties.value(QStringLiteral("Speed"), -1.0).toDouble();
    if (speed >= 0)
        position.setAttribute(QGeoPositionInfo::GroundSpeed, speed);
    const double heading = properties.value(QStringLiteral("Heading"), -1.0).toDouble();
    if (heading >= 0)
        position.setAttribute(QGeoPositionInfo::Direction, heading);
    return position;
}

// Who asks the service: the desktop entry's name, by which the desktop's settings allow it.
QString desktopId()
{
    const QString entry = QGuiApplication::desktopFileName();
    return entry.isEmpty() ? QCoreApplication::applicationName() : entry;
}

} // namespace

// A client object of the service: its LocationUpdated signal, and its methods and properties.
class GeoClueClient : public QDBusAbstractInterface
{
    Q_OBJECT

public:
    GeoClueClient(const QString &path, const QDBusConnection &bus, QObject *parent)
        : QDBusAbstractInterface(QLatin1String(Service), path, ClientInterface, bus, parent)
    { }

    QDBusPendingCall set(const QString &property, const QVariant &value)
    {
        return connection().asyncCall(QDBusMessage::createMethodCall(service(), path(),
                                          QLatin1String(Properties), QStringLiteral("Set"))
            << QLatin1String(ClientInterface) << property
            << QVariant::fromValue(QDBusVariant(value)));
    }

signals:
    void LocationUpdated(const QDBusObjectPath &oldLocation, const QDBusObjectPath &newLocation);
};

DesktopPositionSource::DesktopPositionSource(QObject *parent)
    : QGeoPositionInfoSource(parent)
    , m_firstAnswer(new QTimer(this))
{
    m_firstAnswer->setSingleShot(true);
    connect(m_firstAnswer, &QTimer::timeout, this, [this] {
        m_requested = false;
        fail(UpdateTimeoutError);
    });
}

DesktopPositionSource::~DesktopPositionSource()
{
    stop();
}

QGeoPositionInfo DesktopPositionSource::lastKnownPosition(
    bool fromSatellitePositioningMethodsOnly) const
{
    return fromSatellitePositioningMethodsOnly ? QGeoPositionInfo() : m_last;
}

QGeoPositionInfoSource::PositioningMethods
DesktopPositionSource::supportedPositioningMethods() const
{
    // Whatever the service can use; asking it would block. Satellites among them, so that the
    // engine keeps this source for a page that wants high accuracy.
    return AllPositioningMethods;
}

int DesktopPositionSource::minimumUpdateInterval() const
{
    return 1000;
}

QGeoPositionInfoSource::Error DesktopPositionSource::error() const
{
    return m_error;
}

void DesktopPositionSource::startUpdates()
{
    if (m_updating)
        return;
    m_updating = true;
    start(FirstAnswerMs);
}

void DesktopPositionSource::stopUpdates()
{
    m_updating = false;
    if (!m_requested)
        stop();
}

void DesktopPositionSource::requestUpdate(int timeout)
{
    if (m_requested)
        return;
    m_requested = true;
    start(timeout > 0 ? timeout : FirstAnswerMs);
}

void DesktopPositionSource::start(int firstAnswerMs)
{
    m_error = NoError;
    m_firstAnswer->start(firstAnswerMs);
    if (m_client || m_asking)
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        // Told once the caller has returned, as an answer of the service would be.
        QMetaObject::invokeMethod(
            this, [this] { fail(UnknownSourceError); }, Qt::QueuedConnection);
        return;
    }
    const QDBusPendingCall reply = bus.asyncCall(QDBusMessage::createMethodCall(
        QLatin1String(Service), QStringLiteral("/org/freedesktop/GeoClue2/Manager"),
        QStringLiteral("org.freedesktop.GeoClue2.Manager"), QStringLiteral("GetClient")));
    m_asking = true;
    connect(new QDBusPendingCallWatcher(reply, this), &QDBusPendingCallWatcher::finished, this,
        &DesktopPositionSource::onClient);
}

void DesktopPositionSource::onClient(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    m_asking = false;
    const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
    if (!m_updating && !m_requested)
        return;
    if (reply.isError()) {
        fail(UnknownSourceError);
        return;
    }
    m_client = new GeoClueClient(reply.value().path(), QDBusConnection::systemBus(), this);
    connect(m_client, &GeoClueClient::LocationUpdated, this,
        [this](const QDBusObjectPath &, const QDBusObjectPath &location) {
            readLocation(location.path());
        });
    // The service needs to know who asks, and how closely, before the client starts.
    m_client->set(QStringLiteral("DesktopId"), desktopId());
    m_client->set(QStringLiteral("RequestedAccuracyLevel"),
        preferredPositioningMethods() == NonSatellitePositioningMethods ? StreetLevel : ExactLevel);
    m_client->set(QStringLiteral("TimeThreshold"), uint(qMax(0, updateInterval()) / 1000));
    connect(new QDBusPendingCallWatcher(m_client->asyncCall(QStringLiteral("Start")), this),
        &QDBusPendingCallWatcher::finished, this, &DesktopPositionSource::onStarted);
}

void DesktopPositionSource::onStarted(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<> reply = *watcher;
    if (!m_client)
        return;
    if (reply.isError()) {
        // The service refused this program (its settings, or the desktop's agent).
        delete m_client;
        fail(UnknownSourceError);
        return;
    }
    // A position it had already.
    const QDBusPendingCall location = m_client->connection().asyncCall(
        QDBusMessage::createMethodCall(QLatin1String(Service), m_client->path(),
            QLatin1String(Properties), QStringLiteral("Get"))
        << QLatin1String(ClientInterface) << QStringLiteral("Location"));
    connect(new QDBusPendingCallWatcher(location, this), &QDBusPendingCallWatcher::finished, this,
        [this](QDBusPendingCallWatcher *answer) {
            answer->deleteLater();
            const QDBusPendingReply<QDBusVariant> path = *answer;
            if (!path.isError())
                readLocation(path.value().variant().value<QDBusObjectPath>().path());
        });
}

void DesktopPositionSource::readLocation(const QString &path)
{
    if (!m_client || path.isEmpty() || path == QLatin1String("/"))
        return;
    const QDBusPendingCall reply = m_client->connection().asyncCall(
        QDBusMessage::createMethodCall(
            QLatin1String(Service), path, QLatin1String(Properties), QStringLiteral("GetAll"))
        << QLatin1String(LocationInterface));
    connect(new QDBusPendingCallWatcher(reply, this), &QDBusPendingCallWatcher::finished, this,
        [this](QDBusPendingCallWatcher *watcher) {
            watcher->deleteLater();
            const QDBusPendingReply<QVariantMap> properties = *watcher;
            if (properties.isError() || (!m_updating && !m_requested))
                return;
            m_firstAnswer->stop();
            m_requested = false;
            m_error = NoError;
            m_last = positionOf(properties.value());
            emit positionUpdated(m_last);
            if (!m_updating)
                stop();
        });
}

void DesktopPositionSource::stop()
{
    m_firstAnswer->stop();
    if (!m_client)
        return;
    m_client->asyncCall(QStringLiteral("Stop"));
    delete m_client;
}

void DesktopPositionSource::fail(Error error)
{
    m_error = error;
    emit errorOccurred(error);
}

// The plug-in through which Qt Positioning, and so the engine, finds the source.
class DesktopPositionPlugin : public QObject, public QGeoPositionInfoSourceFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.qt.position.sourcefactory/6.0" FILE "positionsource.json")
    Q_INTERFACES(QGeoPositionInfoSourceFactory)

public:
    QGeoPositionInfoSource *positionInfoSource(QObject *parent, const QVariantMap &) override
    {
        return new DesktopPositionSource(parent);
    }
    QGeoSatelliteInfoSource *satelliteInfoSource(QObject *, const QVariantMap &) override
    {
        return nullptr;
    }
    QGeoAreaMonitorSource *areaMonitor(QObject *, const QVariantMap &) override { return nullptr; }
};

} // namespace host::browser

#include "positionsource.moc"
