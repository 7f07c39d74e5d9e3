#include "Fault.h"

#include "services/amf/AmfValue.h"
#include "valueObjects/Record.h"

namespace orvanta {

Fault makeFault(const QString& code, const QString& string, const QString& detail)
{
    Fault f;
    f.faultCode = code;
    f.faultString = string;
    f.faultDetail = detail;
    return f;
}

QString faultText(const amf::Value& v)
{
    switch (v.type()) {
    case amf::Type::Undefined:
    case amf::Type::Null: return {};
    case amf::Type::String:
    case amf::Type::Xml:
    case amf::Type::XmlDocument:
        // The decoder may hand an empty text over as a null QString; "" was sent, so keep it apart.
        return v.asString().isNull() ? QStringLiteral("") : v.asString();
    case amf::Type::Integer: return QString::number(v.toInteger());
    case amf::Type::Double: return numberToEcmaString(v.toDouble());
    case amf::Type::Bool: return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return amf::toDebugString(v);
    }
}

}  // namespace orvanta
