/*
 * Turns the manifest's JSON into AMF values and gives AMF types the names the manifest uses for
 * them. The declarations at the end let an amf::Value stand in a test table and be printed
 * readably when a comparison fails.
 */
#pragma once
// Shared by the AMF tests: fixture access, JSON <-> value, wire type names.

#include "AmfJson.h"
#include "AmfValue.h"
#include "Fixtures.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace amftest {

using testsupport::fixturePath;
using testsupport::manifest;
using testsupport::readFixture;

// JSON as the manifest writes call arguments: records {"$alias": ..., field: value} become sealed
// typed objects, integers AMF integers, lists arrays.
inline amf::Value fromJson(const QJsonValue& j)
{
    switch (j.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return nullptr;
    case QJsonValue::Bool: return j.toBool();
    case QJsonValue::Double: {
        const double d = j.toDouble();
        // JSON has one number type, so whole numbers are picked out by value: 3.0 becomes the
        // integer 3, while 2.5 and 1e16 stay doubles. The range is tested first because casting a
        // double too large for qint64 is undefined; within it a double holds whole numbers
        // exactly.
        if (d > -9e15 && d < 9e15 && d == double(qint64(d)))
            return qint64(d);
        return d;
    }
    case QJsonValue::String: return j.toString();
    case QJsonValue::Array: {
        amf::Array a;
        for (const QJsonValue& e : j.toArray())
            a.dense.push_back(fromJson(e));
        return a;
    }
    case QJsonValue::Object: {
        const QJsonObject o = j.toObject();
        amf::Object obj = o.contains(u"$alias") ? amf::Object(o.value(u"$alias").toString()) : amf::Object();
        // QJsonObject iterates in key order, so members are set sorted by name, not as the
        // manifest lists them.
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() != u"$alias")
                obj.set(it.key(), fromJson(it.value()));
        }
        return obj;
    }
    }
    return {};
}

// The manifest's names for the type a member travelled as.
inline QString wireTypeName(const amf::Value& v, bool amf0Body = false)
{
    switch (v.type()) {
    case amf::Type::Undefined: return QStringLiteral("undefined");
    case amf::Type::Null: return QStringLiteral("null");
    case amf::Type::Bool: return QStringLiteral("boolean");
    case amf::Type::Integer: return QStringLiteral("integer");
    // The flag changes the name of doubles only.
    case amf::Type::Double: return amf0Body ? QStringLiteral("number (AMF0)") : QStringLiteral("double");
    case amf::Type::String: return QStringLiteral("string");
    case amf::Type::Array: return QStringLiteral("array");
    case amf::Type::Object: return QStringLiteral("object");
    default: return QStringLiteral("other");
    }
}

inline QByteArray jsonText(const QJsonValue& v)
{
    if (v.isArray())
        return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    if (v.isObject())
        return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    // A QJsonDocument holds an array or an object, so a bare value is wrapped: 5 gives "[5]", the
    // same text as a list holding 5.
    return QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
}

}  // namespace amftest

Q_DECLARE_METATYPE(amf::Value)

namespace QTest {
template <> inline char* toString(const amf::Value& v)
{
    // QtTest releases the text with delete[], which qstrdup's allocation matches.
    return qstrdup(amf::toDebugString(v).toUtf8().constData());
}
}  // namespace QTest
