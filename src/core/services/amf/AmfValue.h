#pragma once
// The generic AMF value model: what the decoders produce and the encoders consume. QtCore only.
//
// A Value is 32 bytes: scalars inline, strings and byte arrays as implicitly shared Qt containers,
// composites (objects, arrays, vectors, dictionaries) behind shared pointers to immutable data, so
// copying a Value never copies a tree and a decoded answer can be handed between threads.
// Composites are built first (Object, Array, ...) and then wrapped; once wrapped they are read-only,
// which also means no cycles can be made through this API.

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

namespace amf {

namespace detail {
class Amf3Reader;
class Amf0Reader;
}  // namespace detail

class Value;
class Object;
struct Array;
struct VectorInt;
struct VectorUInt;
struct VectorDouble;
struct VectorObject;
struct Dictionary;

// Every kind of value either AMF version can carry (AMF 0 values map onto the same kinds).
// Scalars first, then the kinds holding a Qt container, then those behind a shared pointer.
enum class Type : quint8 {
    Undefined,
    Null,
    Bool,
    Integer,  // AMF 3 integer; values built by us may hold any 64-bit integer
    Double,
    Date,  // milliseconds since the epoch, UTC
    String,
    XmlDocument,  // legacy flash.xml.XMLDocument (AMF 3 0x07, AMF 0 0x0F)
    Xml,  // E4X XML (AMF 3 0x0B)
    ByteArray,
    Array,
    Object,
    VectorInt,
    VectorUInt,
    VectorDouble,
    VectorObject,
    Dictionary,
};

// Tag types that say which kind a number or text is meant to be.
struct Date {
    double msSinceEpoch = 0;
};
struct XmlDocument {
    QString text;
};
struct Xml {
    QString text;
};

// One AMF value. Cheap to copy; see the file comment.
class Value {
public:
    Value() noexcept : m_type(Type::Undefined), m_i(0) { }
    Value(std::nullptr_t) noexcept : m_type(Type::Null), m_i(0) { }
    Value(bool b) noexcept : m_type(Type::Bool), m_b(b) { }
    Value(int i) noexcept : m_type(Type::Integer), m_i(i) { }
    Value(unsigned i) noexcept : m_type(Type::Integer), m_i(i) { }
    Value(long i) noexcept : m_type(Type::Integer), m_i(i) { }
    Value(long long i) noexcept : m_type(Type::Integer), m_i(i) { }
    // Above the 64-bit signed range: a double.
    Value(unsigned long i) noexcept : Value((unsigned long long)(i)) { }
    Value(unsigned long long i) noexcept
        : m_type(i > 0x7FFFFFFFFFFFFFFFull ? Type::Double : Type::Integer), m_i(qint64(i & 0x7FFFFFFFFFFFFFFFull))
    {
        if (m_type == Type::Double)
            m_d = double(i);
    }
    Value(double d) noexcept : m_type(Type::Double), m_d(d) { }
    Value(const QString& s) : m_type(Type::String), m_s(s) { }
    Value(QString&& s) noexcept : m_type(Type::String), m_s(std::move(s)) { }
    // UTF-8 text (QT_NO_CAST_FROM_ASCII forbids the implicit QString route).
    Value(const char* utf8) : m_type(Type::String), m_s(QString::fromUtf8(utf8)) { }
    // Catches a stray pointer that would otherwise silently become a bool.
    Value(const void*) = delete;
    Value(const QByteArray& bytes) : m_type(Type::ByteArray), m_bytes(bytes) { }
    Value(QByteArray&& bytes) noexcept : m_type(Type::ByteArray), m_bytes(std::move(bytes)) { }
    Value(Date d) noexcept : m_type(Type::Date), m_d(d.msSinceEpoch) { }
    Value(XmlDocument x) : m_type(Type::XmlDocument), m_s(std::move(x.text)) { }
    Value(Xml x) : m_type(Type::Xml), m_s(std::move(x.text)) { }
    Value(Object o);
    Value(Array a);
    Value(VectorInt v);
    Value(VectorUInt v);
    Value(VectorDouble v);
    Value(VectorObject v);
    Value(Dictionary d);
    Value(std::shared_ptr<const Object> o) noexcept;
    Value(std::shared_ptr<const Array> a) noexcept;

    Value(const Value& o) { copyFrom(o); }
    Value(Value&& o) noexcept { moveFrom(std::move(o)); }
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value() { destroy(); }

    static Value fromDateTime(const QDateTime& dt) { return Value(Date{double(dt.toMSecsSinceEpoch())}); }

    Type type() const noexcept { return m_type; }
    bool isUndefined() const noexcept { return m_type == Type::Undefined; }
    bool isNull() const noexcept { return m_type == Type::Null; }
    // Null or undefined: "no value" for every practical purpose.
    bool isNullish() const noexcept { return m_type <= Type::Null; }
    bool isBool() const noexcept { return m_type == Type::Bool; }
    bool isInteger() const noexcept { return m_type == Type::Integer; }
    bool isDouble() const noexcept { return m_type == Type::Double; }
    bool isNumber() const noexcept { return m_type == Type::Integer || m_type == Type::Double; }
    bool isString() const noexcept { return m_type == Type::String; }
    bool isDate() const noexcept { return m_type == Type::Date; }
    bool isByteArray() const noexcept { return m_type == Type::ByteArray; }
    bool isObject() const noexcept { return m_type == Type::Object; }
    bool isArray() const noexcept { return m_type == Type::Array; }

    // Plain accessors: the value when the kind matches, else the neutral value (false, 0, empty).
    bool toBool() const noexcept { return m_type == Type::Bool && m_b; }
    // An integer as is; a finite double truncated when it fits in 64 bits; else 0.
    qint64 toInteger() const noexcept;
    // An integer, double or date as a double; else 0.
    double toDouble() const noexcept;
    // The text of a String, XmlDocument or Xml value; else an empty string.
    const QString& asString() const noexcept;
    const QByteArray& asByteArray() const noexcept;
    double dateMs() const noexcept { return m_type == Type::Date ? m_d : 0.0; }
    QDateTime toDateTime() const;  // UTC

    // Composite accessors: null when the kind does not match.
    const Object* asObject() const noexcept;
    const Array* asArray() const noexcept;
    const VectorInt* asVectorInt() const noexcept;
    const VectorUInt* asVectorUInt() const noexcept;
    const VectorDouble* asVectorDouble() const noexcept;
    const VectorObject* asVectorObject() const noexcept;
    const Dictionary* asDictionary() const noexcept;
    std::shared_ptr<const Object> objectPtr() const;
    std::shared_ptr<const Array> arrayPtr() const;

    // Member of an object (or associative entry of an array) by name; undefined when absent.
    const Value& operator[](QStringView name) const noexcept;
    // Dense element of an array (or item of an object vector); undefined when absent.
    const Value& operator[](qsizetype index) const noexcept;
    const Value& operator[](int index) const noexcept { return (*this)[qsizetype(index)]; }

    // Deep, structural comparison (an integer never equals a double; NaN equals NaN).
    friend bool operator==(const Value& a, const Value& b);
    friend bool operator!=(const Value& a, const Value& b) { return !(a == b); }

    // Shared immutable undefined, for "not found" results.
    static const Value& undefined() noexcept;

private:
    friend class detail::Amf3Reader;
    friend class detail::Amf0Reader;
    Value(Type t, std::shared_ptr<const void> p) noexcept : m_type(t), m_p(std::move(p)) { }
    void copyFrom(const Value& o)
    {
        if (o.m_type < Type::String) {
            m_type = o.m_type;
            m_i = o.m_i;  // the widest scalar member carries every scalar bit pattern
        } else {
            copyContainer(o);
        }
    }
    void moveFrom(Value&& o) noexcept
    {
        if (o.m_type < Type::String) {
            m_type = o.m_type;
            m_i = o.m_i;
        } else {
            moveContainer(std::move(o));
        }
    }
    void destroy() noexcept
    {
        if (m_type >= Type::String)
            destroyContainer();
    }
    void copyContainer(const Value& o);
    void moveContainer(Value&& o) noexcept;
    void destroyContainer() noexcept;
    static bool holdsString(Type t) noexcept { return t >= Type::String && t <= Type::Xml; }
    static bool holdsPointer(Type t) noexcept { return t >= Type::Array; }

    Type m_type;
    union {
        bool m_b;
        qint64 m_i;
        double m_d;
        QString m_s;
        QByteArray m_bytes;
        std::shared_ptr<const void> m_p;
    };
};

// The class definition (traits) of objects: shared by every object of one class in a decoded answer,
// which is what lets a record converter resolve member names once per class instead of per object.
struct Traits {
    QString className;  // alias; empty for an anonymous object
    std::vector<QString> sealedNames;  // in wire order
    bool dynamic = false;
    bool externalizable = false;  // only seen while decoding; decoded objects never keep it

    // Index of a sealed member, -1 when none.
    int indexOf(QStringView name) const noexcept;
};

// A typed or anonymous object: sealed members (named by its traits), then dynamic members, in
// wire order, with lookup by name.
class Object {
public:
    // An anonymous dynamic object ({...} on the wire).
    Object();
    // A typed, sealed, non-dynamic object: members added by set() become sealed members.
    explicit Object(const QString& className);
    // An object of the given class with every sealed member undefined.
    explicit Object(std::shared_ptr<const Traits> traits);

private:
    struct Decoding { };

public:
    // For the decoders: members are appended as they are read.
    Object(Decoding, std::shared_ptr<const Traits> traits) noexcept : m_traits(std::move(traits)) { }

    const QString& className() const noexcept { return m_traits->className; }
    bool isAnonymous() const noexcept { return m_traits->className.isEmpty(); }
    bool isDynamic() const noexcept { return m_traits->dynamic; }
    const Traits& traits() const noexcept { return *m_traits; }
    const std::shared_ptr<const Traits>& sharedTraits() const noexcept { return m_traits; }

    // All members in wire order: sealed, then dynamic.
    qsizetype size() const noexcept { return qsizetype(m_sealed.size()) + qsizetype(m_dynamic.size()); }
    const QString& nameAt(qsizetype i) const noexcept;
    const Value& valueAt(qsizetype i) const noexcept;
    const std::vector<Value>& sealedValues() const noexcept { return m_sealed; }
    const std::vector<std::pair<QString, Value>>& dynamicMembers() const noexcept { return m_dynamic; }

    // Lookup by name: sealed members first, then dynamic ones. Null / undefined when absent.
    const Value* find(QStringView name) const noexcept;
    const Value& value(QStringView name) const noexcept;
    const Value& operator[](QStringView name) const noexcept { return value(name); }
    bool contains(QStringView name) const noexcept { return find(name) != nullptr; }

    // Replaces the member of that name, else appends it: to the sealed members of a non-dynamic
    // object, to the dynamic ones of a dynamic object. Returns *this for chaining.
    Object& set(const QString& name, Value v);
    // Appends a dynamic member (makes the object dynamic); does not check for a duplicate name.
    Object& addDynamic(const QString& name, Value v);
    void setDynamic(bool dynamic);

private:
    friend class detail::Amf3Reader;
    friend class detail::Amf0Reader;
    Traits& ownTraits();  // copy-on-write of shared traits

    std::shared_ptr<const Traits> m_traits;
    std::vector<Value> m_sealed;
    std::vector<std::pair<QString, Value>> m_dynamic;
};

// Reads a fixed list of members from many objects: names are resolved once per class (traits) and
// then read by position, which is what a list of a thousand records needs. Keeps a small cache, so
// use one per thread.
class MemberIndex {
public:
    explicit MemberIndex(std::vector<QString> names) : m_names(std::move(names)) { }

    qsizetype size() const noexcept { return qsizetype(m_names.size()); }
    const QString& name(qsizetype field) const noexcept { return m_names[size_t(field)]; }
    // Member `name(field)` of o; undefined when o has none.
    const Value& get(const Object& o, qsizetype field) const noexcept;
    // Null when o has no such member.
    const Value* find(const Object& o, qsizetype field) const noexcept;

private:
    void resolve(const Object& o) const;

    std::vector<QString> m_names;
    mutable std::shared_ptr<const Traits> m_traits;  // held, so its address cannot be reused
    mutable std::vector<int> m_slots;  // sealed index per field, -1: look in dynamic members
};

// An AMF array: the dense part (what a list is) and the associative part (string keys).
struct Array {
    std::vector<Value> dense;
    std::vector<std::pair<QString, Value>> associative;

    Array() = default;
    Array(std::vector<Value> items) : dense(std::move(items)) { }
    Array(std::initializer_list<Value> items) : dense(items) { }
    qsizetype size() const noexcept { return qsizetype(dense.size()); }
    const Value& at(qsizetype i) const noexcept;
    const Value* find(QStringView key) const noexcept;  // associative part
};

// The four typed vectors of AMF 3; `fixed` is the wire's fixed-length flag.
struct VectorInt {
    std::vector<qint32> items;
    bool fixed = false;
};
struct VectorUInt {
    std::vector<quint32> items;
    bool fixed = false;
};
struct VectorDouble {
    std::vector<double> items;
    bool fixed = false;
};
struct VectorObject {
    QString typeName;  // element class name, empty for "*"
    std::vector<Value> items;
    bool fixed = false;
};

// AMF 3 dictionary: keys may be any value, kept in wire order.
struct Dictionary {
    std::vector<std::pair<Value, Value>> entries;
    bool weakKeys = false;
};

// Readable one-line form, for logs and test failures.
QString toDebugString(const Value& v, int maxDepth = 8);

}  // namespace amf
