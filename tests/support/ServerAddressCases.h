#pragma once
// Test support: the server address forms every program must read alike (the settings screen,
// orvanta-call, the parser itself). An accepted form is written on loopback with "{port}" for a
// port the test serves, so that a program can be seen to reach the gateway it stands for.
//
//   for (const AddressCase& c : addressCases())
//       QTest::newRow(c.name) << c.typed(port) << c.stored(port) << int(c.problem);

#include "services/ServerAddress.h"

#include <QList>
#include <QString>

namespace testsupport {

struct AddressCase {
    const char* name;
    const char* text;  // as typed, "{port}" standing for the port
    const char* storedForm;  // "" when refused
    orvanta::ServerAddress::Problem problem;

    static QString withPort(const char* t, quint16 port)
    {
        return QString::fromUtf8(t).replace(QStringLiteral("{port}"), QString::number(port));
    }
    QString typed(quint16 port) const { return withPort(text, port); }
    QString stored(quint16 port) const { return withPort(storedForm, port); }
    bool accepted() const { return problem == orvanta::ServerAddress::Problem::None; }
    bool secure() const { return QString::fromUtf8(storedForm).startsWith(QStringLiteral("https://")); }
    bool ipv6() const { return QString::fromUtf8(storedForm).contains(u'['); }
    // Where the gateway's path starts in the request an accepted form leads to.
    QString prefix() const
    {
        const QString s = QString::fromUtf8(storedForm).remove(QStringLiteral("https://"));
        const qsizetype slash = s.indexOf(u'/');
        return slash < 0 ? QString() : s.mid(slash);
    }
};

inline const QList<AddressCase>& addressCases()
{
    using P = orvanta::ServerAddress::Problem;
    static const QList<AddressCase> cases{
        {"host and port", "127.0.0.1:{port}", "127.0.0.1:{port}", P::None},
        {"host, port and prefix", "127.0.0.1:{port}/demo", "127.0.0.1:{port}/demo", P::None},
        {"blanks around", "  127.0.0.1:{port}/srv \t", "127.0.0.1:{port}/srv", P::None},
        {"trailing slashes dropped", "127.0.0.1:{port}/srv//", "127.0.0.1:{port}/srv", P::None},
        {"http:// dropped", "http://127.0.0.1:{port}/demo", "127.0.0.1:{port}/demo", P::None},
        {"HTTP:// in capitals", "HTTP://127.0.0.1:{port}", "127.0.0.1:{port}", P::None},
        {"leading zero in the port", "127.0.0.1:0{port}", "127.0.0.1:{port}", P::None},
        {"https:// kept", "https://127.0.0.1:{port}/srv", "https://127.0.0.1:{port}/srv", P::None},
        {"HTTPS:// in capitals", "HTTPS://127.0.0.1:{port}/srv", "https://127.0.0.1:{port}/srv", P::None},
        {"IPv6 in brackets", "[::1]:{port}/demo", "[::1]:{port}/demo", P::None},
        {"IPv6 after http://", "Http://[::1]:{port}", "[::1]:{port}", P::None},
        {"nothing", "", "", P::Empty},
        {"only blanks", "   ", "", P::Empty},
        {"scheme alone", "http://", "", P::EmptyHost},
        {"port without host", ":8531/demo", "", P::EmptyHost},
        {"prefix without host", "https:///demo", "", P::EmptyHost},
        {"port 0", "clinic.example:0", "", P::Port},
        {"port 65536", "clinic.example:65536/demo", "", P::Port},
        {"port left out after the colon", "clinic.example:/demo", "", P::Port},
        {"port not a number", "clinic.example:http", "", P::Port},
        {"negative port", "clinic.example:-1", "", P::Port},
        {"blank in the host", "clinic example.org", "", P::Space},
        {"blank in the prefix", "clinic.example/my srv", "", P::Space},
        {"question mark", "clinic.example/gateway.php?id", "", P::Query},
        {"hash", "clinic.example/#top", "", P::Fragment},
        {"other scheme", "ftp://clinic.example", "", P::Scheme},
        {"scheme twice", "http://http://clinic.example", "", P::Scheme},
        {"IPv6 without brackets", "::1", "", P::Brackets},
        {"IPv6 with a port, no brackets", "2001:db8::1:8531", "", P::Brackets},
        {"bracket left open", "[::1:8531", "", P::Brackets},
        {"host name in brackets", "[clinic.example]", "", P::Invalid},
        {"user name before the host", "doctor@clinic.example", "", P::Invalid},
        {"stray percent sign", "clinic.example/a%zz", "", P::Invalid},
    };
    return cases;
}

}  // namespace testsupport
