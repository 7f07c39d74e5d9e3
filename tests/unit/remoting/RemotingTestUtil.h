#pragma once
// Fixture access and answer staging shared by the remoting tests.

#include "Fixtures.h"
#include "StandInServer.h"

#include "services/amf/AmfRemoting.h"
#include "services/remoting/JsonText.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace remotingtest {

using testsupport::fixturePath;
using testsupport::manifest;
using testsupport::manifestEntry;
using testsupport::readFixture;
// The channel tests' name for the kit's stand-in gateway.
using testsupport::HttpRequest;
using TestHttpServer = testsupport::StandInServer;

// A JSON text of any value (QJsonDocument only takes objects and arrays at the top).
inline QJsonValue parseJson(const QByteArray& text)
{
    QJsonParseError error;
    const QJsonDocument d = QJsonDocument::fromJson("[" + text + "]", &error);
    if (d.isNull())
        qWarning("not JSON (%s): %s", qPrintable(error.errorString()), text.left(200).constData());
    return d.array().first();
}

inline QJsonValue jsonOf(const QVariant& v)
{
    return parseJson(orvanta::toJsonText(v));
}

inline QString compactJson(const QJsonValue& v)
{
    const QByteArray t = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(t.mid(1, t.size() - 2));
}

// Path of the first difference, empty when equal; for readable failures on large answers.
inline QString firstDifference(const QJsonValue& got, const QJsonValue& want, const QString& path = QStringLiteral("$"))
{
    if (got.type() == want.type() && got.isArray()) {
        const QJsonArray a = got.toArray(), b = want.toArray();
        if (a.size() != b.size())
            return path + QStringLiteral(": %1 elements, want %2").arg(a.size()).arg(b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            const QString d = firstDifference(a[i], b[i], path + QStringLiteral("[%1]").arg(i));
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (got.type() == want.type() && got.isObject()) {
        const QJsonObject a = got.toObject(), b = want.toObject();
        if (a.keys() != b.keys())
            return path + QStringLiteral(": members ") + a.keys().join(u',') + QStringLiteral(", want ")
                + b.keys().join(u',');
        for (const QString& k : a.keys()) {
            const QString d = firstDifference(a[k], b[k], path + u'.' + k);
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (got == want)
        return {};
    return path + QStringLiteral(": got ") + compactJson(got) + QStringLiteral(", want ") + compactJson(want);
}

// A fault member of the manifest in our text form: null stays null, a number becomes its text.
inline QString faultTextOf(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return {};
    if (v.isDouble())
        return QString::number(v.toInteger());
    return v.toString();
}

inline orvanta::Fault expectedFault(const QJsonObject& expected)
{
    const QJsonObject f = expected.value(u"fault").toObject();
    return orvanta::makeFault(faultTextOf(f.value(u"faultCode")), faultTextOf(f.value(u"faultString")),
                              faultTextOf(f.value(u"faultDetail")));
}

// The call a request body carries.
inline amf::IncomingCall callOf(const QByteArray& requestBody)
{
    amf::Result<amf::IncomingRequest> r = amf::decodeIncomingRequest(requestBody);
    if (!r || r->calls.empty()) {
        qWarning("not a request: %s", r ? "no call" : qPrintable(r.error()));
        return {};
    }
    return r->calls.front();
}

// A fixture answer re-aimed at our call: its body target and correlationId become the call's,
// every other byte stays as the gateway wrote it.
inline QByteArray fixtureAnswerFor(const QString& file, const QByteArray& requestBody)
{
    QByteArray bytes = readFixture(file);
    const amf::IncomingCall call = callOf(requestBody);
    const QByteArray oldId =
        manifestEntry(file).value(u"message").toObject().value(u"correlationId").toString().toUtf8();
    if (!oldId.isEmpty()) {
        const qsizetype at = bytes.indexOf(oldId);
        if (at >= 0)
            bytes.replace(at, oldId.size(), call.messageId.toUtf8());
    }
    // version (2), header count (2, zero in every fixture), body count (2), then the target.
    const int length = (uchar(bytes[6]) << 8) | uchar(bytes[7]);
    const QByteArray oldTarget = bytes.mid(8, length);
    const QByteArray suffix = oldTarget.mid(oldTarget.lastIndexOf('/'));
    const QByteArray target = call.responseUri.toUtf8() + suffix;
    QByteArray head(2, '\0');
    head[0] = char(target.size() >> 8);
    head[1] = char(target.size() & 0xFF);
    bytes.replace(6, 2 + length, head + target);
    return bytes;
}

// An answer made with the codec's server side.
inline QByteArray acknowledge(const QByteArray& requestBody, const amf::Value& result, const amf::ReplyInfo& info = {},
                              const std::vector<amf::Header>& headers = {})
{
    return amf::encodeReply({amf::acknowledgeBody(callOf(requestBody), result, info)}, headers);
}

}  // namespace remotingtest
