#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// A GeoClue2 service of the test's own (org.freedesktop.GeoClue2, as the desktop's location
// service offers it on the system bus) that tells one fixed position to every client that starts,
// served on the connection given: a private bus the test starts, never the machine's.
namespace testsupport {

class FakeGeoClue : public QObject
{
    Q_OBJECT

public:
    FakeGeoClue(const QDBusConnection &bus, double latitude, double longitude, double accuracy);
    // Whether it has the service's name on the bus.
    bool registered() const { return m_registered; }
    // The desktop ids of the clients that asked, in order.
    QStringList desktopIds() const;

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

} // namespace testsupport
