#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>

QT_BEGIN_NAMESPACE
class QSslCertificate;
class QSslKey;
class QTcpServer;
class QTcpSocket;
QT_END_NAMESPACE

namespace testsupport {

// A small HTTP/1.1 server on 127.0.0.1 (port 0) for the end-to-end tests: one handler per path,
// requests counted per path. It runs on the thread that made it (the test's UI thread), so
// handlers may touch test state freely. Every answer closes its connection and says
// "Cache-Control: no-store", so a reload or a revisit always reaches the server.
class HttpServer : public QObject
{
    Q_OBJECT

public:
    struct Request
    {
        QByteArray method;
        QString path; // without the query
        QString query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    struct Response
    {
        int status = 200;
        QByteArray contentType = "text/html; charset=utf-8";
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Wait this long before answering (for a slow page that a person could watch).
        int delayMs = 0;
        // Don't answer until release() is called for the path (or the server goes away): the
        // deterministic way to keep a load pending while a test replaces or stops it.
        bool hold = false;
        // With hold: the head and this many bytes of the body go at once, the rest on release
        // (a transfer that is under way and stays so).
        int sendFirst = -1;
        // The head announces the whole body, of which only this many bytes go before the
        // connection closes: a transfer cut mid-way.
        int cutAfter = -1;
    };

    using Handler = std::function<Response(const Request &)>;

    explicit HttpServer(QObject *parent = nullptr);
    ~HttpServer() override;

    // Starts listening on 127.0.0.1 with a port the system picks; false if it cannot.
    bool listen();
    // The same over TLS with the given certificate (https: addresses).
    bool listenTls(const QSslCertificate &certificate, const QSslKey &key);
    // The same with a new certificate for 127.0.0.1 of this kind, made by openssl in folder
    // (the engine remembers a Yes for a certificate while the program runs: one for each case).
    enum class Certificate {
        SelfSigned,
        OtherHost, // self-signed, for example.org
        Expired, // self-signed, valid for a day in 2020
        NotYetValid, // self-signed, valid from 2099
        UnknownIssuer, // issued by an authority of its own
    };
    bool listenTls(Certificate kind, const QString &folder);
    quint16 port() const;
    QUrl url(const QString &path) const;

    void setHandler(const QString &path, Handler handler);
    void setResponse(const QString &path, const Response &response);
    // A page with the given title and body HTML.
    void setPage(const QString &path, const QString &title, const QString &bodyHtml = QString(),
        int status = 200);
    void setRedirect(const QString &path, const QString &target, int status = 302);
    void removeHandler(const QString &path);

    // Answers every held request for the path (with the response it was held with).
    void release(const QString &path);
    int heldCount(const QString &path = QString()) const;

    int requestCount(const QString &path) const;
    int totalRequestCount() const { return m_requests.size(); }
    QStringList requestedPaths() const { return m_requests; }
    void resetCounts();

    static QByteArray page(const QString &title, const QString &bodyHtml);
    static QByteArray reasonPhrase(int status);

signals:
    // A complete request has arrived (before it is answered, held or delayed).
    void requestReceived(const QString &path);

private:
    struct Held
    {
        QPointer<QTcpSocket> socket;
        QString path;
        Response response;
        qsizetype sent = -1; // bytes of the body already sent with the head, -1: nothing yet
    };

    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    bool takeRequest(QByteArray &buffer, Request &request);
    void answer(QTcpSocket *socket, const Request &request);
    static void write(QTcpSocket *socket, const Response &response, qsizetype from = -1);

    QTcpServer *m_server;
    QString m_scheme = QStringLiteral("http");
    QHash<QString, Handler> m_handlers;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Held> m_held;
    QStringList m_requests;
};

} // namespace testsupport
