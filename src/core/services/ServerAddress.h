#pragma once
// The one reading of a server address, whoever takes it (the settings screen, the sign-in, the
// command-line tool): host[:port][/prefix], optionally after "http://" or "https://" in any case,
// an IPv6 host in brackets. What it accepts it gives in the stored form the gateway URL is built
// from; what it refuses it refuses with one reason.

#include <QString>

namespace orvanta {

struct ServerAddress {
    enum class Problem {
        None,
        Empty,  // nothing typed
        Scheme,  // a scheme other than http or https
        EmptyHost,  // "http://", ":8531", "/demo"
        Space,  // a blank inside the address
        Query,  // "?": the gateway URL's query is the client identifier
        Fragment,  // "#"
        Port,  // not a number from 1 to 65535
        Brackets,  // an IPv6 host without its brackets, or a bracket left open
        Invalid,  // anything else no URL can carry (a "@", a stray "%", a bad host name)
    };

    Problem problem = Problem::Empty;
    bool secure = false;
    QString host;  // without brackets
    int port = -1;  // -1: none given
    QString prefix;  // "" or "/..." without a trailing "/"
    // "host[:port][/prefix]", with "https://" before it for an encrypted connection: the form the
    // settings store and the gateway URL is built from. Empty when refused.
    QString stored;

    bool ok() const { return problem == Problem::None; }

    // Blanks around the text are dropped first, as the settings always did.
    static ServerAddress parse(const QString& text);

    // A key of the "serverAddress" bundle saying why, and the same in English for the tool.
    static const char* reasonKey(Problem problem);
    static QString reasonText(Problem problem);
};

}  // namespace orvanta
