/*
 * Stands between the app and the demo server, passing requests on and spoiling chosen answers.
 * onRequest() records each request, then tries the fail needles, the forget needles and the
 * operation's rule, any of which may settle it on the spot. What remains becomes a Pending, which
 * forward() posts to the server and deliver() answers and deletes. A held Pending waits in
 * m_pending until release() lets it go.
 */
#include "GatewayRelay.h"

#include "services/amf/AmfRemoting.h"
#include "services/ipClass.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace testsupport {

GatewayRelay::GatewayRelay(QObject* parent)
    : QObject(parent), m_server([this](const HttpRequest& r, QTcpSocket* s) { onRequest(r, s); })
{
    // Keeps the relay's own requests off any proxy set for the application, so they go straight to
    // the server.
    m_upstream.setProxy(QNetworkProxy::NoProxy);
    m_server.setClosedHandler([this](QTcpSocket* socket) {
        // Taking the entry out counts a connection once, under the operation of its latest
        // request; a socket that sent none is not counted.
        if (m_operationOf.contains(socket))
            m_closed[m_operationOf.take(socket)] += 1;
    });
}

GatewayRelay::~GatewayRelay()
{
    // Answers still on their way from the server report to nobody.
    for (QNetworkReply* reply : m_upstream.findChildren<QNetworkReply*>())
        reply->disconnect(this);
    // The finished handlers hold plain pointers to these objects, which is why the replies are
    // disconnected first.
    qDeleteAll(m_pending);
}

bool GatewayRelay::listen(quint16 upstreamPort)
{
    m_upstreamPort = upstreamPort;
    return m_server.port() != 0;
}

bool GatewayRelay::listenAtDemoAddress(quint16 upstreamPort)
{
    m_upstreamPort = upstreamPort;
    // The scheme is put in front so that QUrl can split host and port; without a port in the
    // address, 80 is used.
    const QUrl demo(QStringLiteral("http://") + orvanta::ipClass::DEMO_IP);
    return m_server.listen(QHostAddress(demo.host()), quint16(demo.port(80)));
}

void GatewayRelay::spoil(const QString& operation, Spoil how, const amf::Value& value, int delayMs)
{
    // An operation has one rule at a time: a later call replaces the earlier one, and Spoil::None
    // restores plain passing on.
    m_rules.insert(operation, Rule{how, value, delayMs});
}

// Affects later requests only. A Pending keeps its own copy of the rule and its held and lose
// marks, so held answers still need release(); the recorded requests and counts stay too.
void GatewayRelay::clearRules()
{
    m_fail.clear();
    m_hold.clear();
    m_lose.clear();
    m_forget.clear();
    m_rules.clear();
}

int GatewayRelay::heldCount() const
{
    int n = 0;
    for (const Pending* p : m_pending)
        n += p->held ? 1 : 0;
    return n;
}

int GatewayRelay::count(const QByteArray& needle) const
{
    int n = 0;
    for (const QByteArray& body : m_requests)
        n += body.contains(needle) ? 1 : 0;
    return n;
}

int GatewayRelay::release(const QByteArray& needle)
{
    int n = 0;
    // Loops over a copy because deliver() takes entries out of m_pending.
    const auto pending = m_pending;
    for (Pending* p : pending) {
        if (!p->held || (!needle.isEmpty() && !p->body.contains(needle)))
            continue;
        p->held = false;
        ++n;
        // When the server has not answered yet, clearing the held mark is enough: the finished
        // handler delivers the answer as it comes. Such a request is counted in the result as
        // well.
        if (p->done)
            deliver(p);
    }
    return n;
}

void GatewayRelay::onRequest(const HttpRequest& http, QTcpSocket* socket)
{
    const QByteArray& body = http.body;
    // A proxy request names the whole URL; only its path matters to the demo server.
    QByteArray target = http.target;
    if (target.startsWith("http://")) {
        const QUrl url(QString::fromLatin1(target));
        target = url.path(QUrl::FullyEncoded).toLatin1();
        if (url.hasQuery())
            target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    }

    m_requests.append(body);
    emit requestSeen(body);
    const amf::Result<amf::IncomingRequest> request = amf::decodeIncomingRequest(body);
    // Only the first call picks the spoil rule and the counts; needles search the whole body. A
    // request that cannot be decoded gets a default call and still passes through the steps below.
    const amf::IncomingCall call =
        request.ok() && !request->calls.empty() ? request->calls.front() : amf::IncomingCall();
    m_seen[call.operation] += 1;
    m_operationOf.insert(socket, call.operation);
    if (onCall)
        onCall(call.operation);

    for (const QByteArray& needle : std::as_const(m_fail)) {
        if (body.contains(needle))
            return StandInServer::send(socket, StandInServer::response(503, "relay: failed on purpose", "text/plain"));
    }
    for (qsizetype i = 0; i < m_forget.size(); ++i) {
        if (!body.contains(m_forget[i]))
            continue;
        // Each entry serves one request, so adding the same needle twice refuses the first two
        // that match.
        m_forget.removeAt(i);
        // The demo server's own refusal of a client it has no sign-in for.
        std::vector<amf::Body> bodies;
        if (request.ok()) {
            amf::ServerFault fault;
            fault.faultCode = QStringLiteral("Client.Authentication");
            fault.faultString = QStringLiteral("Not signed in.");
            // Every call of the request gets its own fault. The HTTP status stays 200, as the
            // refusal travels inside the AMF answer.
            for (const amf::IncomingCall& each : request->calls)
                bodies.push_back(amf::errorBody(each, fault));
        }
        return StandInServer::send(socket, StandInServer::response(200, amf::encodeReply(bodies)));
    }
    // An operation without a rule yields Spoil::None. CutConnection, CutPacket and Late need the
    // server's answer, so they pass through here and take effect in deliver().
    const Rule rule = m_rules.value(call.operation);
    switch (rule.how) {
    case Spoil::Status500Empty: return StandInServer::send(socket, StandInServer::response(500, {}, {}));
    case Spoil::Value: {
        amf::ReplyInfo info;
        const qsizetype q = target.indexOf('?');
        // The query carries the client's id, which the made-up answer repeats; without a query a
        // new id is made.
        info.dsId = q >= 0 ? QString::fromLatin1(target.mid(q + 1)) : amf::newMessageId();
        return StandInServer::send(socket,
                         StandInServer::response(200, amf::encodeReply({amf::acknowledgeBody(call, rule.value, info)})));
    }
    // No Pending is made, so neither heldCount() nor release() knows of this request.
    case Spoil::Silence: return;
    default: break;
    }

    auto* pending = new Pending{socket, body, rule};
    m_pending.append(pending);
    for (const QByteArray& needle : std::as_const(m_hold))
        pending->held = pending->held || body.contains(needle);
    for (const QByteArray& needle : std::as_const(m_lose))
        pending->lose = pending->lose || body.contains(needle);
    forward(target, http.headers.value("content-type"), pending);
}

void GatewayRelay::forward(const QByteArray& target, const QByteArray& contentType, Pending* pending)
{
    QNetworkRequest request(
        QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_upstreamPort) + QString::fromLatin1(target)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply* reply = m_upstream.post(request, pending->body);
    // Also runs when the request fails. Without an HTTP answer the status attribute is empty and
    // becomes 0, which deliver() turns into a dropped connection; an HTTP error with a status is
    // passed on like any answer.
    connect(reply, &QNetworkReply::finished, this, [this, reply, pending] {
        reply->deleteLater();
        pending->status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        pending->contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        pending->answer = reply->readAll();
        pending->done = true;
        if (!pending->held)
            deliver(pending);
    });
}

void GatewayRelay::deliver(Pending* pending)
{
    // Everything needed is copied out first, because the Pending is deleted before anything is
    // sent, even when the client has already gone and the pointer is null.
    const QPointer<QTcpSocket> client = pending->socket;
    const int status = pending->status;
    const QByteArray contentType = pending->contentType;
    const QByteArray answer = pending->answer;
    const QByteArray whole = StandInServer::response(status, answer, contentType);
    const Rule rule = pending->rule;
    // The server went away without answering: so does the relay.
    const bool lose = pending->lose || status == 0;
    m_pending.removeOne(pending);
    delete pending;
    if (!client)
        return;
    if (lose)
        return client->abort();
    switch (rule.how) {
    // Of a 101-byte body the last 51 bytes are dropped, while the headers still describe all 101.
    case Spoil::CutConnection: return StandInServer::send(client, whole.chopped(answer.size() - answer.size() / 2));
    case Spoil::CutPacket:
        // Here the response is built around the 50 bytes left, so the HTTP is complete and only
        // the packet inside is broken.
        return StandInServer::send(client, StandInServer::response(status, answer.left(answer.size() / 2), contentType));
    case Spoil::Late:
        // With the socket as context, the timer does nothing if the socket is destroyed before the
        // delay ends.
        QTimer::singleShot(rule.delayMs, client, [client, whole] { StandInServer::send(client, whole); });
        return;
    default: StandInServer::send(client, whole);
    }
}

}  // namespace testsupport
