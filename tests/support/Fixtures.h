#pragma once
// Test support: the recorded AMF fixtures under tests/fixtures/amf, read from the source tree
// (link orvanta_fixtures).

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace testsupport {

inline QString fixturePath(const QString& relative)
{
    return QStringLiteral(ORVANTA_AMF_FIXTURES "/") + relative;
}

inline QByteArray readFixture(const QString& relative)
{
    QFile f(fixturePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read fixture %s", qPrintable(relative));
    return f.readAll();
}

// manifest.json: what each fixture holds and how it was recorded.
inline const QJsonObject& manifest()
{
    static const QJsonObject m = QJsonDocument::fromJson(readFixture(QStringLiteral("manifest.json"))).object();
    return m;
}

inline QJsonObject manifestEntry(const QString& file)
{
    for (const QJsonValue& e : manifest().value(u"entries").toArray()) {
        if (e.toObject().value(u"file").toString() == file)
            return e.toObject();
    }
    qFatal("no manifest entry %s", qPrintable(file));
}

}  // namespace testsupport
