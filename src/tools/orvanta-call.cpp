// orvanta-call: one remote call through the app's own channel, the answer printed as JSON.
// Everything an administrator needs to know is in its --help.

#include "services/ServerAddress.h"
#include "services/ipClass.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "services/remoting/AsyncToken.h"
#include "services/remoting/JsonText.h"
#include "services/remoting/RemoteService.h"
#include "services/remoting/RemotingChannel.h"
#include "services/remoting/ServiceCatalog.h"
#include "services/remoting/TlsTrust.h"
#include "valueObjects/Records.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <cstdio>

using namespace orvanta;

namespace {

constexpr int ExitFault = 2;
constexpr int ExitUsage = 64;

QString resultText(const ResultType& type)
{
    switch (type.shape) {
    case ResultType::Shape::Record: return QStringLiteral("record ") + type.kind->alias();
    case ResultType::Shape::List: return QStringLiteral("list of ") + type.kind->alias();
    case ResultType::Shape::Boolean: return QStringLiteral("true or false");
    case ResultType::Shape::Text: return QStringLiteral("text");
    case ResultType::Shape::Untyped: break;
    }
    return QStringLiteral("any value");
}

QString usageLine()
{
    return QStringLiteral("usage: orvanta-call [OPTION ...] SERVICE OPERATION [ARG ...]\n"
                          "       orvanta-call --help | --version\n");
}

// The operations come from the services' own tables, so the help cannot miss one.
QString helpText()
{
    const QString exampleId = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    QString text = usageLine();
    text += QStringLiteral(
                "\n"
                "Makes one call to a clinic server's gateway through the app's own channel and prints the\n"
                "answer as JSON on one line.\n"
                "\n"
                "Options:\n"
                "  --address ADDRESS  the server address as the app's settings take it: host[:port][/prefix],\n"
                "                     http:// before it or not, or https://host[:port][/prefix] for an\n"
                "                     encrypted connection whose certificate is checked; an IPv6 host goes in\n"
                "                     brackets: [2001:db8::1]:8531 (default: %1)\n"
                "  --client-id ID     client identifier in the gateway URL (default: a new one each run)\n"
                "  --ca FILE          trust the CA certificates in FILE (PEM) as well, for a clinic's private\n"
                "                     CA; the system's trusted CAs stay trusted\n"
                "  --timeout SECONDS  give up after this long without any answer byte (default: %2)\n"
                "  --pretty           indented JSON over several lines\n"
                "  --help, --version\n"
                "\n"
                "Client identifier: a UUID, 36 characters: 32 hexadecimal digits in groups of 8, 4, 4, 4 and\n"
                "12 joined by \"-\", such as %3. The app makes one per installation.\n"
                "\n"
                "Signing in: the doctor service answers only a client identifier that has signed in. Call\n"
                "OrvantaMobileServiceModule check first with the doctor's login and password and a --client-id,\n"
                "then make the doctor service calls with the same --client-id. A call without that ends as\n"
                "the fault Client.Authentication. The err_msg of check's answer is \"x101\" when the login or\n"
                "the password is not valid and \"x102\" when access is denied (exit status 0 in both cases);\n"
                "any other value means signed in, and user_id is then the doctor's identifier.\n"
                "\n"
                "Arguments: each ARG is one JSON value, so a text goes in double quotes (and in single\n"
                "quotes for the shell: '\"ivanenko\"'); numbers, true, false, null, [lists] and records\n"
                "{\"$alias\": ALIAS, \"field\": value, ...} go as written.\n"
                "\n"
                "Services and operations, with their arguments in order and their answers:\n")
                .arg(ipClass::DEFAULT_IP)
                .arg(RemotingChannel::callTimeout() / 1000)
                .arg(exampleId);
    for (const QString& service :
         {OrvantaMobileServiceModule::serviceName(), OrvantaMobileDoctorService::serviceName()}) {
        text += QStringLiteral("  ") + service + u'\n';
        for (const OperationInfo& op : *serviceOperations(service)) {
            text += QStringLiteral("    %1 %2\n        -> %3\n")
                        .arg(op.name, op.arguments.isEmpty() ? QStringLiteral("(no arguments)") : op.arguments,
                             resultText(op.result));
        }
    }
    text += QStringLiteral(
                "\n"
                "Exit status:\n"
                "  0   the call's result is printed\n"
                "  2   the call failed; {\"fault\": {\"faultCode\": ..., \"faultString\": ..., \"faultDetail\": ...}}\n"
                "      is printed\n"
                "  64  wrong usage: nothing was sent, the reason is on standard error\n"
                "\n"
                "Examples, against the demonstration server (scripts/run starts one):\n"
                "  orvanta-call --address %1 --client-id %2 \\\n"
                "      OrvantaMobileServiceModule check '\"%3\"' '\"%4\"'\n"
                "  orvanta-call --address %1 --client-id %2 \\\n"
                "      OrvantaMobileDoctorService getRooms\n")
                .arg(ipClass::DEMO_IP, exampleId, QStringLiteral(ORVANTA_DEMO_LOGIN),
                     QStringLiteral(ORVANTA_DEMO_PASSWORD));
    return text;
}

int usage(const QString& problem)
{
    std::fprintf(stderr, "orvanta-call: %s\n%sorvanta-call --help explains more.\n", qPrintable(problem),
                 qPrintable(usageLine()));
    return ExitUsage;
}

bool isUuid(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return form.match(text).hasMatch();
}

// Bare words are the usual slip: the shell has eaten the quotes the JSON text needed.
QString argumentProblem(qsizetype number, const QString& arg, const QString& why)
{
    QString text = QStringLiteral("argument %1 is not one JSON value (%2)").arg(number).arg(why);
    const QString start = arg.trimmed().left(1);
    if (!start.isEmpty() && !QStringLiteral("{[\"").contains(start)) {
        const QByteArray quoted = QJsonDocument(QJsonArray{arg}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        text += QStringLiteral(". A text must be quoted as JSON, inside single quotes for the shell: '%1'")
                    .arg(QString::fromUtf8(quoted));
    }
    return text;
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
    QString caFile;
    int timeoutMs = RemotingChannel::callTimeout();
    bool pretty = false;

    // Options come first; from SERVICE on everything is positional (an ARG may well be "-5").
    qsizetype i = 0;
    for (; i < args.size() && args[i].startsWith(u'-'); ++i) {
        const QString arg = args[i];
        if (arg == u"--") {
            ++i;
            break;
        }
        if (arg == u"-h" || arg == u"--help") {
            std::fputs(qPrintable(helpText()), stdout);
            return 0;
        }
        if (arg == u"--version") {
            std::printf("orvanta-call %s\n", ORVANTA_VERSION_TEXT);
            return 0;
        }
        if (arg == u"--pretty") {
            pretty = true;
            continue;
        }
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        if (name != u"--address" && name != u"--client-id" && name != u"--timeout" && name != u"--ca")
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
            const ServerAddress parsed = ServerAddress::parse(value);
            if (!parsed.ok())
                return usage(
                    QStringLiteral("--address \"%1\": %2").arg(value, ServerAddress::reasonText(parsed.problem)));
            address = parsed.stored;
        } else if (name == u"--client-id") {
            if (!isUuid(value))
                return usage(QStringLiteral("the client identifier \"%1\" is not a UUID: it has 32 hexadecimal "
                                            "digits in groups of 8-4-4-4-12 joined by \"-\"")
                                 .arg(value));
            // The server knows an installation only by the app's form of its identifier.
            clientId = value.toUpper();
        } else if (name == u"--ca") {
            caFile = value;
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
            return usage(argumentProblem(callArgs.size() + 1, args[i],
                                         doc.isNull() ? error.errorString() : QStringLiteral("several values")));
        QVariant value;
        QString why;
        if (!argumentFromJson(doc.array().first(), &value, &why))
            return usage(QStringLiteral("argument %1: %2").arg(callArgs.size() + 1).arg(why));
        callArgs.append(value);
    }

    if (!caFile.isEmpty()) {
        QString why;
        if (!trustCaFile(caFile, &why))
            return usage(why);
    }

    RemotingChannel::setCallTimeout(timeoutMs);
    RemoteService proxy(service, ipClass::gatewayUrl(address, clientId));
    AsyncToken* token = proxy.invoke(operation, callArgs);
    auto print = [pretty](const QByteArray& json) { printLine(pretty ? indentJsonText(json) : json); };
    QObject::connect(token, &AsyncToken::result, &app, [print](const QVariant& value) {
        print(toJsonText(value));
        QCoreApplication::exit(0);
    });
    QObject::connect(token, &AsyncToken::fault, &app, [print](const Fault& fault) {
        print(faultToJsonText(fault));
        QCoreApplication::exit(ExitFault);
    });
    return app.exec();
}
