/*
 * Accepts TCP connections for the gateway, bounds how many are open, and routes their HTTP
 * requests to the dispatcher. Once listening, a new descriptor is first checked against the total
 * and per-address counts, then wrapped in a plain or TLS socket and given to an HttpConnection,
 * which calls back with each complete request. Requests for another path or method are answered on
 * the spot; the others get their answer when the dispatcher calls back, possibly later. The counts
 * rise when a connection is set up and fall on its closed signal. TLS identity and limits belong
 * in place before start().
 */
#include "GatewayServer.h"

#include "GatewayDispatcher.h"
#include "SignInRegistry.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>
#include <QtDebug>

#include <openssl/pem.h>
#include <openssl/x509.h>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Descriptors kept free of connections: the database, its journal, the listener and the pipes.
constexpr int reservedDescriptors = 64;
constexpr int defaultMaxConnections = 1000;

const QByteArray amfContentType = QByteArrayLiteral("application/x-amf");
const QByteArray textContentType = QByteArrayLiteral("text/plain");

// The body stays empty: the status says it all, and HttpConnection adds the length and closes
// after a status of 300 or more.
HttpAnswer statusAnswer(int status, const QList<QPair<QByteArray, QByteArray>>& extraHeaders = {})
{
    HttpAnswer answer;
    answer.status = status;
    answer.headers = {{QByteArrayLiteral("Content-Type"), textContentType}};
    answer.headers += extraHeaders;
    return answer;
}

std::optional<QSslKey> readKey(const QByteArray& pem)
{
    // QSslKey has to be told the algorithm beforehand, so each is tried until one parses. No
    // passphrase is passed, so an encrypted key ends as nullopt.
    for (const QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return std::nullopt;
}

// Qt checks the pair only at the first handshake; the server refuses to start instead.
bool keyFitsCertificate(const QSslCertificate& certificate, const QSslKey& key)
{
    const QByteArray certificatePem = certificate.toPem();
    const QByteArray keyPem = key.toPem();
    // A memory BIO reads the caller's bytes without copying them, so both PEM arrays must outlive
    // the BIOs.
    BIO* certificateBio = BIO_new_mem_buf(certificatePem.constData(), int(certificatePem.size()));
    BIO* keyBio = BIO_new_mem_buf(keyPem.constData(), int(keyPem.size()));
    X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    EVP_PKEY* pkey = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool fits = x509 && pkey && X509_check_private_key(x509, pkey) == 1;
    // The OpenSSL free functions accept null, so a failed parse takes the same way out.
    EVP_PKEY_free(pkey);
    X509_free(x509);
    BIO_free(keyBio);
    BIO_free(certificateBio);
    return fits;
}

// The peer of an accepted descriptor as the per-address count knows it: IPv4 as such (also when
// mapped into IPv6), IPv6 by its /64, which one subscriber usually holds whole.
QHostAddress addressKey(qintptr socketDescriptor)
{
    sockaddr_storage peer = {};
    socklen_t length = sizeof(peer);
    // Asked of the descriptor itself because no socket object exists yet. Peers whose lookup fails
    // share the null address as their key.
    if (::getpeername(int(socketDescriptor), reinterpret_cast<sockaddr*>(&peer), &length) != 0)
        return {};
    const QHostAddress address(reinterpret_cast<const sockaddr*>(&peer));
    bool v4 = false;
    const quint32 ipv4 = address.toIPv4Address(&v4);
    if (v4)
        return QHostAddress(ipv4);
    Q_IPV6ADDR bytes = address.toIPv6Address();
    // Clearing the last 8 of the 16 bytes gives peers that differ only there the same key.
    std::fill(bytes.c + 8, bytes.c + 16, quint8(0));
    return QHostAddress(bytes);
}

// A request's path as a log line may hold it: controls (a decoded %0A would start a line of its
// own) and the backslash are written as escapes.
QString escapedForLog(QStringView text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Doubling the backslash keeps a path that literally contains \x{0a} distinct from an
        // escaped line feed, which is written \x{0a}. Two digits are the minimum width, so U+2028
        // becomes \x{2028}.
        if (u == u'\\')
            escaped += QStringLiteral("\\\\");
        else if (u < 0x20 || (u >= 0x7f && u < 0xa0) || u == 0x2028 || u == 0x2029)
            escaped += QStringLiteral("\\x{%1}").arg(uint(u), 2, 16, QChar(u'0'));
        else
            escaped += c;
    }
    return escaped;
}

int descriptorLimit()
{
    struct rlimit limit = {};
    // -1 stands for unlimited or unknown; the cap at 2^30 below keeps any other value within an
    // int.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return int(qMin<rlim_t>(limit.rlim_cur, 1 << 30));
}

}  // namespace

std::optional<TlsIdentity> TlsIdentity::load(const QString& certificateFile, const QString& keyFile, QString* error)
{
    QFile certificateIn(certificateFile);
    if (!certificateIn.open(QIODevice::ReadOnly)) {
        *error =
            QStringLiteral("cannot read the TLS certificate %1: %2").arg(certificateFile, certificateIn.errorString());
        return std::nullopt;
    }
    TlsIdentity identity;
    // Certificates keep their order in the file, and only the first is compared with the key, so
    // the server's own must lead.
    identity.chain = QSslCertificate::fromData(certificateIn.readAll(), QSsl::Pem);
    if (identity.chain.isEmpty() || identity.chain.first().isNull()) {
        *error = QStringLiteral("no PEM certificate in %1").arg(certificateFile);
        return std::nullopt;
    }
    QFile keyIn(keyFile);
    if (!keyIn.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the TLS key %1: %2").arg(keyFile, keyIn.errorString());
        return std::nullopt;
    }
    const auto key = readKey(keyIn.readAll());
    if (!key) {
        *error = QStringLiteral("no unencrypted PEM private key in %1").arg(keyFile);
        return std::nullopt;
    }
    if (!keyFitsCertificate(identity.chain.first(), *key)) {
        *error = QStringLiteral("the key in %1 does not belong to the certificate in %2").arg(keyFile, certificateFile);
        return std::nullopt;
    }
    identity.key = *key;
    return identity;
}

GatewayServer::GatewayServer(GatewayDispatcher& dispatcher, QObject* parent)
    : QTcpServer(parent), m_dispatcher(dispatcher)
{
}

void GatewayServer::setTls(const TlsIdentity& identity)
{
    // Read anew for each arriving connection; those already open keep the configuration they began
    // with.
    m_tls = identity;
}

quint16 GatewayServer::start(const QHostAddress& address, quint16 port)
{
    // Must exist before listen(), since incomingConnection() dereferences it. The total is copied
    // here, so a later change to maxBufferedBodyBytes has no effect.
    m_budget.emplace(m_limits.maxBufferedBodyBytes);
    // A count set by the caller wins. Otherwise a descriptor limit of 256 gives 192, 4096 gives
    // the ceiling of 1000, and 40 gives 1 rather than a negative number.
    if (m_maxConnections <= 0) {
        const int limit = descriptorLimit();
        m_maxConnections =
            limit < 0 ? defaultMaxConnections : qBound(1, limit - reservedDescriptors, defaultMaxConnections);
    }
    if (!listen(address, port))
        return 0;
    return serverPort();
}

void GatewayServer::incomingConnection(qintptr socketDescriptor)
{
    const QHostAddress peer = addressKey(socketDescriptor);
    // value() yields 0 for an unknown address without inserting it, so refused peers leave no
    // entry. A per-address maximum of 0 or less switches that check off.
    if (m_open >= m_maxConnections || (m_maxPerAddress > 0 && m_openPerAddress.value(peer) >= m_maxPerAddress)) {
        // Accepted and closed at once: a descriptor limit reached inside accept() would leave the
        // listener ready for good and the server spinning on it.
        if (!m_tls) {
            // Sent only without TLS, as a client expecting a handshake could not read it. The
            // flags keep a full buffer from blocking the event loop and a vanished peer from
            // raising SIGPIPE.
            static const char busy[] = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\n"
                                       "Content-Length: 0\r\nRetry-After: 5\r\nConnection: close\r\n\r\n";
            [[maybe_unused]] const auto sent =
                ::send(int(socketDescriptor), busy, sizeof(busy) - 1, MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        ::close(int(socketDescriptor));
        return;
    }
    QTcpSocket* socket = m_tls ? new QSslSocket : new QTcpSocket;
    // Nothing has been counted yet, so this exit leaves the totals alone.
    if (!socket->setSocketDescriptor(socketDescriptor)) {
        delete socket;
        ::close(int(socketDescriptor));
        return;
    }
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(m_tls->chain);
        configuration.setPrivateKey(m_tls->key);
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->setSslConfiguration(configuration);
        // Only starts the handshake; it proceeds from the event loop.
        tls->startServerEncryption();
    }
    ++m_open;
    ++m_openPerAddress[peer];
    auto* connection = new HttpConnection(
        socket, m_limits, *m_budget,
        [this](const HttpRequest& request, const HttpConnection::Respond& respond) { handle(request, respond); }, this);
    // HttpConnection emits closed once at most, so each increment is undone once. The key is
    // captured because the same entry must be found again.
    connect(connection, &HttpConnection::closed, this, [this, peer] {
        --m_open;
        // Dropping the entry at zero limits the table to addresses with open connections.
        if (--m_openPerAddress[peer] <= 0)
            m_openPerAddress.remove(peer);
    });
}

void GatewayServer::handle(const HttpRequest& request, const HttpConnection::Respond& respond)
{
    const QUrl url = QUrl::fromEncoded(request.target);
    int status = 200;
    if (!url.path().endsWith(u"/orvanta/gateway.php")) {
        status = 404;
        respond(statusAnswer(status));
    } else if (request.method != "POST") {
        status = 405;
        respond(statusAnswer(status, {{QByteArrayLiteral("Allow"), QByteArrayLiteral("POST")}}));
    } else {
        // The query is the installation's identifier; nothing else is expected there.
        const QString query = url.query(QUrl::FullyDecoded);
        // "abc&x=1" yields "abc", and without an ampersand the whole query is taken.
        const qsizetype amp = query.indexOf(u'&');
        const QString clientId =
            SignInRegistry::acceptedClientId(amp < 0 ? QStringView(query) : QStringView(query).left(amp));
        // The callback may outlive the request, so it holds copies of the path and of respond. If
        // the connection has gone by then, respond does nothing.
        m_dispatcher.handle(request.body, clientId, request.peer.toString(),
                            [this, respond, path = url.path()](const GatewayDispatcher::Reply& reply) {
                                HttpAnswer answer;
                                // A readable packet gets 200 even when a call in it ended in a
                                // fault; 400 also ends the connection.
                                answer.status = reply.malformed ? 400 : 200;
                                answer.headers = {{QByteArrayLiteral("Content-Type"), amfContentType},
                                                  {QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store")}};
                                answer.body = reply.bytes;
                                respond(answer);
                                log(QByteArrayLiteral("POST"), path, answer.status);
                            });
        // The callback logs this request once its status is known.
        return;
    }
    log(request.method, url.path(), status);
}

void GatewayServer::log(const QByteArray& method, const QString& path, int status) const
{
    if (m_verbose)
        qInfo().noquote() << "gateway:" << method << escapedForLog(path) << "->" << status;
}
