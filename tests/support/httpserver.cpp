#include "tests/support/httpserver.h"

#include "tests/support/timeout.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

namespace testsupport {

HttpServer::HttpServer(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &HttpServer::onNewConnection);
}

HttpServer::~HttpServer()
{
    // Held and delayed answers die with their sockets; the client sees the connection close.
    const QList<QTcpSocket *> sockets = m_buffers.keys();
    // The keys were copied first because the table is emptied here. Detaching each socket before
    // abort keeps the disconnected lambda from running during destruction; the sockets are
    // children of this object and are deleted with it.
    m_buffers.clear();
    m_held.clear();
    for (QTcpSocket *socket : sockets) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
    }
}

bool HttpServer::listen()
{
    return m_server->listen(QHostAddress::LocalHost, 0);
}

namespace {

bool openssl(const QString &folder, const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (openssl.waitForFinished(Timeout) && openssl.exitCode() == 0)
        return true;
    qWarning("openssl %s: %s", qPrintable(arguments.join(' ')),
        openssl.readAllStandardError().constData());
    return false;
}

// A certificate of kind and its key, as cert.pem and key.pem in folder.
bool makeCertificate(HttpServer::Certificate kind, const QString &folder)
{
    using Certificate = HttpServer::Certificate;
    const QString host = kind == Certificate::OtherHost ? "example.org" : "127.0.0.1";
    const QString name = "/CN=" + host;
    // The loopback address needs an IP entry: clients compare an address with IP entries, not with
    // DNS ones.
    const QString alternative = kind == Certificate::OtherHost ? "subjectAltName=DNS:example.org"
                                                               : "subjectAltName=IP:127.0.0.1";
    switch (kind) {
    case Certificate::SelfSigned:
    case Certificate::OtherHost:
        // With -nodes the key is written unencrypted, so it can be loaded later without a
        // passphrase.
        return openssl(folder,
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", name,
                "-addext", alternative, "-keyout", "key.pem", "-out", "cert.pem"});
    case Certificate::Expired:
    case Certificate::NotYetValid: {
        // openssl ca is the one command of Debian 12's openssl that sets the dates.
        QFile config(QDir(folder).filePath("ca.cnf"));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The copy_extensions setting carries the subjectAltName from the request into the
        // certificate; without it the certificate would lack the alternative name, and the wrong
        // date would not be its one flaw.
        config.write("[ca]\ndefault_ca = quick\n[quick]\ndatabase = index.txt\nnew_certs_dir = .\n"
                     "serial = serial\ndefault_md = sha256\npolicy = any\ncopy_extensions = copy\n"
                     "[any]\ncommonName = supplied\n");
        config.close();
        // openssl ca needs its database file to exist, if only empty. Opening it for writing
        // creates it, and the temporary QFile closes it again.
        QFile(QDir(folder).filePath("index.txt")).open(QIODevice::WriteOnly);
        QFile serial(QDir(folder).filePath("serial"));
        if (!serial.open(QIODevice::WriteOnly) || serial.write("01\n") != 3)
            return false;
        serial.close();
        const bool expired = kind == Certificate::Expired;
        // The request must exist before ca can sign it, so && stops at the first failure. The
        // dates read year, month, day and time in UTC: the expired one runs from 1 January 2020 to
        // 2 January 2020.
        return openssl(folder,
                   {"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", name, "-addext",
                       alternative, "-keyout", "key.pem", "-out", "request.pem"})
            && openssl(folder,
                {"ca", "-batch", "-config", "ca.cnf", "-selfsign", "-keyfile", "key.pem", "-in",
                    "request.pem", "-out", "cert.pem", "-startdate",
                    expired ? "20200101000000Z" : "20990101000000Z", "-enddate",
                    expired ? "20200102000000Z" : "20990102000000Z"});
    }
    case Certificate::UnknownIssuer: {
        QFile extensions(QDir(folder).filePath("leaf.cnf"));
        if (!extensions.open(QIODevice::WriteOnly))
            return false;
        // openssl x509 -req takes the extensions from this file, which is why the request below
        // carries no alternative name.
        extensions.write(alternative.toUtf8() + "\n");
        extensions.close();
        // Three steps that build on each other: the authority, the request, then the certificate
        // signed by the authority. The authority's own certificate stays in the folder and is not
        // loaded into the server, so a client is not told of the issuer.
        return openssl(folder,
                   {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=An authority of its own", "-keyout", "authority-key.pem", "-out",
                       "authority.pem"})
            && openssl(folder,
                {"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", name, "-keyout",
                    "key.pem", "-out", "request.pem"})
            && openssl(folder,
                {"x509", "-req", "-in", "request.pem", "-CA", "authority.pem", "-CAkey",
                    "authority-key.pem", "-CAcreateserial", "-days", "1", "-extfile", "leaf.cnf",
                    "-out", "cert.pem"});
    }
    }
    // Each enumerator returns above; this serves a value outside them.
    return false;
}

} // namespace

bool HttpServer::listenTls(Certificate kind, const QString &folder)
{
    // A folder of its own for each: openssl ca keeps a database of what it issued.
    const QTemporaryDir scratch(QDir(folder).filePath(QStringLiteral("certificate-XXXXXX")));
    if (!scratch.isValid() || !makeCertificate(kind, scratch.path()))
        return false;
    // Certificate and key are read into memory here, since the scratch folder is removed when this
    // function returns.
    QFile certificate(scratch.filePath(QStringLiteral("cert.pem")));
    QFile key(scratch.filePath(QStringLiteral("key.pem")));
    if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        return false;
    return listenTls(QSslCertificate(&certificate), QSslKey(&key, QSsl::Rsa));
}

bool HttpServer::listenTls(const QSslCertificate &certificate, const QSslKey &key)
{
    auto *server = new QSslServer(this);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(certificate);
    tls.setPrivateKey(key);
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    server->setSslConfiguration(tls);
    // Deleting the earlier server ends its listening, so a port read before this call is no longer
    // valid.
    delete m_server;
    m_server = server;
    m_scheme = QStringLiteral("https");
    // A TLS connection is pending only once its handshake is done, after newConnection.
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &HttpServer::onNewConnection);
    return listen();
}

quint16 HttpServer::port() const
{
    // This is 0 until listening has succeeded.
    return m_server->serverPort();
}

QUrl HttpServer::url(const QString &path) const
{
    // The path follows the port directly, so it must start with a slash. It is filled in last, so
    // that an escape such as %20 in it is not taken for a place marker by a later arg.
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(m_scheme).arg(port()).arg(path));
}

void HttpServer::setHandler(const QString &path, Handler handler)
{
    // A second handler for the same path replaces the first.
    m_handlers.insert(path, std::move(handler));
}

void HttpServer::setResponse(const QString &path, const Response &response)
{
    // The response is captured by value: later changes to the caller's object have no effect on
    // what is served.
    setHandler(path, [response](const Request &) { return response; });
}

void HttpServer::setPage(
    const QString &path, const QString &title, const QString &bodyHtml, int status)
{
    Response response;
    response.status = status;
    response.body = page(title, bodyHtml);
    setResponse(path, response);
}

void HttpServer::setRedirect(const QString &path, const QString &target, int status)
{
    Response response;
    response.status = status;
    response.body = page(QStringLiteral("Moved"), QString());
    response.headers.append({"Location", target.toUtf8()});
    setResponse(path, response);
}

void HttpServer::removeHandler(const QString &path)
{
    m_handlers.remove(path);
}

void HttpServer::release(const QString &path)
{
    // The list is emptied first, and entries for other paths go back in their old order. An entry
    // whose client has gone is dropped without a write.
    const QList<Held> held = m_held;
    m_held.clear();
    for (const Held &h : held) {
        if (h.path != path) {
            m_held.append(h);
            continue;
        }
        if (h.socket)
            write(h.socket, h.response, h.sent);
    }
}

int HttpServer::heldCount(const QString &path) const
{
    int n = 0;
    for (const Held &h : m_held) {
        // Entries whose socket has been deleted stay in the list until their path is released, so
        // they are skipped here. An empty path counts those of every path.
        if (h.socket && (path.isEmpty() || h.path == path))
            ++n;
    }
    return n;
}

int HttpServer::requestCount(const QString &path) const
{
    // Each request adds its path once, repeats included, so counting equal entries gives the
    // number. The query is not part of it.
    return int(m_requests.count(path));
}

void HttpServer::resetCounts()
{
    m_requests.clear();
}

QByteArray HttpServer::page(const QString &title, const QString &bodyHtml)
{
    // The title is escaped, the body is inserted as raw HTML. Passing both to one arg call keeps a
    // %1 or %2 inside the title from being replaced in turn.
    return QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                          "</head><body>%2</body></html>")
        .arg(title.toHtmlEscaped(), bodyHtml)
        .toUtf8();
}

QByteArray HttpServer::reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

void HttpServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is drained. The sockets
    // move from the server to this object, which ties their lifetime to it.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Removing the buffer first makes a late onReadyRead return early. Deleting the socket
            // clears the guarded pointers in m_held and in pending delays.
            m_buffers.remove(socket);
            socket->deleteLater();
        });
        // Over TLS the request may have come with the end of the handshake, before this.
        if (socket->bytesAvailable() > 0)
            onReadyRead(socket);
    }
}

void HttpServer::onReadyRead(QTcpSocket *socket)
{
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end())
        return;
    // A request may arrive in pieces; they pile up here until takeRequest accepts the whole.
    it->append(socket->readAll());
    Request request;
    // One request per connection: every answer closes it.
    if (takeRequest(*it, request)) {
        // Further bytes on this connection must not lead to a second answer. The request is
        // counted before the signal, so a slot that asks requestCount already sees it.
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        m_requests.append(request.path);
        emit requestReceived(request.path);
        answer(socket, request);
    }
}

bool HttpServer::takeRequest(QByteArray &buffer, Request &request)
{
    // Leaves the buffer untouched and returns false until the header block and the whole body are
    // there. With the blank line found at 40 and a Content-Length of 5, it takes 40 + 4 + 5 = 49
    // bytes.
    const int headerEnd = int(buffer.indexOf("\r\n\r\n"));
    if (headerEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        // Splitting at the first colon keeps later ones in the value, as in a host with a port.
        // Lines without a name are skipped, and a repeated header keeps its last value.
        const int colon = int(line.indexOf(':'));
        if (colon > 0)
            request.headers.insert(
                line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
    }
    // A missing or unreadable length counts as 0, that is, no body.
    const int length = request.headers.value("content-length", "0").toInt();
    if (buffer.size() < headerEnd + 4 + length)
        return false;
    request.method = requestLine.value(0);
    const QUrl target(QString::fromLatin1(requestLine.value(1)));
    // QUrl decodes the path, so a handler for a path with a space is registered with the space,
    // not with %20.
    request.path = target.path();
    request.query = target.query();
    request.body = buffer.mid(headerEnd + 4, length);
    buffer.remove(0, headerEnd + 4 + length);
    return true;
}

void HttpServer::answer(QTcpSocket *socket, const Request &request)
{
    Response response;
    const auto handler = m_handlers.constFind(request.path);
    if (handler != m_handlers.constEnd()) {
        response = (*handler)(request);
    } else {
        response.status = 404;
        response.body = page(QStringLiteral("Not found"), QStringLiteral("<p>No such page.</p>"));
    }
    // The order decides: hold wins over delayMs, and sendFirst has no effect without hold.
    if (response.hold && response.sendFirst >= 0) {
        // The count is folded into a negative number to keep it apart from -1 and from offsets: 0
        // becomes -2 and 10 becomes -12, which write turns back into 10. The held entry stores 10
        // itself, so release continues at byte 10.
        write(socket, response, -2 - response.sendFirst);
        m_held.append({socket, request.path, response, response.sendFirst});
    } else if (response.hold) {
        m_held.append({socket, request.path, response});
    } else if (response.delayMs > 0) {
        // The client may leave during the wait, hence the guarded pointer. With this as context,
        // the timer does not fire once the server is gone.
        QPointer<QTcpSocket> guarded(socket);
        QTimer::singleShot(response.delayMs, this, [guarded, response] {
            if (guarded)
                write(guarded, response);
        });
    } else {
        write(socket, response);
    }
}

// from: -1 the whole answer; -2 - n the head and the first n bytes of the body, keeping the
// connection; n >= 0 the body from byte n on, after a head sent before.
void HttpServer::write(QTcpSocket *socket, const Response &response, qsizetype from)
{
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    if (from >= 0) {
        socket->write(response.body.mid(from));
        socket->disconnectFromHost();
        return;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    if (response.status != 204 && response.status != 304) {
        head += "Content-Type: " + response.contentType + "\r\n";
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    head += "Cache-Control: no-store\r\nConnection: close\r\n";
    for (const auto &header : response.headers)
        head += header.first + ": " + header.second + "\r\n";
    head += "\r\n";
    socket->write(head);
    if (from <= -2) {
        socket->write(response.body.left(-2 - from));
        return;
    }
    if (response.status != 204 && response.status != 304)
        socket->write(
            response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body);
    socket->disconnectFromHost();
}

} // namespace testsupport
