/*
 * Splits a typed server address into scheme, host, port and prefix, and rebuilds it in one stored
 * form. parse() checks the whole text first, then cuts pieces off from the left, and leaves with a
 * single reason at the first problem. A final strict QUrl reading judges the rebuilt address.
 * reasonKey() and reasonText() turn the reason into a bundle key or English text.
 */
#include "ServerAddress.h"

#include <QRegularExpression>
#include <QUrl>

namespace orvanta {

namespace {

// Starts from a fresh object, so a refusal carries no host, port or stored text that parse() had
// already filled in.
ServerAddress refused(ServerAddress::Problem problem)
{
    ServerAddress a;
    a.problem = problem;
    return a;
}

}  // namespace

ServerAddress ServerAddress::parse(const QString& text)
{
    QString rest = text.trimmed();
    if (rest.isEmpty())
        return refused(Problem::Empty);
    for (const QChar c : rest) {
        if (c.isSpace())
            return refused(Problem::Space);
    }
    if (rest.contains(u'?'))
        return refused(Problem::Query);
    if (rest.contains(u'#'))
        return refused(Problem::Fragment);

    ServerAddress a;
    // The "://" is part of the pattern, so the colon in "host:8531" is not taken for a scheme and
    // stays for the port.
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    if (const QRegularExpressionMatch m = scheme.match(rest); m.hasMatch()) {
        const QString name = m.captured(1).toLower();
        if (name != u"http" && name != u"https")
            return refused(Problem::Scheme);
        a.secure = name == u"https";
        rest = rest.mid(m.capturedLength());
    }
    if (rest.contains(QStringLiteral("://")))
        return refused(Problem::Scheme);  // "http://http://...": a scheme typed twice

    const qsizetype slash = rest.indexOf(u'/');
    const QString authority = slash < 0 ? rest : rest.left(slash);
    // "host:8531/demo/" gives the authority "host:8531" and the prefix "/demo"; a lone "/" leaves
    // the prefix empty.
    a.prefix = slash < 0 ? QString() : rest.mid(slash);
    while (a.prefix.endsWith(u'/'))
        a.prefix.chop(1);

    QString portText;
    // Tells "host:", refused for its empty port, from "host", which keeps port -1.
    bool hasPort = false;
    // In "[2001:db8::1]:8531" the brackets show which colon starts the port: the host is
    // "2001:db8::1" and after is ":8531".
    if (authority.startsWith(u'[')) {
        const qsizetype close = authority.indexOf(u']');
        if (close < 0)
            return refused(Problem::Brackets);
        a.host = authority.mid(1, close - 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty()) {
            if (!after.startsWith(u':'))
                return refused(Problem::Invalid);
            hasPort = true;
            portText = after.mid(1);
        }
        if (a.host.isEmpty())
            return refused(Problem::EmptyHost);
        if (!a.host.contains(u':'))
            return refused(Problem::Invalid);  // brackets hold an IPv6 address only
    } else {
        if (authority.contains(u']'))
            return refused(Problem::Brackets);
        const qsizetype colons = authority.count(u':');
        if (colons > 1)
            return refused(Problem::Brackets);  // an IPv6 address written bare
        const qsizetype colon = authority.indexOf(u':');
        // ":8531" and "/demo" both leave an empty host here.
        a.host = colon < 0 ? authority : authority.left(colon);
        if (colon >= 0) {
            hasPort = true;
            portText = authority.mid(colon + 1);
        }
        if (a.host.isEmpty())
            return refused(Problem::EmptyHost);
    }
    if (hasPort) {
        // toInt() alone would also take a sign, as in "+80". A number too large for an int leaves
        // number false and is refused as well.
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        bool number = false;
        const int port = digits.match(portText).hasMatch() ? portText.toInt(&number) : 0;
        if (!number || port < 1 || port > 65535)
            return refused(Problem::Port);
        a.port = port;
    }

    const bool v6 = a.host.contains(u':');
    QString form = v6 ? u'[' + a.host + u']' : a.host;
    // The port is written from the parsed number, so "host:0080" is stored as "host:80".
    if (a.port > 0)
        form += u':' + QString::number(a.port);
    form += a.prefix;

    // Whatever else a URL cannot carry ("@", a stray "%", "exa^mple") is refused here, by the
    // same reading the channel gives the gateway URL.
    const QUrl url(QStringLiteral("http://") + form + QStringLiteral("/orvanta/gateway.php"), QUrl::StrictMode);
    // "user@host" is a valid URL, so user info has to be refused separately.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return refused(Problem::Invalid);

    a.problem = Problem::None;
    a.stored = (a.secure ? QStringLiteral("https://") : QString()) + form;
    return a;
}

const char* ServerAddress::reasonKey(Problem problem)
{
    // The macro only marks the key for the translation tools and returns it untranslated. None
    // gives "".
    switch (problem) {
    case Problem::None: break;
    case Problem::Empty: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.empty");
    case Problem::Scheme: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.scheme");
    case Problem::EmptyHost: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.emptyHost");
    case Problem::Space: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.space");
    case Problem::Query: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.query");
    case Problem::Fragment: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.fragment");
    case Problem::Port: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.port");
    case Problem::Brackets: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.brackets");
    case Problem::Invalid: return QT_TRANSLATE_NOOP("serverAddress", "serverAddress.invalid");
    }
    return "";
}

QString ServerAddress::reasonText(Problem problem)
{
    // Goes with the switch in reasonKey(): a new Problem needs a line in both, or it falls through
    // to an empty text.
    switch (problem) {
    case Problem::None: break;
    case Problem::Empty: return QStringLiteral("no server address is given");
    case Problem::Scheme: return QStringLiteral("only http:// and https:// can stand before the address");
    case Problem::EmptyHost: return QStringLiteral("the address has no host name or IP address");
    case Problem::Space: return QStringLiteral("the address must not contain blanks");
    case Problem::Query: return QStringLiteral("the address must not contain \"?\"");
    case Problem::Fragment: return QStringLiteral("the address must not contain \"#\"");
    case Problem::Port: return QStringLiteral("the port must be a number from 1 to 65535");
    case Problem::Brackets: return QStringLiteral("an IPv6 address goes in brackets, as in [2001:db8::1]:8531");
    case Problem::Invalid: return QStringLiteral("the address contains characters a web address cannot hold");
    }
    return QString();
}

}  // namespace orvanta
