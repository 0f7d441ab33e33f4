#pragma once

#include <QGeoPositionInfoSource>
#include <QPointer>

QT_BEGIN_NAMESPACE
class QDBusPendingCallWatcher;
class QTimer;
QT_END_NAMESPACE

namespace host::browser {

class GeoClueClient;

// Where the computer is, as the engine asks Qt Positioning for it: from the desktop's location
// service (GeoClue2 on the system bus), and an answer within a few seconds whatever the desktop
// has. Qt's own GeoClue2 source answers a page never where the service waits for an agent that
// is not there or where there is no system bus, refuses the position outright (which the page
// reads as "the user said no") where the service is missing, and keeps the last position it had
// in the user's data folder. This one tells the engine the position is unavailable (which the
// page gets as POSITION_UNAVAILABLE) when the service cannot be reached or refuses, or has told
// nothing after FirstAnswerMs, goes on listening for a later position, and writes nothing.
// The engine uses it through the plug-in positionsource.cpp makes, which outranks Qt's.
class DesktopPositionSource : public QGeoPositionInfoSource
{
    Q_OBJECT

public:
    static constexpr int FirstAnswerMs = 5000;

    explicit DesktopPositionSource(QObject *parent = nullptr);
    ~DesktopPositionSource() override;

    QGeoPositionInfo lastKnownPosition(bool fromSatellitePositioningMethodsOnly) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override;
    Error error() const override;
    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout) override;

private:
    void start(int firstAnswerMs);
    void stop();
    void fail(Error error);
    void onClient(QDBusPendingCallWatcher *reply);
    void onStarted(QDBusPendingCallWatcher *reply);
    void readLocation(const QString &path);

    Error m_error = NoError;
    bool m_updating = false; // startUpdates, until stopUpdates
    bool m_requested = false; // requestUpdate, until it is answered
    bool m_asking = false; // for a client of the service
    QPointer<GeoClueClient> m_client;
    QTimer *m_firstAnswer;
    QGeoPositionInfo m_last;
};

} // namespace host::browser
