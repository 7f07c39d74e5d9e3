/*
 * Writes variants as JSON text and turns parsed JSON values back into variants for use as call
 * arguments. appendJson() picks the form by the variant's type and hands composites to
 * appendRecord(), appendList() and appendMap(), which call it again for their members, so one byte
 * array grows front to back in a single pass. indentJsonText() works on such finished text,
 * character by character, without parsing it into a document. In the other direction
 * argumentFromJson() recurses through arrays and objects and builds a record where "$alias" names
 * a known kind.
 */
#include "JsonText.h"

#include "valueObjects/Records.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace orvanta {

namespace {

// Escapes over the UTF-8 bytes. Every byte of a multi-byte character is 0x80 or above, so none can
// be mistaken for a quote, a backslash or a control character, and such characters go out
// unescaped.
void appendString(QByteArray& out, QStringView s)
{
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        // Plain char may be signed; a byte such as 0xC3 would then be negative and pass the test
        // for control characters below.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (u < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", u);
                out += buf;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

// Below 2^53 a double holds every integer exactly, so 2.0 goes out as 2 and 1000.0 as 1000.
// Fractions and larger values get the shortest text that reads back as the same double.
void appendNumber(QByteArray& out, double d)
{
    if (!std::isfinite(d)) {
        out += "null";
    } else if (d == std::trunc(d) && std::fabs(d) < 9007199254740992.0) {
        out += QByteArray::number(qint64(d));
    } else {
        out += QString::number(d, 'g', QLocale::FloatingPointShortest).toLatin1();
    }
}

// Keeps null and empty apart: a null QString becomes null, an empty one becomes "".
void appendText(QByteArray& out, const QString& s)
{
    if (s.isNull())
        out += "null";
    else
        appendString(out, s);
}

void appendRecord(QByteArray& out, const Record& r)
{
    out += "{\"$alias\":";
    appendString(out, r.alias());
    const std::vector<FieldSpec>& fields = r.kind().fields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // "$alias" is already written, so each field takes a comma before it, the first included.
        out += ',';
        appendString(out, fields[i].name);
        out += ':';
        appendJson(out, r.value(int(i)));
    }
    out += '}';
}

void appendList(QByteArray& out, const QVariantList& items)
{
    out += '[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i)
            out += ',';
        appendJson(out, items[i]);
    }
    out += ']';
}

// Serves both QVariantMap and QVariantHash. A map comes out sorted by key; a hash has no defined
// order, so its text may differ between runs.
template <typename Map> void appendMap(QByteArray& out, const Map& m)
{
    out += '{';
    bool first = true;
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, it.key());
        out += ':';
        appendJson(out, it.value());
    }
    out += '}';
}

}  // namespace

void appendJson(QByteArray& out, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        // A null QString in a QVariant is not isNull() in Qt 6, but it is no text either.
        out += "null";
        return;
    }
    // The two pointer types get their ids at run time, so they are compared here and cannot be
    // case labels in the switch below.
    const QMetaType type = v.metaType();
    if (type == QMetaType::fromType<RecordPtr>()) {
        const RecordPtr r = v.value<RecordPtr>();
        if (r)
            appendRecord(out, *r);
        else
            out += "null";
        return;
    }
    if (type == QMetaType::fromType<ListPtr>()) {
        const ListPtr l = v.value<ListPtr>();
        if (l)
            appendList(out, l->items);
        else
            out += "null";
        return;
    }
    switch (type.id()) {
    case QMetaType::Bool: out += v.toBool() ? "true" : "false"; return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: out += QByteArray::number(v.toLongLong()); return;
    // Kept apart from the signed group because values above 2^63 - 1 do not fit a qint64.
    case QMetaType::ULong:
    case QMetaType::ULongLong: out += QByteArray::number(v.toULongLong()); return;
    case QMetaType::Float:
    case QMetaType::Double: appendNumber(out, v.toDouble()); return;
    case QMetaType::QString: appendText(out, v.toString()); return;
    case QMetaType::QByteArray: appendString(out, QString::fromLatin1(v.toByteArray().toBase64())); return;
    // Converted to UTC first, so the text ends in Z and does not depend on the local time zone.
    case QMetaType::QDateTime: appendString(out, v.toDateTime().toUTC().toString(Qt::ISODateWithMs)); return;
    case QMetaType::QStringList:
    case QMetaType::QVariantList: appendList(out, v.toList()); return;
    case QMetaType::QVariantMap: appendMap(out, v.toMap()); return;
    case QMetaType::QVariantHash: appendMap(out, v.toHash()); return;
    default: break;
    }
    // Reached by raw object pointers. An object that is not a Record has no JSON form here and
    // becomes null.
    if (type.flags().testFlag(QMetaType::PointerToQObject) || v.canConvert<QObject*>()) {
        if (const Record* r = qobject_cast<const Record*>(v.value<QObject*>())) {
            appendRecord(out, *r);
            return;
        }
        out += "null";
        return;
    }
    // Last resort for types without a case above, such as QUrl, which QVariant can turn into text.
    if (v.canConvert<QString>())
        appendText(out, v.toString());
    else
        out += "null";
}

QByteArray toJsonText(const QVariant& v)
{
    QByteArray out;
    appendJson(out, v);
    return out;
}

QByteArray faultToJsonText(const Fault& f)
{
    QByteArray out = "{\"fault\":{\"faultCode\":";
    appendText(out, f.faultCode);
    out += ",\"faultString\":";
    appendText(out, f.faultString);
    out += ",\"faultDetail\":";
    appendText(out, f.faultDetail);
    out += "}}";
    return out;
}

// Expects text without whitespace between tokens, since any found there is copied along with the
// new layout. {"a":[1,2]} gives "a": [ at four spaces, 1 and 2 at eight, and the closing brackets
// at four and none.
QByteArray indentJsonText(const QByteArray& compact)
{
    QByteArray out;
    out.reserve(compact.size() * 2);
    int depth = 0;
    bool inText = false;
    // Captures depth by reference, so callers must change depth first and then break the line.
    auto newLine = [&out, &depth] {
        out += '\n';
        out += QByteArray(depth * 4, ' ');
    };
    for (qsizetype i = 0; i < compact.size(); ++i) {
        const char c = compact[i];
        if (inText) {
            out += c;
            if (c == '\\' && i + 1 < compact.size())
                out += compact[++i];
            else if (c == '"')
                inText = false;
            continue;
        }
        switch (c) {
        case '"':
            inText = true;
            out += c;
            break;
        case '{':
        case '[':
            out += c;
            // An empty object or list stays on its line.
            if (i + 1 < compact.size() && (compact[i + 1] == '}' || compact[i + 1] == ']')) {
                // Takes the closing bracket too, so the branch that lowers depth never sees it and
                // the count stays balanced.
                out += compact[++i];
            } else {
                ++depth;
                newLine();
            }
            break;
        case '}':
        case ']':
            --depth;
            newLine();
            out += c;
            break;
        case ',':
            out += c;
            newLine();
            break;
        case ':': out += ": "; break;
        default: out += c;
        }
    }
    return out;
}

namespace {

// As argumentFromJson, with a kind for objects that name none (elements of a workplace list).
bool argumentAsKind(const QJsonValue& json, const RecordKind* kind, QVariant* out, QString* error)
{
    // Works on a copy with the alias added. An element that names its own "$alias" keeps it, and
    // one that is no object is read as it stands.
    if (kind && json.isObject() && !json.toObject().contains(QLatin1String("$alias"))) {
        QJsonObject typed = json.toObject();
        typed.insert(QLatin1String("$alias"), kind->alias());
        return argumentFromJson(typed, out, error);
    }
    return argumentFromJson(json, out, error);
}

}  // namespace

// Writes *out only on success; on failure it is left as it was and *error holds the reason. Nested
// values are read into locals first, so an error deep inside drops the whole argument.
bool argumentFromJson(const QJsonValue& json, QVariant* out, QString* error)
{
    switch (json.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: *out = QVariant(); return true;
    case QJsonValue::Bool: *out = json.toBool(); return true;
    case QJsonValue::Double: {
        // An integral value (2, 2.0, 1e3) is an integer, as the parser itself reads it.
        const QVariant n = json.toVariant();
        // Whole numbers within int range become int, others stay 64-bit: 5 is an int, while
        // 3000000000 is over INT_MAX (2147483647) and is kept as the long long.
        if (n.metaType().id() == QMetaType::LongLong)
            *out = n.toLongLong() >= INT_MIN && n.toLongLong() <= INT_MAX ? QVariant(int(n.toLongLong())) : n;
        else
            *out = json.toDouble();
        return true;
    }
    case QJsonValue::String: *out = json.toString(); return true;
    case QJsonValue::Array: {
        QVariantList items;
        for (const QJsonValue& e : json.toArray()) {
            QVariant item;
            if (!argumentFromJson(e, &item, error))
                return false;
            items.append(item);
        }
        *out = items;
        return true;
    }
    case QJsonValue::Object: {
        const QJsonObject o = json.toObject();
        const QString alias = o.value(QLatin1String("$alias")).toString();
        const RecordKind* kind = alias.isEmpty() ? nullptr : AliasRegistry::lookup(alias);
        for (const RecordKind* k : allRecordKinds()) {
            if (!kind && k->alias() == alias)
                kind = k;  // ours even when nothing registered it yet
        }
        if (kind) {
            // Members the JSON leaves out are not touched, so those fields keep what create() gave
            // them.
            RecordPtr r = kind->create();
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (it.key() == QLatin1String("$alias"))
                    continue;
                const int index = kind->indexOf(it.key());
                if (index < 0) {
                    *error = QStringLiteral("%1 has no field %2").arg(alias, it.key());
                    return false;
                }
                const FieldSpec& spec = kind->fields()[size_t(index)];
                QVariant value;
                // Only here does the field table supply the kind of elements that name none. A
                // value that is no array takes the ordinary path, and setValue() then decides
                // whether the field accepts it.
                if (spec.kind == FieldKind::List && spec.elementKind && it.value().isArray()) {
                    QVariantList items;
                    for (const QJsonValue& e : it.value().toArray()) {
                        QVariant item;
                        if (!argumentAsKind(e, &spec.elementKind(), &item, error))
                            return false;
                        items.append(item);
                    }
                    value = items;
                } else if (!argumentFromJson(it.value(), &value, error)) {
                    return false;
                }
                QString why;
                if (!r->setValue(index, value, &why)) {
                    *error = why;
                    return false;
                }
            }
            *out = QVariant::fromValue(r);
            return true;
        }
        // An object with an unknown alias lands here as well, with "$alias" kept as an ordinary
        // entry of the map.
        QVariantMap m;
        for (auto it = o.begin(); it != o.end(); ++it) {
            QVariant value;
            if (!argumentFromJson(it.value(), &value, error))
                return false;
            m.insert(it.key(), value);
        }
        *out = m;
        return true;
    }
    }
    *out = QVariant();
    // Each case above returns, so this serves only a type value outside the enumeration.
    return true;
}

}  // namespace orvanta
