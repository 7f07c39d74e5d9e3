/*
 * Carries one request over a TCP or TLS connection and gathers the answer, driven by socket
 * signals. start() takes an idle connection and writes at once, or opens a new one whose
 * connected() or encrypted() signal leads to writeRequest(). Received bytes pass from onReadable()
 * through feed() to the answer reader, while a lost connection goes to onLost(), which chooses
 * between a new connection, success and an error. An announced end comes through succeed() or
 * fail(), which set the phase to Done and let go of the socket first.
 */
#include "HttpExchange.h"

#include "HttpClient.h"
#include "TlsTrust.h"

#include <QSslError>
#include <QSslSocket>
#include <QTcpSocket>

namespace orvanta {

HttpExchange::HttpExchange(HttpClient* client, const QUrl& url, QByteArray request, qint64 maxBody, int silenceMs)
    : QObject(client), m_client(client), m_url(url), m_request(std::move(request)),
      m_reader({.maxBodyBytes = maxBody, .maxHeadBytes = HttpClient::maxHeadBytes})
{
    m_secure = url.scheme().compare(u"https", Qt::CaseInsensitive) == 0;
    m_poolKey = HttpClient::poolKey(url);
    m_silence.setSingleShot(true);
    m_silence.setInterval(silenceMs);
    connect(&m_silence, &QTimer::timeout, this,
            [this] { fail(Error::Silence, QStringLiteral("nothing received for %1 ms").arg(m_silence.interval())); });
}

HttpExchange::~HttpExchange()
{
    // Deleting a running exchange closes its connection without emitting finished().
    dropSocket();
}

QByteArrayView HttpExchange::requestHead() const
{
    const qsizetype end = m_request.indexOf("\r\n\r\n");
    // Keeps the line end of the last header and leaves out the blank line: in "A: b\r\n\r\nxy" the
    // match is at 4, so the view is the first 6 bytes. It points into m_request and lives no
    // longer than the exchange.
    return QByteArrayView(m_request).first(end < 0 ? m_request.size() : end + 2);
}

void HttpExchange::abort()
{
    if (m_phase != Phase::Done)
        fail(Error::Aborted, QStringLiteral("the call was abandoned"));
}

void HttpExchange::activity()
{
    // Starting a running timer begins its interval again. An interval of 0 leaves the exchange
    // without a silence limit.
    if (m_silence.interval() > 0 && m_phase != Phase::Done)
        m_silence.start();
}

void HttpExchange::start()
{
    if (m_phase == Phase::Done)
        return;
    // Whatever ends the exchange in here is announced from the event loop: the caller connects to
    // finished() only once post() has returned.
    m_starting = true;
    m_clock.start();
    activity();
    if (QTcpSocket* idle = m_client->takeIdle(m_poolKey)) {
        // A reused connection emits neither connected() nor encrypted() again, so the state they
        // would set is set here and the request is written directly. The secured step, TLS
        // protocol and peer chain stay unset for such a call.
        m_reused = true;
        m_steps.connected = 0;
        attach(idle);
        m_tcpUp = true;
        writeRequest();
    } else {
        connectFresh();
    }
    m_starting = false;
}

void HttpExchange::connectFresh()
{
    const QString host = m_url.host(QUrl::FullyEncoded);
    const quint16 port = quint16(m_url.port(m_secure ? 443 : 80));
    m_tcpUp = false;
    if (m_secure) {
        // Takes the default configuration, which holds the clinic's CA when there is one.
        awaitCaTrust();
        auto* socket = new QSslSocket;
        socket->setPeerVerifyName(host);
        attach(socket);
        socket->connectToHostEncrypted(host, port, host);
    } else {
        auto* socket = new QTcpSocket;
        // Attached before connecting, so that an error raised during the connect call already
        // reaches onLost().
        attach(socket);
        socket->connectToHost(host, port);
    }
}

void HttpExchange::attach(QTcpSocket* socket)
{
    m_socket = socket;
    socket->setParent(this);
    // The system's buffer and this one are all the answer that is read ahead of the parser.
    socket->setReadBufferSize(HttpClient::readBufferSize);
    connect(socket, &QTcpSocket::readyRead, this, &HttpExchange::onReadable);
    connect(socket, &QTcpSocket::disconnected, this, &HttpExchange::onLost);
    connect(socket, &QTcpSocket::errorOccurred, this, &HttpExchange::onLost);
    if (auto* tls = qobject_cast<QSslSocket*>(socket)) {
        connect(tls, &QSslSocket::connected, this, [this] {
            m_tcpUp = true;
            m_steps.connected = m_clock.elapsed();
            activity();
        });
        connect(tls, &QSslSocket::encrypted, this, [this, tls] {
            m_steps.secured = m_clock.elapsed();
            m_tlsProtocol = tls->sessionProtocol();
            m_peerChain = tls->peerCertificateChain();
            activity();
            writeRequest();
        });
        // Not ignored: the handshake then fails, and the reasons name the problem in the fault.
        connect(tls, &QSslSocket::sslErrors, this, [this, tls](const QList<QSslError>& errors) {
            // Taken here as well because encrypted() never comes when the handshake is refused.
            m_peerChain = tls->peerCertificateChain();
            for (const QSslError& e : errors)
                m_certificateProblems.append(e.errorString());
        });
        connect(tls, &QSslSocket::encryptedBytesWritten, this, [this](qint64 n) {
            activity();
            // Handshake bytes are counted by this signal too; only those after the request was
            // queued may count, or onLost() would take an unsent call for a sent one.
            if (m_requestQueued)
                m_requestOnWire += n;
        });
    } else {
        connect(socket, &QTcpSocket::connected, this, [this] {
            m_tcpUp = true;
            m_steps.connected = m_clock.elapsed();
            activity();
            writeRequest();
        });
        connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 n) {
            activity();
            m_requestOnWire += n;
        });
    }
}

void HttpExchange::writeRequest()
{
    m_requestQueued = true;
    m_requestOnWire = 0;
    m_phase = Phase::Answer;
    m_socket->write(m_request);
    // On the wire now, not when the event loop comes round: the caller (a screen being built) may
    // hold the thread a while before it returns there.
    m_socket->flush();
}

void HttpExchange::onReadable()
{
    // feed() can end the exchange and clear m_socket, so both are checked again before each read.
    while (m_socket && m_phase != Phase::Done && m_socket->bytesAvailable() > 0) {
        const QByteArray bytes = m_socket->read(HttpClient::readBufferSize);
        if (bytes.isEmpty())
            break;
        if (m_steps.firstByte < 0)
            m_steps.firstByte = m_clock.elapsed();
        activity();
        feed(bytes);
    }
}

void HttpExchange::onLost()
{
    if (m_phase == Phase::Done || !m_socket)
        return;
    onReadable();  // what came before the close is part of the answer
    if (m_phase == Phase::Done)
        return;
    if (m_reused && m_requestOnWire == 0) {
        // The idle connection had gone before any byte of the call left: the call goes on a new one.
        dropSocket();
        // Clearing this allows one such retry at most. With m_requestQueued cleared too, the new
        // handshake's bytes are not counted as the request's, and its failure is reported as
        // Handshake.
        m_reused = false;
        m_requestQueued = false;
        m_phase = Phase::Connecting;
        connectFresh();
        return;
    }
    const QString why = m_socket->error() == QAbstractSocket::UnknownSocketError
        ? QStringLiteral("the server closed the connection")
        : m_socket->errorString();
    // The order of the tests matters, as each relies on the earlier ones: a refused port also has
    // nothing queued or sent, yet must be Unreachable. Handshake arises for https only, since a
    // plain socket queues the request as soon as it connects. In UntilClose the close itself marks
    // the end of the body, hence success.
    if (!m_tcpUp)
        fail(Error::Unreachable, why);
    else if (!m_requestQueued)
        fail(Error::Handshake, why);
    else if (m_requestOnWire == 0)
        fail(Error::Unreachable, QStringLiteral("the connection closed before the call was sent"));
    else if (m_reader.phase() == wire::AnswerReader::Phase::Head)
        fail(Error::ClosedEarly, why);
    else if (m_reader.phase() == wire::AnswerReader::Phase::UntilClose) {
        m_reader.closed();
        succeed();
    } else
        fail(Error::CutOff, QStringLiteral("the connection closed inside the answer: %1").arg(why));
}

void HttpExchange::feed(QByteArrayView data)
{
    const qsizetype used = m_reader.feed(data);
    switch (m_reader.phase()) {
    case wire::AnswerReader::Phase::Failed:
        fail(m_reader.failure() == wire::AnswerReader::Failure::TooLarge ? Error::TooLarge : Error::Malformed,
             m_reader.failureText());
        break;
    case wire::AnswerReader::Phase::Complete:
        // Bytes after the answer's end: the connection is out of step and is not used again.
        m_keepAlive = m_reader.keepAlive() && used == data.size();
        succeed();
        break;
    default: break;
    }
}

void HttpExchange::succeed()
{
    m_phase = Phase::Done;
    m_silence.stop();
    // Unread bytes would be taken for the start of the next call's answer, so a connection holding
    // some is not kept. Once handed over, m_socket is null and dropSocket() does nothing.
    if (m_socket && m_keepAlive && m_socket->state() == QAbstractSocket::ConnectedState
        && m_socket->bytesAvailable() == 0) {
        QTcpSocket* socket = m_socket;
        QObject::disconnect(socket, nullptr, this, nullptr);
        m_socket = nullptr;
        m_client->keepIdle(m_poolKey, socket);
    }
    dropSocket();
    announceEnd();
}

void HttpExchange::fail(Error error, const QString& why)
{
    m_phase = Phase::Done;
    m_error = error;
    m_errorString = why;
    // Stopped so that the timeout cannot end the exchange a second time.
    m_silence.stop();
    dropSocket();
    announceEnd();
}

void HttpExchange::announceEnd()
{
    if (m_starting) {
        QMetaObject::invokeMethod(this, &HttpExchange::announceEnd, Qt::QueuedConnection);
        // Cleared so that the queued call gets past this test and emits.
        m_starting = false;
        return;
    }
    emit m_client->exchangeFinished();
    // Can be emitted from inside the loop of onReadable(), which reads members afterwards, so a
    // handler must use deleteLater() and not delete the exchange directly.
    emit finished();
}

void HttpExchange::dropSocket()
{
    if (!m_socket)
        return;
    // Disconnected first, so that closing the socket does not call back into onLost().
    QObject::disconnect(m_socket, nullptr, this, nullptr);
    HttpClient::discard(m_socket);
    m_socket = nullptr;
}

}  // namespace orvanta
