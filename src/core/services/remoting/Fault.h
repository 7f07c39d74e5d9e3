#pragma once
// A failed remote call as the screens see it: the server's fault, or the channel's own when the
// answer never arrived or could not be read.

#include <QMetaType>
#include <QString>

namespace amf {
class Value;
}

namespace orvanta {

// Three texts, as the server's ErrorMessage carries them; a text the server left out is null.
struct Fault {
    Q_GADGET
    Q_PROPERTY(QString faultCode MEMBER faultCode)
    Q_PROPERTY(QString faultString MEMBER faultString)
    Q_PROPERTY(QString faultDetail MEMBER faultDetail)

public:
    QString faultCode;
    QString faultString;
    QString faultDetail;

    // Null and empty texts differ here: some gateways send "" where others send null.
    friend bool operator==(const Fault& a, const Fault& b)
    {
        auto same = [](const QString& x, const QString& y) { return x == y && x.isNull() == y.isNull(); };
        return same(a.faultCode, b.faultCode) && same(a.faultString, b.faultString)
            && same(a.faultDetail, b.faultDetail);
    }
};

// Codes of the faults the channel makes itself (server faults carry the server's code).
namespace FaultCode {
inline const QString InvalidUrl = QStringLiteral("Client.Error.InvalidUrl");  // no host, not http(s)
inline const QString MessageSend = QStringLiteral("Client.Error.MessageSend");  // request never got through
inline const QString Certificate =
    QStringLiteral("Client.Error.Certificate");  // https server's certificate refused; nothing was sent
inline const QString DeliveryInDoubt = QStringLiteral("Client.Error.DeliveryInDoubt");  // lost after sending
inline const QString RequestTimeout = QStringLiteral("Client.Error.RequestTimeout");  // nothing arrived for too long
inline const QString ResponseTooLarge = QStringLiteral("Client.Error.ResponseTooLarge");
inline const QString HttpStatus = QStringLiteral("Client.Error.HttpStatus");  // not a 2xx answer
inline const QString BadAnswer = QStringLiteral("Client.Error.BadAnswer");  // not a readable answer to this call
// Something answered over HTTP, but in another form than AMF (a web page, a portal): whatever is at
// the address is not a clinic gateway.
inline const QString NotGateway = QStringLiteral("Client.Error.NotGateway");
inline const QString UnexpectedAnswer =
    QStringLiteral("Client.Error.UnexpectedAnswer");  // readable, but of the wrong type
}  // namespace FaultCode

Fault makeFault(const QString& code, const QString& string, const QString& detail = QString());

// Text form of a fault member as decoded: null stays null, a string as is (an empty one stays
// non-null), a number in its ECMAScript text form, anything else as a readable dump.
QString faultText(const amf::Value& v);

}  // namespace orvanta

Q_DECLARE_METATYPE(orvanta::Fault)
