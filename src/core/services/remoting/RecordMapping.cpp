/*
 * Converts decoded AMF values to Qt values and records, and Qt values back to AMF. On the way in,
 * convert() picks a path by the declared result shape, and read(), asKind() and readItems() call
 * each other down the value tree. They share two pieces of state: the first error, which makes
 * convert() drop the whole result, and the count of visited values, charged before each composite
 * is walked. On the way out, toAmf() recurses through records, lists and maps and needs no state.
 */
#include "RecordMapping.h"

#include <QDateTime>

#include <limits>

namespace orvanta {

namespace {

const QString& aliasKey()
{
    static const QString k = QStringLiteral("$alias");
    return k;
}

bool isComposite(const amf::Value& v)
{
    // Rests on the declaration order of amf::Type: whatever stands from Array onwards counts as
    // composite, and setField() then leaves a text or integer field untouched. A new enumerator
    // has to be placed with this in mind.
    return v.type() >= amf::Type::Array;
}

// Records made here are fresh, nobody can observe them yet: they are filled through the quiet
// Record::initValue when Record offers it, else through setValue (the same conversion either way).
template <typename R> bool fillField(R& r, int index, QVariant&& v, QString* error)
{
    // Being in a template, the branch not chosen is never instantiated, so this compiles whether
    // or not Record has initValue().
    if constexpr (requires { r.initValue(index, std::move(v), error); })
        return r.initValue(index, std::move(v), error);
    else
        return r.setValue(index, v, error);
}

QVariant integerVariant(qint64 i)
{
    // Keeps the usual QVariant type int wherever the number fits. From an unsigned vector, 7
    // becomes an int, while 3000000000 is above 2147483647 and stays a qint64 instead of wrapping
    // to a negative number.
    if (i >= std::numeric_limits<int>::min() && i <= std::numeric_limits<int>::max())
        return QVariant(int(i));
    return QVariant(i);
}

}  // namespace

QString amfTypeName(const amf::Value& v)
{
    // There is no default case, so a compiler that checks enum switches can point out a type added
    // later. The return after the switch serves values outside the enumerators.
    switch (v.type()) {
    case amf::Type::Undefined: return QStringLiteral("undefined");
    case amf::Type::Null: return QStringLiteral("null");
    case amf::Type::Bool: return QStringLiteral("a Boolean");
    case amf::Type::Integer: return QStringLiteral("an integer");
    case amf::Type::Double: return QStringLiteral("a number");
    case amf::Type::String: return QStringLiteral("a text");
    case amf::Type::Date: return QStringLiteral("a date");
    case amf::Type::XmlDocument:
    case amf::Type::Xml: return QStringLiteral("XML");
    case amf::Type::ByteArray: return QStringLiteral("a byte array");
    case amf::Type::Array: return QStringLiteral("a list");
    case amf::Type::Object: {
        const amf::Object* o = v.asObject();
        return o->isAnonymous() ? QStringLiteral("an anonymous object") : QStringLiteral("a ") + o->className();
    }
    case amf::Type::VectorInt:
    case amf::Type::VectorUInt:
    case amf::Type::VectorDouble:
    case amf::Type::VectorObject: return QStringLiteral("a vector");
    case amf::Type::Dictionary: return QStringLiteral("a dictionary");
    }
    return QStringLiteral("a value");
}

void AmfReader::fail(const QString& why)
{
    // Later mismatches are often consequences of the first, so the first text is kept. A non-empty
    // m_error is also what makes convert() return false, hence `why` must not be empty.
    if (m_error.isEmpty())
        m_error = why;
}

bool AmfReader::spend(size_t values)
{
    // The count only grows, so once the limit is passed each later call fails too and the
    // remaining walk ends quickly. With a limit of 1224, visits up to 1224 pass and the next one
    // sets the error.
    m_visited += values;
    if (m_visited <= m_maxVisited)
        return true;
    fail(QStringLiteral("answer too large"));
    return false;
}

const AmfReader::Binding& AmfReader::binding(const amf::Object& o, const RecordKind* wanted)
{
    const amf::Traits* traits = &o.traits();
    // Objects of one class tend to follow each other in a list, so the last hit is tried before
    // the search. The size test covers the first call, when m_last is 0 and there is no binding
    // yet.
    if (m_last < m_bindings.size()) {
        const Binding& b = m_bindings[m_last];
        if (b.traits == traits && b.wanted == wanted)
            return b;
    }
    for (size_t i = 0; i < m_bindings.size(); ++i) {
        // Both parts make the key: the same traits can be met once where a kind is demanded and
        // once where none is, and the two may resolve differently.
        if (m_bindings[i].traits == traits && m_bindings[i].wanted == wanted) {
            m_last = i;
            return m_bindings[i];
        }
    }

    Binding b;
    b.traits = traits;
    b.wanted = wanted;
    const RecordKind* registered = o.isAnonymous() ? nullptr : AliasRegistry::lookup(o.className());
    // With no kind demanded, the registered one is used, or null, which leads to a map. With one
    // demanded, a class registered as a different kind leaves b.kind null, and asKind() reports
    // the mismatch.
    if (!wanted)
        b.kind = registered;
    else if (!registered || registered == wanted)
        b.kind = wanted;  // anonymous and unknown classes are taken by their member names
    if (b.kind) {
        // The names are looked up once here, in sealed order, so toRecord() can go from value
        // position to field index without comparing names. A name the kind lacks is stored as a
        // negative index and its value is skipped.
        b.fieldOf.reserve(traits->sealedNames.size());
        for (const QString& name : traits->sealedNames)
            b.fieldOf.push_back(b.kind->indexOf(name));
    }
    m_bindings.push_back(std::move(b));
    m_last = m_bindings.size() - 1;
    return m_bindings.back();
}

RecordPtr AmfReader::toRecord(const amf::Object& o, const Binding& b)
{
    RecordPtr r = b.kind->create();
    // The object itself counts as one visit beside its members. Over the limit an unfilled record
    // is returned, which no caller of convert() sees because the error is already set.
    if (!spend(size_t(o.size()) + 1))
        return r;
    const std::vector<amf::Value>& sealed = o.sealedValues();
    const size_t n = std::min(sealed.size(), b.fieldOf.size());
    for (size_t i = 0; i < n; ++i) {
        if (b.fieldOf[i] >= 0)
            setField(*r, b.fieldOf[i], sealed[i]);
    }
    // Dynamic members belong to the single object and not to its traits, so their names are looked
    // up each time. They come after the sealed ones and win if both name the same field.
    for (const auto& [name, value] : o.dynamicMembers()) {
        const int index = b.kind->indexOf(name);
        if (index >= 0)
            setField(*r, index, value);
    }
    return r;
}

void AmfReader::setField(Record& r, int index, const amf::Value& v)
{
    // A fresh record already holds what a missing value means (null text, 0, null list).
    if (v.isNullish())
        return;
    const FieldSpec& spec = r.kind().fields()[size_t(index)];
    // A list field is strict where the others are lenient: a value that is no list sets the error
    // and so fails the whole conversion.
    if (spec.kind == FieldKind::List) {
        if (v.isArray() || v.asVectorObject() || v.type() == amf::Type::VectorInt || v.type() == amf::Type::VectorUInt
            || v.type() == amf::Type::VectorDouble) {
            // elementKind is called to get the kind, and may be unset; the elements are then read
            // generically instead of being held to one kind.
            const RecordKind* element = spec.elementKind ? &spec.elementKind() : nullptr;
            fillField(r, index, QVariant::fromValue(makeList(readItems(v, element))), nullptr);
        } else {
            fail(QStringLiteral("%1 of %2 is %3, not a list").arg(spec.name, r.alias(), amfTypeName(v)));
        }
        return;
    }
    // One odd value in a text or integer field costs that field, not the whole answer: the field
    // keeps what a missing value means.
    if (isComposite(v))
        return;
    // No error text is asked for and the result is ignored, so a value the field cannot convert
    // does not fail the answer.
    fillField(r, index, read(v), nullptr);
}

QVariantList AmfReader::readItems(const amf::Value& v, const RecordKind* elementKind)
{
    QVariantList items;
    // Shared by arrays and object vectors. The charge comes before reserve(), so an oversized list
    // costs no memory here; the items then stay empty and the error is set.
    auto take = [&](const std::vector<amf::Value>& values) {
        if (!spend(values.size() + 1))
            return;
        items.reserve(qsizetype(values.size()));
        for (const amf::Value& e : values)
            items.append(elementKind && e.isObject() ? asKind(e, *elementKind) : read(e));
    };
    // Only the dense part of an array is taken here; read() deals with named entries before it
    // gets this far.
    if (const amf::Array* a = v.asArray()) {
        take(a->dense);
    } else if (const amf::VectorObject* vo = v.asVectorObject()) {
        take(vo->items);
    } else if (const amf::VectorInt* vi = v.asVectorInt()) {
        if (!spend(vi->items.size() + 1))
            return items;
        for (qint32 i : vi->items)
            items.append(QVariant(int(i)));
    } else if (const amf::VectorUInt* vu = v.asVectorUInt()) {
        if (!spend(vu->items.size() + 1))
            return items;
        for (quint32 i : vu->items)
            items.append(integerVariant(i));
    } else if (const amf::VectorDouble* vd = v.asVectorDouble()) {
        if (!spend(vd->items.size() + 1))
            return items;
        for (double d : vd->items)
            items.append(QVariant(d));
    }
    return items;
}

QVariant AmfReader::asKind(const amf::Value& v, const RecordKind& kind)
{
    // A null is a legitimate absence and no mismatch, so a list of records may contain invalid
    // elements.
    if (v.isNullish())
        return {};
    if (const amf::Object* o = v.asObject()) {
        const Binding& b = binding(*o, &kind);
        // Without a kind the object is of another registered class, and control falls through to
        // the error below.
        if (b.kind)
            return QVariant::fromValue(toRecord(*o, b));
    }
    fail(QStringLiteral("%1 where %2 is expected").arg(amfTypeName(v), kind.alias()));
    return {};
}

QVariant AmfReader::readObject(const amf::Object& o)
{
    const Binding& b = binding(o, nullptr);
    if (b.kind)
        return QVariant::fromValue(toRecord(o, b));
    // The class name goes in under the alias key so that toAmf() can rebuild a typed object from
    // the same map. Being inserted first, it would give way to a member of the same name.
    QVariantMap m;
    if (!spend(size_t(o.size()) + 1))
        return m;
    if (!o.isAnonymous())
        m.insert(aliasKey(), o.className());
    for (qsizetype i = 0; i < o.size(); ++i)
        m.insert(o.nameAt(i), read(o.valueAt(i)));
    return m;
}

QVariant AmfReader::read(const amf::Value& v)
{
    switch (v.type()) {
    case amf::Type::Undefined:
    case amf::Type::Null: return {};
    case amf::Type::Bool: return QVariant(v.toBool());
    case amf::Type::Integer: return integerVariant(v.toInteger());
    case amf::Type::Double: return QVariant(v.toDouble());
    case amf::Type::String:
    case amf::Type::XmlDocument:
    case amf::Type::Xml:
        // The decoder hands "" over as a null QString; it was sent as a text, so it stays one.
        return v.asString().isNull() ? QVariant(QStringLiteral("")) : QVariant(v.asString());
    case amf::Type::Date: return QVariant(v.toDateTime());
    case amf::Type::ByteArray: return QVariant(v.asByteArray());
    case amf::Type::Array: {
        const amf::Array* a = v.asArray();
        if (a->associative.empty())
            return readItems(v, nullptr);
        // A list with named entries: one map, the dense part under its indexes.
        QVariantMap m;
        if (!spend(a->dense.size() + a->associative.size() + 1))
            return m;
        // A dense part of two values and an entry "x" give the keys "0", "1" and "x". The map
        // sorts its keys as texts, so "10" comes before "2", and a named entry "0" would replace
        // the dense one.
        for (size_t i = 0; i < a->dense.size(); ++i)
            m.insert(QString::number(i), read(a->dense[i]));
        for (const auto& [key, value] : a->associative)
            m.insert(key, read(value));
        return m;
    }
    case amf::Type::Object: return readObject(*v.asObject());
    case amf::Type::VectorInt:
    case amf::Type::VectorUInt:
    case amf::Type::VectorDouble:
    case amf::Type::VectorObject: return readItems(v, nullptr);
    // Dictionary keys may be of any type, which a QVariantMap cannot hold, so the result is a list
    // of key and value pairs. Three entries cost 2 * 3 + 1 = 7 visits.
    case amf::Type::Dictionary: {
        QVariantList entries;
        if (!spend(2 * v.asDictionary()->entries.size() + 1))
            return entries;
        for (const auto& [key, value] : v.asDictionary()->entries)
            entries.append(QVariant(QVariantList{read(key), read(value)}));
        return entries;
    }
    }
    return {};
}

bool AmfReader::convert(const amf::Value& v, const ResultType& type, QVariant* out)
{
    *out = QVariant();
    // The output was cleared above, so a branch that assigns nothing, such as a null answer for a
    // list or a text, yields an invalid QVariant.
    switch (type.shape) {
    case ResultType::Shape::Untyped: *out = read(v); break;
    case ResultType::Shape::Record: *out = asKind(v, *type.kind); break;
    case ResultType::Shape::List:
        if (v.isNullish())
            break;
        // Vectors of plain numbers are refused here, although a list field accepts them, because
        // their elements could never be records.
        if (v.isArray() || v.asVectorObject())
            *out = QVariant::fromValue(makeList(readItems(v, type.kind)));
        else
            fail(QStringLiteral("%1 where a list of %2 is expected").arg(amfTypeName(v), type.kind->alias()));
        // Every element must be a record of the kind, not merely any value.
        if (m_error.isEmpty() && out->isValid()) {
            // readItems() lets a text or number in a list through as itself, and this loop turns
            // it into an error. Invalid elements, which stand for nulls, are accepted.
            for (const QVariant& e : out->value<ListPtr>()->items) {
                if (e.isValid() && e.metaType() != QMetaType::fromType<RecordPtr>()) {
                    fail(QStringLiteral("a list element is not %1").arg(type.kind->alias()));
                    break;
                }
            }
        }
        break;
    case ResultType::Shape::Boolean:
        // ECMAScript's Boolean(): an answer the server sent is never a fault for its shape alone,
        // or a booking it made would be offered again.
        if (v.isBool())
            *out = v.toBool();
        else if (v.isNullish())
            *out = false;
        else if (v.isNumber())
            *out = v.toDouble() != 0 && v.toDouble() == v.toDouble();
        else if (v.isString())
            *out = !v.asString().isEmpty();
        else
            *out = true;  // objects, lists, dates, XML, bytes: every one of them is truthy
        break;
    case ResultType::Shape::Text:
        if (v.isString())
            *out = read(v);
        else if (v.isNumber() || v.isBool() || v.isDate() || v.type() == amf::Type::Xml
                 || v.type() == amf::Type::XmlDocument)
            *out = toTextValue(read(v));
        else if (!v.isNullish())
            fail(QStringLiteral("%1 where a text is expected").arg(amfTypeName(v)));
        break;
    }
    // Errors do not stop the walk at once, so a partly filled result can exist by now. It is
    // dropped, and the caller gets either a whole value or none.
    if (!m_error.isEmpty()) {
        *out = QVariant();
        return false;
    }
    return true;
}

// ---- encoding -------------------------------------------------------------------------------

amf::Value recordToAmf(const Record& r)
{
    amf::Object o(r.alias());
    const std::vector<FieldSpec>& fields = r.kind().fields();
    // Each field is sent, set or not, in table order, which keeps the sealed member list the same
    // for every record of a kind.
    for (int i = 0; i < r.kind().fieldCount(); ++i) {
        const FieldSpec& spec = fields[size_t(i)];
        const QVariant value = r.value(i);
        switch (spec.kind) {
        case FieldKind::Text:
            o.set(spec.name, toAmf(value));  // absent (also a null QString) goes as null
            break;
        // An integer field without a value is sent as 0, since toInt() gives 0 for an invalid
        // QVariant; unlike a text it has no null form.
        case FieldKind::Integer: o.set(spec.name, amf::Value(value.toInt())); break;
        case FieldKind::List: o.set(spec.name, toAmf(value)); break;
        }
    }
    return o;
}

namespace {

amf::Array arrayOf(const QVariantList& items)
{
    amf::Array a;
    a.dense.reserve(size_t(items.size()));
    for (const QVariant& e : items)
        a.dense.push_back(toAmf(e));
    return a;
}

// One body for QVariantMap and QVariantHash. A map holding "$alias" with text "A" and x with 1
// becomes an object of class A with the single member x; the alias names the class and is not sent
// as a member.
template <typename Map> amf::Value objectOf(const Map& m)
{
    const auto alias = m.constFind(aliasKey());
    const bool typed =
        alias != m.cend() && alias->metaType() == QMetaType::fromType<QString>() && !alias->toString().isEmpty();
    amf::Object o = typed ? amf::Object(alias->toString()) : amf::Object();
    for (auto it = m.cbegin(); it != m.cend(); ++it) {
        if (it.key() != aliasKey())
            o.set(it.key(), toAmf(it.value()));
    }
    return o;
}

}  // namespace

amf::Value toAmf(const QVariant& v)
{
    if (!v.isValid())
        return nullptr;
    const QMetaType type = v.metaType();
    // RecordPtr and ListPtr get their type ids at run time, so they cannot be case labels and are
    // compared before the switch. A null pointer inside either is sent as null.
    if (type == QMetaType::fromType<RecordPtr>()) {
        const RecordPtr r = v.value<RecordPtr>();
        return r ? recordToAmf(*r) : amf::Value(nullptr);
    }
    if (type == QMetaType::fromType<ListPtr>()) {
        const ListPtr l = v.value<ListPtr>();
        return l ? amf::Value(arrayOf(l->items)) : amf::Value(nullptr);
    }
    switch (type.id()) {
    case QMetaType::Nullptr: return nullptr;
    case QMetaType::Bool: return v.toBool();
    // The integer types listed here all fit into a signed 64-bit value, so one conversion serves
    // them without loss.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong: return amf::Value(v.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        // Above 9223372036854775807 the value would turn negative as a qint64, so it goes as a
        // double, which keeps the size but not necessarily the last digits.
        const qulonglong u = v.toULongLong();
        return u <= qulonglong(std::numeric_limits<qint64>::max()) ? amf::Value(qint64(u)) : amf::Value(double(u));
    }
    case QMetaType::Float:
    case QMetaType::Double: return v.toDouble();
    case QMetaType::QString: {
        const QString s = v.toString();
        // An empty but non-null text stays a text; only the null QString means absent.
        return s.isNull() ? amf::Value(nullptr) : amf::Value(s);
    }
    case QMetaType::QByteArray: return v.toByteArray();
    case QMetaType::QDateTime: return amf::Value::fromDateTime(v.toDateTime());
    // A date has no time of day, so midnight UTC is sent, and the value does not depend on the
    // time zone of this machine.
    case QMetaType::QDate: return amf::Value::fromDateTime(v.toDate().startOfDay(Qt::UTC));
    case QMetaType::QStringList:
    case QMetaType::QVariantList: return arrayOf(v.toList());
    case QMetaType::QVariantMap: return objectOf(v.toMap());
    case QMetaType::QVariantHash: return objectOf(v.toHash());
    default: break;
    }
    // A record handed over from QML, or as a typed shared pointer.
    if (type.flags().testFlag(QMetaType::PointerToQObject) || v.canConvert<QObject*>()) {
        // A QObject that is no Record falls through to the text conversion below.
        QObject* object = v.value<QObject*>();
        if (!object)
            return nullptr;
        if (const Record* r = qobject_cast<const Record*>(object))
            return recordToAmf(*r);
    }
    // The last resort: a type without its own case goes as its text if Qt can make one, and
    // otherwise as null, with no error raised.
    if (v.canConvert<QString>())
        return v.toString();
    return nullptr;
}

}  // namespace orvanta
