// orvanta-call: one remote call through the app's own channel, the answer printed as JSON.
//
//   orvanta-call [--address ADDRESS] [--client-id ID] [--timeout SECONDS] SERVICE OPERATION [ARG ...]
//
// Exit status: 0 with the result on stdout, 2 with {"fault": ...} on stdout, 64 on bad usage.

#include "services/ipClass.h"
#include "services/remoting/AsyncToken.h"
#include "services/remoting/JsonText.h"
#include "services/remoting/RemoteService.h"
#include "services/remoting/RemotingChannel.h"
#include "services/remoting/ServiceCatalog.h"
#include "valueObjects/Records.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUuid>

#include <cmath>
#include <cstdio>

using namespace orvanta;

namespace {

constexpr int ExitFault = 2;
constexpr int ExitUsage = 64;

const char usageText[] =
    "usage: orvanta-call [--address ADDRESS] [--client-id ID] [--timeout SECONDS] SERVICE OPERATION [ARG ...]\n"
    "  ADDRESS    server address as the app stores it: host[:port][/prefix] (default: %s)\n"
    "  ID         client identifier in the gateway URL (default: a new one)\n"
    "  SECONDS    give up after this long without any answer byte (default: %d)\n"
    "  ARG        one JSON value per argument; {\"$alias\": ALIAS, field: value, ...} is a record\n";

int usage(const QString& problem)
{
    if (!problem.isEmpty())
        std::fprintf(stderr, "orvanta-call: %s\n", qPrintable(problem));
    std::fprintf(stderr, usageText, qPrintable(ipClass::DEFAULT_IP), RemotingChannel::callTimeout() / 1000);
    return ExitUsage;
}

void printLine(const QByteArray& text)
{
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QString address = ipClass::DEFAULT_IP;
    QString clientId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    int timeoutMs = RemotingChannel::callTimeout();

    // Options come first; from SERVICE on everything is positional (an ARG may well be "-5").
    qsizetype i = 0;
    for (; i < args.size() && args[i].startsWith(u'-'); ++i) {
        const QString arg = args[i];
        if (arg == u"--") {
            ++i;
            break;
        }
        if (arg == u"-h" || arg == u"--help") {
            std::printf(usageText, qPrintable(ipClass::DEFAULT_IP), RemotingChannel::callTimeout() / 1000);
            return 0;
        }
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        if (name != u"--address" && name != u"--client-id" && name != u"--timeout")
            return usage(QStringLiteral("unknown option %1").arg(arg));
        QString value;
        if (eq >= 0) {
            value = arg.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            return usage(QStringLiteral("%1 needs a value").arg(name));
        }
        if (name == u"--address") {
            if (value.isEmpty() || value.contains(QStringLiteral("://")))
                return usage(QStringLiteral("the address is host[:port][/prefix], without a scheme"));
            address = value;
        } else if (name == u"--client-id") {
            if (value.isEmpty())
                return usage(QStringLiteral("the client id is empty"));
            clientId = value;
        } else {
            bool ok = false;
            const double seconds = value.toDouble(&ok);
            if (!ok || !std::isfinite(seconds) || seconds <= 0 || seconds > 86400)
                return usage(QStringLiteral("--timeout takes a number of seconds"));
            timeoutMs = std::max(1, int(std::lround(seconds * 1000)));
        }
    }
    if (args.size() - i < 2)
        return usage(QStringLiteral("SERVICE and OPERATION are needed"));
    const QString service = args[i++];
    const QString operation = args[i++];
    if (service.isEmpty() || operation.isEmpty())
        return usage(QStringLiteral("SERVICE and OPERATION must not be empty"));

    // Every record kind is known, so typed answers of any of our aliases print as records.
    for (const RecordKind* kind : allRecordKinds())
        kind->registerAlias();

    QVariantList callArgs;
    for (; i < args.size(); ++i) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + args[i].toUtf8() + "]", &error);
        if (doc.isNull() || doc.array().size() != 1)
            return usage(QStringLiteral("argument %1 is not one JSON value: %2")
                             .arg(callArgs.size() + 1)
                             .arg(doc.isNull() ? error.errorString() : QStringLiteral("several values")));
        QVariant value;
        QString why;
        if (!argumentFromJson(doc.array().first(), &value, &why))
            return usage(QStringLiteral("argument %1: %2").arg(callArgs.size() + 1).arg(why));
        callArgs.append(value);
    }

    RemotingChannel::setCallTimeout(timeoutMs);
    RemoteService proxy(service, ipClass::gatewayUrl(address, clientId));
    AsyncToken* token = proxy.invoke(operation, callArgs);
    QObject::connect(token, &AsyncToken::result, &app, [](const QVariant& value) {
        printLine(toJsonText(value));
        QCoreApplication::exit(0);
    });
    QObject::connect(token, &AsyncToken::fault, &app, [](const Fault& fault) {
        printLine(faultToJsonText(fault));
        QCoreApplication::exit(ExitFault);
    });
    return app.exec();
}
