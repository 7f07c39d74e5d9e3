/*
 * Runs the demo server as a child process, measures it, and makes remoting calls to it over HTTP.
 * start() must succeed before any call, because it reads the scheme and port from the server's own
 * output, and gatewayUrl() builds each call's address from them. A client's calls wait for their
 * answer one by one, while callAllAtOnce() has a whole list under way together. Process failures
 * show as a false return, call failures as fields of the outcome.
 */
#include "ServerProcess.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QTimer>
#include <QUuid>

#include <csignal>
#include <memory>
#include <unistd.h>

namespace {
// Used separately for launching the process and for waiting for its port, so start() can take
// about twice this long before it gives up.
constexpr int startTimeoutMs = 20000;
constexpr int callTimeoutMs = 20000;
}  // namespace

ServerProcess::ServerProcess() = default;

// Waits after the kill so that the child has ended before the QProcess member is destroyed.
ServerProcess::~ServerProcess()
{
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Returns true only once the server has reported a port, so a caller can send calls right away. On
// a failed launch or a missing report, m_error holds the reason.
bool ServerProcess::start(const QStringList& extraArguments)
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ORVANTA_TEST_PBKDF2_ITERATIONS"), QStringLiteral("1000"));
    environment.insert(QStringLiteral("ORVANTA_STAFF_PASSWORD"), TestAccounts::staffPassword);
    // Inserted last, so a variable set for this server wins over both the inherited one and the
    // values above.
    for (const QString& name : m_environment.keys())
        environment.insert(name, m_environment.value(name));
    m_process.setProcessEnvironment(environment);
    m_process.setProgram(QStringLiteral(ORVANTA_DEMO_SERVER_PATH));
    // Port 0 leaves the choice of a free port to the system, so servers running side by side do
    // not collide; the real number is read from the output below.
    QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), databasePath()};
    // The tests book far more first-visit patients than a doctor does; the cap's own test sets it.
    if (!extraArguments.contains(QStringLiteral("--max-new-patients-per-hour")))
        arguments << QStringLiteral("--max-new-patients-per-hour") << QStringLiteral("1000000");
    m_process.setArguments(arguments + extraArguments);
    m_process.start();
    if (!m_process.waitForStarted(startTimeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    // Anchored at both ends, so the line must hold nothing else; a line with https and port 40123
    // gives the scheme "https" and the port 40123.
    static const QRegularExpression listening(QStringLiteral("^listening on (https?)://127\\.0\\.0\\.1:(\\d+)$"));
    QElapsedTimer timer;
    timer.start();
    QByteArray output;
    while (timer.elapsed() < startTimeoutMs) {
        // Lines already buffered are taken first, since waitForReadyRead() reports only new data.
        // The short wait lets the loop notice within about 200 ms that the server has exited,
        // instead of sitting out the full time.
        if (!m_process.canReadLine() && !m_process.waitForReadyRead(200)) {
            if (m_process.state() != QProcess::Running)
                break;
            continue;
        }
        while (m_process.canReadLine()) {
            const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
            const auto match = listening.match(line);
            if (match.hasMatch()) {
                m_scheme = match.captured(1);
                m_port = quint16(match.captured(2).toUInt());
                return m_port != 0;
            }
            // Lines other than the port report are kept for the error message.
            output += line.toUtf8() + '\n';
        }
    }
    // Reading standard error here empties it, so a later standardError() returns only what came
    // after.
    m_error = QStringLiteral("the server did not report its port; stdout: %1; stderr: %2")
                  .arg(QString::fromUtf8(output), QString::fromUtf8(m_process.readAllStandardError()));
    return false;
}

// Ends the server with SIGKILL, which it cannot catch, so it gets no chance to finish or clean up;
// stop() is the orderly way. Does nothing when the server is not running.
void ServerProcess::killHard()
{
    if (!isRunning())
        return;
    ::kill(pid_t(m_process.processId()), SIGKILL);
    // Without this wait the process could still count as running when the caller goes on, for
    // example to start it again.
    m_process.waitForFinished(startTimeoutMs);
}

// Asks the server to end with SIGTERM and returns true only if it then exits by itself with code
// 0. A server that was not running, died of the signal or had to be killed gives false.
bool ServerProcess::stop()
{
    if (!isRunning())
        return false;
    ::kill(pid_t(m_process.processId()), SIGTERM);
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
        return false;
    }
    return m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

// Each read empties the buffer, so a second call returns only what was written since the first.
QByteArray ServerProcess::standardError()
{
    return m_process.readAllStandardError();
}

// The prefix goes before the fixed path: "/x" gives "/x/orvanta/gateway.php". The client id is the
// whole query string, without a key, and an empty one leaves the query out.
QUrl ServerProcess::gatewayUrl(const QString& clientId, const QString& prefix) const
{
    QUrl url;
    url.setScheme(m_scheme);
    url.setHost(QStringLiteral("127.0.0.1"));
    url.setPort(m_port);
    url.setPath(prefix + QStringLiteral("/orvanta/gateway.php"));
    if (!clientId.isEmpty())
        url.setQuery(clientId);
    return url;
}

// Resident memory from Linux's /proc, in kB: a line "VmRSS: 5120 kB" gives 5120. The result is -1
// when the file cannot be opened or has no such line, as when the process is gone.
qint64 ServerProcess::residentKb() const
{
    QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // Multiline mode lets ^ match at the start of any line; VmRSS is not the first line of the
    // file.
    static const QRegularExpression rss(QStringLiteral("^VmRSS:\\s+(\\d+)\\s+kB"), QRegularExpression::MultilineOption);
    const auto match = rss.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// User plus system time used since the process started, so the cost of a piece of work is the
// difference of two readings. Returns -1 if the figures cannot be read.
double ServerProcess::cpuSeconds() const
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // Fields after the parenthesised command name; utime and stime are the 12th and 13th of them.
    const QByteArray line = stat.readAll();
    // The command name may itself hold spaces or parentheses, so the split starts after the last
    // ")" and the space behind it.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    // The counts are in clock ticks: 250 and 50 at 100 ticks a second give 3.0 seconds.
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

GatewayClient::GatewayClient(const ServerProcess& server, const QString& clientId)
    : m_server(server), m_clientId(clientId)
{
}

QString GatewayClient::newClientId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

CallOutcome GatewayClient::call(const QString& service, const QString& operation, std::vector<amf::Value> arguments)
{
    amf::RemotingCall remoting;
    remoting.destination = service;
    remoting.operation = operation;
    remoting.arguments = std::move(arguments);
    remoting.responseIndex = m_nextIndex++;
    const amf::EncodedCall encoded = amf::encodeRemotingCall(remoting);
    return postPacket(encoded.bytes, encoded.responseIndex, encoded.messageId);
}

CallOutcome GatewayClient::signIn(const QString& login, const QString& password)
{
    return call(QStringLiteral("OrvantaMobileServiceModule"), QStringLiteral("check"), {login, password});
}

// Takes raw bytes, so a test can also post a packet that call() would not build. The outcome is
// decoded only if an HTTP answer came and its body matched the decoder's expectations; otherwise
// decodeError tells why.
CallOutcome GatewayClient::postPacket(const QByteArray& packet, int index, const QString& messageId)
{
    CallOutcome outcome;
    outcome.http = send(QByteArrayLiteral("POST"), m_server.gatewayUrl(m_clientId), packet);
    if (outcome.http.status == 0) {
        outcome.decodeError = outcome.http.networkError;
        return outcome;
    }
    amf::Result<amf::RemotingReply> reply = amf::decodeRemotingReply(outcome.http.body, index, messageId);
    if (!reply) {
        outcome.decodeError = reply.error();
        return outcome;
    }
    outcome.decoded = true;
    outcome.reply = std::move(reply).value();
    return outcome;
}

// Blocks the caller in a local event loop until the reply finishes or the timer fires, so other
// events of this thread are still handled meanwhile.
HttpOutcome GatewayClient::send(const QByteArray& verb, const QUrl& url, const QByteArray& body,
                                const QByteArray& contentType)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!m_caCertificates.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(m_caCertificates);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = m_manager.sendCustomRequest(request, verb, body);
    QEventLoop loop;
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timeout, &QTimer::timeout, &loop, &QEventLoop::quit);
    timeout.start(callTimeoutMs);
    loop.exec();
    HttpOutcome outcome;
    if (!reply->isFinished()) {
        reply->abort();
        outcome.networkError = QStringLiteral("timed out");
    } else {
        // Without an HTTP answer the attribute is empty and converts to 0, the value postPacket()
        // checks for.
        outcome.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        outcome.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        outcome.body = reply->readAll();
        if (reply->error() != QNetworkReply::NoError)
            outcome.networkError = reply->errorString();
    }
    reply->deleteLater();
    return outcome;
}

QList<CallOutcome> GatewayClient::callConcurrently(const QString& service, const QString& operation,
                                                   const std::vector<amf::Value>& arguments, int count)
{
    // The calls are numbered from 1 within the burst and go over managers made there; this
    // client's own counter and manager are not used.
    return callAllAtOnce(QList<PlannedCall>(count, {m_server.gatewayUrl(m_clientId), service, operation, arguments}));
}

// Posts every call before handling any answer, then runs the loop until the last answer or the
// time limit. Outcomes are in the order of the calls, while onAnswer sees them in the order of
// arrival. An empty list returns at once.
QList<CallOutcome> callAllAtOnce(const QList<PlannedCall>& calls,
                                 const std::function<void(int, const CallOutcome&)>& onAnswer)
{
    constexpr int callsPerManager = 6;
    QList<CallOutcome> outcomes(calls.size());
    QList<amf::EncodedCall> encoded;
    std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
    QEventLoop loop;
    qsizetype pending = calls.size();
    for (int i = 0; i < calls.size(); ++i) {
        // A new manager for every six calls: 0 to 5 share the first, 6 to 11 the second, so calls
        // do not queue for a manager's limited connections to one host.
        if (i % callsPerManager == 0)
            managers.push_back(std::make_unique<QNetworkAccessManager>());
        amf::RemotingCall remoting;
        remoting.destination = calls[i].service;
        remoting.operation = calls[i].operation;
        remoting.arguments = calls[i].arguments;
        remoting.responseIndex = i + 1;
        encoded << amf::encodeRemotingCall(remoting);
        QNetworkRequest request(calls[i].url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
        QNetworkReply* reply = managers.back()->post(request, encoded.last().bytes);
        // Handlers run only inside loop.exec(), when the list of encoded calls is complete, so
        // encoded[i] is there to match the answer. The loop as context also drops the connection
        // before the managers are destroyed.
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, i] {
            CallOutcome& outcome = outcomes[i];
            outcome.http.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            outcome.http.body = reply->readAll();
            if (reply->error() != QNetworkReply::NoError)
                outcome.http.networkError = reply->errorString();
            auto decoded = amf::decodeRemotingReply(outcome.http.body, encoded[i].responseIndex, encoded[i].messageId);
            if (decoded) {
                outcome.decoded = true;
                outcome.reply = std::move(decoded).value();
            } else {
                outcome.decodeError = decoded.error();
            }
            reply->deleteLater();
            if (onAnswer)
                onAnswer(i, outcome);
            if (--pending == 0)
                loop.quit();
        });
    }
    if (pending > 0) {
        // One limit for the whole burst; a call not answered in time keeps its empty outcome and
        // is not passed to onAnswer.
        QTimer::singleShot(callTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return outcomes;
}
