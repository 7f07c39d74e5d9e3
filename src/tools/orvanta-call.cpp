// orvanta-call: one remote call through the app's own channel, the answer printed as JSON.
// Everything an administrator needs to know is in its --help.

#include "services/ServerAddress.h"
#include "services/ipClass.h"
#include "services/orvantamobiledoctorservice/OrvantaMobileDoctorService.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "services/remoting/AsyncToken.h"
#include "services/remoting/HttpExchange.h"
#include "services/remoting/JsonText.h"
#include "services/remoting/RemoteService.h"
#include "services/remoting/RemotingChannel.h"
#include "services/remoting/ServiceCatalog.h"
#include "services/remoting/TlsTrust.h"
#include "valueObjects/Records.h"
#include "services/remoting/FaultCause.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUuid>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <string>

#include <termios.h>
#include <unistd.h>

using namespace orvanta;

namespace {

// One status per kind of failure, so that a script can tell "down" from "not a gateway".
constexpr int ExitServerFault = 1;
// These numbers are written out again under "Exit status" in helpText(), so both places have to
// change together.
constexpr int ExitUnreachable = 2;
constexpr int ExitNoAnswer = 3;
constexpr int ExitCertificate = 4;
constexpr int ExitNotGateway = 5;
constexpr int ExitSignInRefused = 6;
// Returned through usage() for mistakes found before the call, and by failed() when the address
// itself turns out to be unusable.
constexpr int ExitUsage = 64;

// One constant for the lookup in main(), the help and the error message, so the three cannot name
// different variables.
const char* const passwordVariable = "ORVANTA_PASSWORD";

QString resultText(const ResultType& type)
{
    // Only records and lists read type.kind, so those two shapes must carry one. There is no
    // default label, which lets a compiler point out a shape added later.
    switch (type.shape) {
    case ResultType::Shape::Record: return QStringLiteral("record ") + type.kind->alias();
    case ResultType::Shape::List: return QStringLiteral("list of ") + type.kind->alias();
    case ResultType::Shape::Boolean: return QStringLiteral("true or false");
    case ResultType::Shape::Text: return QStringLiteral("text");
    case ResultType::Shape::Untyped: break;
    }
    return QStringLiteral("any value");
}

// Shared by the full help and by usage(), which prints it after each complaint.
QString usageLine()
{
    return QStringLiteral("Usage: orvanta-call [OPTION ...] SERVICE OPERATION [ARG ...]\n"
                          "  or:  orvanta-call --help | --version\n");
}

// The operations come from the services' own tables, so the help cannot miss one.
QString helpText()
{
    const QString exampleId = QStringLiteral("3F2504E0-4F89-41D3-9A0C-0305E82C3301");
    QString text = usageLine();
    // The placeholders are filled in order of their number: the first arg() takes %1, the second
    // %2, and the last call %3 and %4 together. A new placeholder in the text has to keep to that
    // order.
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
                "  -f, --fail         a refused sign-in (err_msg \"x101\" or \"x102\") exits 6\n"
                "  --password-stdin   read the password of check from the first line of standard input\n"
                "  -v, --verbose      tell on standard error the URL, the request and answer heads, the\n"
                "                     TLS version and the certificate chain, and the timings; the\n"
                "                     password and the cookies' values are never shown\n"
                "  --help, --version\n"
                "\n"
                "Client identifier: a UUID, 36 characters: 32 hexadecimal digits in groups of 8, 4, 4, 4 and\n"
                "12 joined by \"-\", such as %3. The app makes one per installation.\n"
                "\n"
                "Signing in: the doctor service answers only a client identifier that has signed in. Call\n"
                "OrvantaMobileServiceModule check first with the doctor's login and password and a --client-id,\n"
                "then make the doctor service calls with the same --client-id. A call without that ends as\n"
                "the fault Client.Authentication. The err_msg of check's answer is \"x101\" when the login or\n"
                "the password is not valid and \"x102\" when access is denied (exit status 0 in both cases,\n"
                "6 with --fail); any other value means signed in, and user_id is then the doctor's\n"
                "identifier.\n"
                "\n"
                "The password: given to check with the login only, as in check '\"ivanenko\"', it is read\n"
                "from standard input with --password-stdin, or else taken from the environment variable\n"
                "%4, so that it shows neither in the process list nor in the shell's history.\n"
                "\n"
                "Logging: QT_LOGGING_RULES=\"orvanta.remoting.debug=true\" in the environment logs each call's\n"
                "operation, address, HTTP status and time on standard error, as it does for the app; never\n"
                "its arguments or the session.\n"
                "\n"
                "Arguments: each ARG is one JSON value, so a text goes in double quotes (and in single\n"
                "quotes for the shell: '\"ivanenko\"'); numbers, true, false, null, [lists] and records\n"
                "{\"$alias\": ALIAS, \"field\": value, ...} go as written.\n"
                "\n"
                "Services and operations, with their arguments in order and their answers:\n")
                .arg(ipClass::DEFAULT_IP)
                .arg(RemotingChannel::callTimeout() / 1000)
                .arg(exampleId, QLatin1String(passwordVariable));
    // A service added to the catalogue appears in the help only when it is listed here as well.
    // The table pointer is dereferenced without a test, so each name in this list must have one.
    for (const QString& service :
         {OrvantaMobileServiceModule::serviceName(), OrvantaMobileDoctorService::serviceName()}) {
        text += QStringLiteral("  ") + service + u'\n';
        for (const OperationInfo& op : *serviceOperations(service)) {
            // Passing all three texts to one arg() call replaces them in a single pass, so a
            // percent sign and digit inside an argument description would not be taken for a
            // placeholder.
            text += QStringLiteral("    %1 %2\n        -> %3\n")
                        .arg(op.name, op.arguments.isEmpty() ? QStringLiteral("(no arguments)") : op.arguments,
                             resultText(op.result));
        }
    }
    // The examples use the demonstration address and the login compiled into the build, not the
    // default address that --address falls back to, and reuse the identifier shown further up.
    text += QStringLiteral("\n"
                           "Exit status:\n"
                           "  0   the call's result is printed\n"
                           "  1   the server answered with a fault, or with an error status\n"
                           "  2   the server could not be reached: no such host, nothing listening, no TLS there\n"
                           "  3   no answer in time (see --timeout), or the connection closed before the answer\n"
                           "  4   the server's certificate is refused (see --ca); nothing was sent\n"
                           "  5   what answered is not a clinic gateway: a web page or something else than AMF\n"
                           "  6   with --fail: the sign-in was refused (err_msg \"x101\" or \"x102\")\n"
                           "  64  wrong usage: nothing was sent, the reason is on standard error\n"
                           "When the call failed (1 to 5), {\"fault\": {\"faultCode\": ..., \"faultString\": ...,\n"
                           "\"faultDetail\": ...}} is printed and standard error says what failed in one line.\n"
                           "\n"
                           "Examples, against the demonstration server, orvanta-demo-server started without options:\n"
                           "  orvanta-call --address %1 --client-id %2 \\\n"
                           "      OrvantaMobileServiceModule check '\"%3\"' '\"%4\"'\n"
                           "  orvanta-call --address %1 --client-id %2 \\\n"
                           "      OrvantaMobileDoctorService getRooms\n")
                .arg(ipClass::DEMO_IP, exampleId, QStringLiteral(ORVANTA_DEMO_LOGIN),
                     QStringLiteral(ORVANTA_DEMO_PASSWORD));
    return text;
}

// Remarks go to standard error, so that standard output carries nothing but the JSON and can be
// piped on.
void tell(const QString& text)
{
    std::fprintf(stderr, "orvanta-call: %s\n", qPrintable(text));
}

// Maps the failure as the app's sign-in classifies it, and says it on standard error.
int failed(const Fault& fault, const QString& address)
{
    // The detail is the more specific text where there is one; otherwise the message falls back on
    // faultString, so that the line does not end after its colon.
    const QString detail = fault.faultDetail.isEmpty() ? fault.faultString : fault.faultDetail;
    switch (FaultCause::causeOf(fault, address)) {
    case FaultCause::Cause::NoAddress:
    case FaultCause::Cause::InvalidAddress:
        tell(QStringLiteral("the address %1 is not usable").arg(address));
        // An unusable address is reported as wrong usage, although it arrives here as a fault like
        // the others.
        return ExitUsage;
    case FaultCause::Cause::Unreachable:
        tell(QStringLiteral("%1 could not be reached: %2").arg(address, detail));
        return ExitUnreachable;
    case FaultCause::Cause::NoAnswer:
        tell(QStringLiteral("no answer from %1: %2").arg(address, detail));
        return ExitNoAnswer;
    case FaultCause::Cause::Certificate:
        tell(QStringLiteral("the certificate of %1 is refused: %2").arg(address, detail));
        return ExitCertificate;
    case FaultCause::Cause::NotGateway:
        tell(QStringLiteral("%1 is not a clinic gateway: %2").arg(address, detail));
        return ExitNotGateway;
    // Leaves the switch for the message below, where the code and text of the server's own fault
    // are what matters.
    case FaultCause::Cause::Other: break;
    }
    tell(QStringLiteral("the server answered the fault %1: %2").arg(fault.faultCode, fault.faultString));
    return ExitServerFault;
}

// The sign-in's own refusal codes, in a result and not a fault.
QString refusedSignIn(const QByteArray& json)
{
    // An answer that is no object, or has no err_msg, gives an empty text here and so counts as
    // not refused.
    const QString code = QJsonDocument::fromJson(json).object().value(u"err_msg").toString();
    return code == u"x101" || code == u"x102" ? code : QString();
}

// The trace of -v: what a reader of curl -v expects to see, less anything secret.
QByteArray shownHeaderLine(const QByteArray& name, const QByteArray& value)
{
    // Both cookie headers are rebuilt from the names alone. "Cookie: a=1; b=2" is shown as
    // "Cookie: a=(hidden); b=(hidden)", and "Set-Cookie: a=1; Path=/" as "Set-Cookie: a=(hidden)".
    if (name.compare("Cookie", Qt::CaseInsensitive) == 0 || name.compare("Set-Cookie", Qt::CaseInsensitive) == 0) {
        QByteArrayList names;
        for (const QByteArray& cookie : value.split(';')) {
            // After its first pair a Set-Cookie holds attributes such as Path or Expires, not
            // cookies, so only Cookie lists more than one name. A piece without a name and "=" is
            // dropped rather than printed, since it could be a bare value.
            const qsizetype eq = cookie.indexOf('=');
            if (eq > 0 && (names.isEmpty() || name.compare("Cookie", Qt::CaseInsensitive) == 0))
                names << cookie.left(eq).trimmed() + "=(hidden)";
        }
        return name + ": " + names.join("; ");
    }
    return name + ": " + value;
}

QString protocolName(QSsl::SslProtocol protocol)
{
    switch (protocol) {
    case QSsl::TlsV1_2: return QStringLiteral("TLS 1.2");
    case QSsl::TlsV1_3: return QStringLiteral("TLS 1.3");
    default: return QStringLiteral("TLS (version not known)");
    }
}

// Runs as the channel's observer when main() is given -v. It writes to standard error only, and
// whatever it adds must leave out the request body and the values of cookies.
void traceExchange(const AsyncToken& token, const HttpExchange& exchange)
{
    auto line = [](const QByteArray& text) { std::fprintf(stderr, "%s\n", text.constData()); };
    line("* " + token.destination().toUtf8() + '.' + token.operation().toUtf8() + " to " + exchange.url().toEncoded());
    const HttpExchange::Steps& steps = exchange.steps();
    // A step that was not reached has a negative time, so each line about a step is printed only
    // from 0 ms up.
    if (steps.connected >= 0)
        line("* connected after " + QByteArray::number(steps.connected) + " ms");
    // The chain can be there although the connection never became secure, as with a refused
    // certificate. The certificates are listed even then, because they help to find out why, and
    // only the protocol line is left out.
    if (!exchange.peerChain().isEmpty()) {
        if (steps.secured >= 0)
            line("* " + protocolName(exchange.tlsProtocol()).toUtf8() + " after " + QByteArray::number(steps.secured)
                 + " ms");
        for (qsizetype i = 0; i < exchange.peerChain().size(); ++i) {
            const QSslCertificate& c = exchange.peerChain()[i];
            line("* certificate " + QByteArray::number(i) + ": " + c.subjectDisplayName().toUtf8() + " (issued by "
                 + c.issuerDisplayName().toUtf8() + ")");
        }
    }
    // The request's body holds the arguments, the password among them: only its head is shown,
    // and only once a connection was there to take it.
    const bool sent = steps.connected >= 0 && (exchange.url().scheme() != u"https" || steps.secured >= 0);
    // Over https a connection alone is not enough, the TLS handshake must be complete too.
    // Otherwise the loop gets an empty list, and the trace does not show a request that never
    // left.
    for (const QByteArray& head : sent ? exchange.requestHead().toByteArray().split('\n') : QByteArrayList()) {
        // The head's lines end in CR LF and were split at the LF only, so trimming removes the CR;
        // the blank line at the end is then skipped.
        const QByteArray text = head.trimmed();
        if (text.isEmpty())
            continue;
        const qsizetype colon = text.indexOf(':');
        // The request line may contain a colon of its own and must not be split as a header, hence
        // the test for "POST ". Real headers pass through shownHeaderLine(), which hides the
        // cookies.
        line("> "
             + (colon > 0 && !text.startsWith("POST ")
                    ? shownHeaderLine(text.left(colon), text.mid(colon + 1).trimmed())
                    : text));
    }
    // A status above 0 means that the head of an answer arrived; without one, the transport's
    // error text is all there is to tell.
    if (exchange.status() > 0) {
        line("< HTTP " + QByteArray::number(exchange.status()) + ' ' + exchange.reasonPhrase());
        for (const auto& [name, value] : exchange.headers())
            line("< " + shownHeaderLine(name, value));
        // Only the size of the body is told; the handlers in main() print the decoded answer on
        // standard output.
        line("* answer of " + QByteArray::number(exchange.body().size()) + " bytes, first byte after "
             + QByteArray::number(steps.firstByte) + " ms");
    } else if (!exchange.errorString().isEmpty()) {
        line("* " + exchange.errorString().toUtf8());
    }
    line("* done after " + QByteArray::number(exchange.elapsedMs()) + " ms");
}

// Returns the status, so that main() can stop with "return usage(...)"; each of those calls comes
// before the request is made.
int usage(const QString& problem)
{
    std::fprintf(stderr, "orvanta-call: %s\n%sorvanta-call --help explains more.\n", qPrintable(problem),
                 qPrintable(usageLine()));
    return ExitUsage;
}

bool isUuid(const QString& text)
{
    // Both letter cases are accepted, and main() turns the text into upper case afterwards. The
    // expression is static, so it is compiled once.
    static const QRegularExpression form(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return form.match(text).hasMatch();
}

// Bare words are the usual slip: the shell has eaten the quotes the JSON text needed.
QString argumentProblem(qsizetype number, const QString& arg, const QString& why)
{
    QString text = QStringLiteral("argument %1 is not one JSON value (%2)").arg(number).arg(why);
    // Text that begins with a brace, a bracket or a double quote was already meant as JSON, so
    // advice on quoting would mislead; the parser's reason is enough for it.
    const QString start = arg.trimmed().left(1);
    if (!start.isEmpty() && !QStringLiteral("{[\"").contains(start)) {
        // Qt writes the escapes: the word goes into an array, ["ivanenko"], and the outer brackets
        // are cut off again, which leaves "ivanenko" with its quotes. Quotes and backslashes
        // inside the word come out escaped the same way.
        const QByteArray quoted = QJsonDocument(QJsonArray{arg}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
        text += QStringLiteral(". A text must be quoted as JSON, inside single quotes for the shell: '%1'")
                    .arg(QString::fromUtf8(quoted));
    }
    return text;
}

// From a terminal the password is asked for and not echoed; from a pipe it is its first line.
bool readPasswordLine(std::string* line)
{
    termios saved{};
    // The settings must have been read as well, since the original ones are put back afterwards;
    // if that fails, the input is treated like a pipe.
    const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        // Only the echo is switched off, so correcting the line with backspace still works.
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // The prompt goes to standard error to keep it out of the JSON on standard output.
        std::fputs("Password: ", stderr);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Fails only when the input ends before giving anything. An empty line counts as read and
    // gives an empty password, and a last line without a newline is accepted.
    const bool got = bool(std::getline(std::cin, *line));
    // The terminal is restored before the result is looked at, whether or not a line was read;
    // otherwise the user's shell would be left without echo. The line feed stands in for the Enter
    // that was not echoed.
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fputc('\n', stderr);
    }
    // A file with CR LF line ends leaves a CR after getline(), which would otherwise become part
    // of the password.
    if (got && !line->empty() && line->back() == '\r')
        line->pop_back();
    return got;
}

void printLine(const QByteArray& text)
{
    // Written by length and not as a C string, so a zero byte would not cut the output short.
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
    // A new identifier for each run has no sign-in behind it, so doctor service calls need
    // --client-id with the one that check was given.
    QString clientId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    QString caFile;
    int timeoutMs = RemotingChannel::callTimeout();
    bool pretty = false;
    bool failOnRefusal = false;
    bool passwordFromStdin = false;
    bool verbose = false;

    // Options come first; from SERVICE on everything is positional (an ARG may well be "-5").
    qsizetype i = 0;
    // The index outlives the loop: it stops at SERVICE, and the positional arguments are read on
    // from there.
    for (; i < args.size() && args[i].startsWith(u'-'); ++i) {
        const QString arg = args[i];
        if (arg == u"--") {
            // Steps over the "--" itself, so that SERVICE is the word after it.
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
        if (arg == u"-f" || arg == u"--fail") {
            failOnRefusal = true;
            continue;
        }
        if (arg == u"--password-stdin") {
            passwordFromStdin = true;
            continue;
        }
        if (arg == u"-v" || arg == u"--verbose") {
            verbose = true;
            continue;
        }
        // Both "--ca=FILE" and "--ca FILE" work. The first "=" divides, so a value may contain
        // more of them: "--ca=a=b" gives the file "a=b".
        const qsizetype eq = arg.indexOf(u'=');
        const QString name = eq < 0 ? arg : arg.left(eq);
        // The name is checked before its value is fetched, so a misspelt option is reported as
        // unknown and not as lacking a value.
        if (name != u"--address" && name != u"--client-id" && name != u"--timeout" && name != u"--ca")
            return usage(QStringLiteral("unknown option %1").arg(arg));
        QString value;
        if (eq >= 0) {
            value = arg.mid(eq + 1);
        } else if (i + 1 < args.size()) {
            // Takes the next word whatever it looks like and moves the index past it: "--timeout
            // -5" reads -5 as the value, which the range check then refuses.
            value = args[++i];
        } else {
            return usage(QStringLiteral("%1 needs a value").arg(name));
        }
        if (name == u"--address") {
            const ServerAddress parsed = ServerAddress::parse(value);
            if (!parsed.ok())
                return usage(
                    QStringLiteral("--address \"%1\": %2").arg(value, ServerAddress::reasonText(parsed.problem)));
            // The parser's own form of the address is kept, not the text as typed, and
            // gatewayUrl() and the error messages get that form.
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
            // 0.25 becomes 250 ms, while 0.0001 would round to 0 and is raised to 1 ms.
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
        // The brackets make each argument the content of an array, because a document must be an
        // array or object at its top level and a bare 5 would not parse. "1,2" does parse this
        // way, but as two elements, and is refused.
        const QJsonDocument doc = QJsonDocument::fromJson("[" + args[i].toUtf8() + "]", &error);
        if (doc.isNull() || doc.array().size() != 1)
            return usage(argumentProblem(callArgs.size() + 1, args[i],
                                         doc.isNull() ? error.errorString() : QStringLiteral("several values")));
        QVariant value;
        QString why;
        // Valid JSON can still be refused in the conversion, for the reason put in why. Positions
        // in messages count from one, hence the size plus one.
        if (!argumentFromJson(doc.array().first(), &value, &why))
            return usage(QStringLiteral("argument %1: %2").arg(callArgs.size() + 1).arg(why));
        callArgs.append(value);
    }

    // check with the login alone: the password comes from where no other user of the machine sees it.
    const bool isCheck = service == OrvantaMobileServiceModule::serviceName() && operation == u"check";
    // Refused rather than ignored, so nobody pipes in a password that the call would never read.
    if (passwordFromStdin && !(isCheck && callArgs.size() == 1))
        return usage(QStringLiteral("--password-stdin is for check with the login as its one argument"));
    // With two arguments the password was given on the command line, and neither standard input
    // nor the environment is consulted.
    if (isCheck && callArgs.size() == 1) {
        // Standard input wins when the variable is set too. A variable that is set but empty
        // counts as given and sends an empty password.
        if (passwordFromStdin) {
            std::string line;
            if (!readPasswordLine(&line))
                return usage(QStringLiteral("--password-stdin: standard input has no line"));
            callArgs.append(QString::fromStdString(line));
        } else if (qEnvironmentVariableIsSet(passwordVariable)) {
            callArgs.append(qEnvironmentVariable(passwordVariable));
        } else {
            return usage(QStringLiteral("check has the login only: give the password with --password-stdin or in "
                                        "the environment variable %1")
                             .arg(QLatin1String(passwordVariable)));
        }
    }

    // Comes before the call, so that the added certificates are already trusted when the
    // connection is checked; a file that cannot be used ends the run with nothing sent.
    if (!caFile.isEmpty()) {
        QString why;
        if (!trustCaFile(caFile, &why))
            return usage(why);
    }

    // The time limit and the observer are settings of the channel as a whole, not of one call, so
    // they have to be in place before invoke().
    RemotingChannel::setCallTimeout(timeoutMs);
    if (verbose)
        RemotingChannel::setExchangeObserver(&traceExchange);
    RemoteService proxy(service, ipClass::gatewayUrl(address, clientId));
    AsyncToken* token = proxy.invoke(operation, callArgs);
    // The flag is captured by value, and both handlers below copy this lambda, so result and fault
    // are printed in the same form.
    auto print = [pretty](const QByteArray& json) { printLine(pretty ? indentJsonText(json) : json); };
    QObject::connect(token, &AsyncToken::result, &app, [print, isCheck, failOnRefusal](const QVariant& value) {
        const QByteArray json = toJsonText(value);
        print(json);
        // Without --fail, or for any operation but check, a refusal is an ordinary result and
        // exits 0. The answer has been printed by then in either case.
        const QString refused = isCheck && failOnRefusal ? refusedSignIn(json) : QString();
        if (!refused.isEmpty())
            tell(QStringLiteral("the sign-in was refused: %1").arg(refused));
        QCoreApplication::exit(refused.isEmpty() ? 0 : ExitSignInRefused);
    });
    QObject::connect(token, &AsyncToken::fault, &app, [print, address](const Fault& fault) {
        // The fault goes to standard output as JSON first, then failed() writes the reason to
        // standard error and picks the status.
        print(faultToJsonText(fault));
        QCoreApplication::exit(failed(fault, address));
    });
    // Runs until one of the two handlers calls exit(), and returns the status passed there.
    return app.exec();
}
