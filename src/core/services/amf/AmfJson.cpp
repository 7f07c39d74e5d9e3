/*
 * Turns a decoded value into JSON by one recursive walk from toJson() into convert(). Scalars
 * return before the limits are looked at, so only composites spend budget. The budget is passed by
 * reference and shared by the whole walk, while the depth is passed by value and counts down
 * separately along each branch.
 */
#include "AmfJson.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cmath>

namespace amf {
namespace {

QJsonValue convert(const Value& v, int maxDepth, qint64& budget)
{
    switch (v.type()) {
    case Type::Undefined:
    case Type::Null: return QJsonValue(QJsonValue::Null);
    case Type::Bool: return v.toBool();
    case Type::Integer: return qint64(v.toInteger());
    case Type::Double: {
        const double d = v.toDouble();
        // 3.0 becomes 3 and 2.5 stays a double. Below 2^53 the cast to qint64 is exact and cannot
        // overflow.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.007199254740992e15)
            return qint64(d);
        return std::isfinite(d) ? QJsonValue(d) : QJsonValue(QJsonValue::Null);
    }
    case Type::String:
    case Type::XmlDocument:
    case Type::Xml: return v.asString();
    case Type::Date: return v.toDateTime().toString(Qt::ISODateWithMs);
    case Type::ByteArray: return QString::fromLatin1(v.asByteArray().toBase64());
    default: break;
    }
    // With maxDepth 1 an outer list keeps its scalars, but a list inside it becomes null. The
    // depth test comes first, so a composite cut there costs no budget.
    if (maxDepth <= 0 || --budget < 0)
        return QJsonValue(QJsonValue::Null);
    switch (v.type()) {
    case Type::Array: {
        const Array& a = *v.asArray();
        if (a.associative.empty()) {
            QJsonArray out;
            for (const Value& e : a.dense)
                out.append(convert(e, maxDepth - 1, budget));
            return out;
        }
        QJsonObject out;
        for (size_t i = 0; i < a.dense.size(); ++i)
            out.insert(QString::number(i), convert(a.dense[i], maxDepth - 1, budget));
        // Inserted after the dense part, so an associative key "0" replaces dense element 0.
        for (const auto& [k, e] : a.associative)
            out.insert(k, convert(e, maxDepth - 1, budget));
        return out;
    }
    case Type::Object: {
        const Object& o = *v.asObject();
        QJsonObject out;
        if (!o.isAnonymous())
            out.insert(QStringLiteral("$alias"), o.className());
        for (qsizetype i = 0; i < o.size(); ++i)
            out.insert(o.nameAt(i), convert(o.valueAt(i), maxDepth - 1, budget));
        return out;
    }
    case Type::VectorInt: {
        QJsonArray out;
        for (qint32 x : v.asVectorInt()->items)
            out.append(x);
        return out;
    }
    case Type::VectorUInt: {
        QJsonArray out;
        // Widened first, so 4294967295 stays positive.
        for (quint32 x : v.asVectorUInt()->items)
            out.append(qint64(x));
        return out;
    }
    case Type::VectorDouble: {
        QJsonArray out;
        // Goes through convert() for its NaN and whole-number rules; a double never reaches the
        // depth test.
        for (double x : v.asVectorDouble()->items)
            out.append(convert(Value(x), 1, budget));
        return out;
    }
    case Type::VectorObject: {
        QJsonArray out;
        for (const Value& x : v.asVectorObject()->items)
            out.append(convert(x, maxDepth - 1, budget));
        return out;
    }
    case Type::Dictionary: {
        QJsonArray out;
        // Keys may be composites, which JSON member names cannot hold; the key spends budget
        // before its value.
        for (const auto& [k, x] : v.asDictionary()->entries)
            out.append(QJsonArray{convert(k, maxDepth - 1, budget), convert(x, maxDepth - 1, budget)});
        return out;
    }
    default: return QJsonValue(QJsonValue::Null);
    }
}

}  // namespace

QJsonValue toJson(const Value& v, int maxDepth)
{
    qint64 budget = 2'000'000;  // composites shared many times over could otherwise blow up
    return convert(v, maxDepth, budget);
}

}  // namespace amf
