/*
 * Implements the tagged value that AMF data is held in, with its object, array and lookup helpers.
 * A type tag selects the live member of a Value: scalars, strings and byte arrays sit inline,
 * while the larger containers hang behind a shared pointer to a const payload, so copies share it.
 * Reads are forgiving: a wrong type, unknown name or bad index gives undefined, null, zero or
 * empty instead of an error. An Object keeps its sealed values parallel to the names in its
 * Traits, which many objects may share, so edits go through ownTraits(), which clones shared
 * traits first. MemberIndex builds on that rule by caching name positions for as long as the
 * traits pointer stays the same. The last part renders a value as text, limited in depth and
 * length.
 */
#include "AmfValue.h"

#include <cmath>
#include <cstring>

namespace amf {

static_assert(sizeof(Value) <= 32, "a Value is meant to stay small: scalars inline, the rest shared");

// ---- Value ----------------------------------------------------------------------------------

Value::Value(Object o) : m_type(Type::Object), m_p(std::make_shared<const Object>(std::move(o))) { }
// The payload is const once wrapped, which is what lets copies of a Value share it. The shared_ptr
// remembers the deleter of the real type, so holding it as const void still destroys an Array as
// an Array.
Value::Value(Array a) : m_type(Type::Array), m_p(std::make_shared<const Array>(std::move(a))) { }
Value::Value(VectorInt v) : m_type(Type::VectorInt), m_p(std::make_shared<const VectorInt>(std::move(v))) { }
Value::Value(VectorUInt v) : m_type(Type::VectorUInt), m_p(std::make_shared<const VectorUInt>(std::move(v))) { }
Value::Value(VectorDouble v) : m_type(Type::VectorDouble), m_p(std::make_shared<const VectorDouble>(std::move(v))) { }
Value::Value(VectorObject v) : m_type(Type::VectorObject), m_p(std::make_shared<const VectorObject>(std::move(v))) { }
Value::Value(Dictionary d) : m_type(Type::Dictionary), m_p(std::make_shared<const Dictionary>(std::move(d))) { }

// A null pointer becomes a Null value, so a Type::Object built here has a payload behind it.
// Placement new is needed because no shared_ptr lives in the storage yet, and assigning to m_p
// would act on an unconstructed one.
Value::Value(std::shared_ptr<const Object> o) noexcept
{
    if (o) {
        m_type = Type::Object;
        new (&m_p) std::shared_ptr<const void>(std::move(o));
    } else {
        m_type = Type::Null;
        m_i = 0;
    }
}

Value::Value(std::shared_ptr<const Array> a) noexcept
{
    if (a) {
        m_type = Type::Array;
        new (&m_p) std::shared_ptr<const void>(std::move(a));
    } else {
        m_type = Type::Null;
        m_i = 0;
    }
}

// Expects `o` to hold a container type and this value to have no live container member. The last
// branch takes any remaining type for a shared payload, so a scalar must not get here: its bits
// would be read as a shared_ptr.
void Value::copyContainer(const Value& o)
{
    m_type = o.m_type;
    if (holdsString(m_type))
        new (&m_s) QString(o.m_s);
    else if (m_type == Type::ByteArray)
        new (&m_bytes) QByteArray(o.m_bytes);
    else
        new (&m_p) std::shared_ptr<const void>(o.m_p);
}

// Same preconditions as copyContainer(). Only the member is moved: `o` keeps its tag here, and its
// moved-from member is still constructed and still has to be destroyed.
void Value::moveContainer(Value&& o) noexcept
{
    m_type = o.m_type;
    if (holdsString(m_type))
        new (&m_s) QString(std::move(o.m_s));
    else if (m_type == Type::ByteArray)
        new (&m_bytes) QByteArray(std::move(o.m_bytes));
    else
        new (&m_p) std::shared_ptr<const void>(std::move(o.m_p));
}

// Ends the lifetime of the member the tag names but leaves the tag as it is. The caller must
// construct a new member or set a new type before the value is read or destroyed again.
void Value::destroyContainer() noexcept
{
    if (holdsString(m_type))
        m_s.~QString();
    else if (m_type == Type::ByteArray)
        m_bytes.~QByteArray();
    else
        m_p.~shared_ptr();
}

Value& Value::operator=(const Value& o)
{
    if (this != &o) {
        // The copy is made before the old content goes. In `v = v[0]` the source lives inside the
        // payload of `v`, and destroying first could free it before it is read; a copy that throws
        // also leaves the target unchanged.
        Value tmp(o);
        destroy();
        moveFrom(std::move(tmp));
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept
{
    // Without this test a self-move would destroy the member and then move from it.
    if (this != &o) {
        destroy();
        moveFrom(std::move(o));
    }
    return *this;
}

// One shared instance answers failed lookups, so they can return a reference that never dangles. A
// member that is missing and one that holds undefined look the same through such a reference; use
// find() to tell them apart.
const Value& Value::undefined() noexcept
{
    static const Value v;
    return v;
}

qint64 Value::toInteger() const noexcept
{
    if (m_type == Type::Integer)
        return m_i;
    // As a double the limit is exactly 2^63, and both ends are excluded, so the cast cannot
    // overflow. The fraction is cut towards zero: 3.9 gives 3 and -3.9 gives -3. NaN, infinities
    // and values outside the range fall through to 0.
    if (m_type == Type::Double && std::isfinite(m_d) && m_d > -9.2233720368547758e18 && m_d < 9.2233720368547758e18)
        return qint64(m_d);
    return 0;
}

double Value::toDouble() const noexcept
{
    switch (m_type) {
    case Type::Integer: return double(m_i);
    case Type::Double:
    // A Date answers with its raw milliseconds here, whereas toInteger() returns 0 for it.
    case Type::Date: return m_d;
    default: return 0.0;
    }
}

QDateTime Value::toDateTime() const
{
    const double ms = dateMs();
    // The limit is 100,000,000 days of 86,400,000 ms on either side of 1970. Testing before the
    // cast also keeps qint64(ms) within range; an invalid QDateTime reports the failure.
    if (!(std::fabs(ms) <= 8.64e15))  // the ECMAScript date range; also rejects NaN
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

// The XML types answer too, since they share the string member. The reference points into this
// value, so it must not outlive it or be kept across an assignment.
const QString& Value::asString() const noexcept
{
    static const QString empty;
    return holdsString(m_type) ? m_s : empty;
}

const QByteArray& Value::asByteArray() const noexcept
{
    static const QByteArray empty;
    return m_type == Type::ByteArray ? m_bytes : empty;
}

// clang-format off
#define AMF_PTR_ACCESSOR(Name, T)                                                                  \
    const T* Value::Name() const noexcept                                                          \
    {                                                                                              \
        return m_type == Type::T ? static_cast<const T*>(m_p.get()) : nullptr;                    \
    }
// clang-format on
AMF_PTR_ACCESSOR(asObject, Object)
AMF_PTR_ACCESSOR(asArray, Array)
AMF_PTR_ACCESSOR(asVectorInt, VectorInt)
AMF_PTR_ACCESSOR(asVectorUInt, VectorUInt)
AMF_PTR_ACCESSOR(asVectorDouble, VectorDouble)
AMF_PTR_ACCESSOR(asVectorObject, VectorObject)
AMF_PTR_ACCESSOR(asDictionary, Dictionary)
#undef AMF_PTR_ACCESSOR

std::shared_ptr<const Object> Value::objectPtr() const
{
    // Shares ownership, so the object outlives this Value if need be; the raw pointer from
    // asObject() is good only while some owner remains.
    return m_type == Type::Object ? std::static_pointer_cast<const Object>(m_p) : nullptr;
}

std::shared_ptr<const Array> Value::arrayPtr() const
{
    return m_type == Type::Array ? std::static_pointer_cast<const Array>(m_p) : nullptr;
}

// Because a miss yields undefined, and indexing undefined yields undefined again, lookups can be
// chained through several levels with one check at the end. On an array only the associative part
// is searched.
const Value& Value::operator[](QStringView name) const noexcept
{
    if (const Object* o = asObject())
        return o->value(name);
    if (const Array* a = asArray()) {
        if (const Value* v = a->find(name))
            return *v;
    }
    return undefined();
}

const Value& Value::operator[](qsizetype index) const noexcept
{
    if (const Array* a = asArray())
        return a->at(index);
    // The int, uint and double vectors store plain numbers, so there is no Value to refer to and
    // they end up as undefined.
    if (const VectorObject* vo = asVectorObject()) {
        if (index >= 0 && size_t(index) < vo->items.size())
            return vo->items[size_t(index)];
    }
    return undefined();
}

namespace {

bool sameDouble(double a, double b)
{
    // NaN counts as equal to NaN, unlike plain ==, so that a value holding one equals its own
    // copy. 0.0 and -0.0 are equal as well.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Compares position by position, so order matters: {a: 1, b: 2} differs from {b: 2, a: 1}.
template <typename P> bool samePairs(const std::vector<P>& a, const std::vector<P>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].first == b[i].first) || !(a[i].second == b[i].second))
            return false;
    }
    return true;
}

}  // namespace

bool operator==(const Value& a, const Value& b)
{
    // No numeric conversion takes place: Integer 1 and Double 1.0 are different values.
    if (a.m_type != b.m_type)
        return false;
    switch (a.m_type) {
    case Type::Undefined:
    case Type::Null: return true;
    case Type::Bool: return a.m_b == b.m_b;
    case Type::Integer: return a.m_i == b.m_i;
    case Type::Double:
    case Type::Date: return sameDouble(a.m_d, b.m_d);
    case Type::String:
    case Type::XmlDocument:
    case Type::Xml: return a.m_s == b.m_s;
    case Type::ByteArray: return a.m_bytes == b.m_bytes;
    default: break;
    }
    // Only types held through m_p get this far. Copies share their payload, so this spares them
    // the deep comparison below.
    if (a.m_p == b.m_p)
        return true;
    switch (a.m_type) {
    case Type::Array: {
        const Array& x = *a.asArray();
        const Array& y = *b.asArray();
        return x.dense == y.dense && samePairs(x.associative, y.associative);
    }
    case Type::Object: {
        const Object& x = *a.asObject();
        const Object& y = *b.asObject();
        const Traits& tx = x.traits();
        const Traits& ty = y.traits();
        // Traits are compared by content, so separately built objects can be equal. The same
        // member being sealed in one object and dynamic in the other makes them unequal.
        return tx.className == ty.className && tx.dynamic == ty.dynamic && tx.sealedNames == ty.sealedNames
            && x.sealedValues() == y.sealedValues() && samePairs(x.dynamicMembers(), y.dynamicMembers());
    }
    case Type::VectorInt:
        return a.asVectorInt()->fixed == b.asVectorInt()->fixed && a.asVectorInt()->items == b.asVectorInt()->items;
    case Type::VectorUInt:
        return a.asVectorUInt()->fixed == b.asVectorUInt()->fixed && a.asVectorUInt()->items == b.asVectorUInt()->items;
    case Type::VectorDouble: {
        const auto& x = *a.asVectorDouble();
        const auto& y = *b.asVectorDouble();
        if (x.fixed != y.fixed || x.items.size() != y.items.size())
            return false;
        // Comparing the two vectors with == would use the plain double comparison and fail on NaN.
        for (size_t i = 0; i < x.items.size(); ++i) {
            if (!sameDouble(x.items[i], y.items[i]))
                return false;
        }
        return true;
    }
    case Type::VectorObject: {
        const auto& x = *a.asVectorObject();
        const auto& y = *b.asVectorObject();
        return x.fixed == y.fixed && x.typeName == y.typeName && x.items == y.items;
    }
    case Type::Dictionary: {
        const auto& x = *a.asDictionary();
        const auto& y = *b.asDictionary();
        return x.weakKeys == y.weakKeys && samePairs(x.entries, y.entries);
    }
    default: return false;
    }
}

// ---- Traits / Object / Array --------------------------------------------------------------------

namespace {

// Inline equality for short member names: size, last character, then the bytes. Faster than the
// general string comparison on names that mostly share their length and prefix.
inline bool sameName(const QString& a, QStringView b) noexcept
{
    const qsizetype n = b.size();
    if (a.size() != n)
        return false;
    // Must come before the last-character test, which would otherwise read index -1.
    if (n == 0)
        return true;
    const QChar* x = a.constData();
    const QChar* y = b.data();
    return x[n - 1] == y[n - 1] && std::memcmp(x, y, size_t(n) * sizeof(QChar)) == 0;
}

}  // namespace

int Traits::indexOf(QStringView name) const noexcept
{
    const size_t count = sealedNames.size();
    for (size_t i = 0; i < count; ++i) {
        if (sameName(sealedNames[i], name))
            return int(i);
    }
    return -1;
}

namespace {

// The static pointer here keeps one reference for good, so an object using these traits never sees
// a use count of 1. ownTraits() therefore clones them, and editing one anonymous object cannot
// alter the others.
const std::shared_ptr<const Traits>& anonymousTraits()
{
    static const std::shared_ptr<const Traits> t = [] {
        auto tr = std::make_shared<Traits>();
        tr->dynamic = true;
        return std::shared_ptr<const Traits>(std::move(tr));
    }();
    return t;
}

}  // namespace

Object::Object() : m_traits(anonymousTraits()) { }

Object::Object(const QString& className)
{
    auto t = std::make_shared<Traits>();
    t->className = className;
    m_traits = std::move(t);
}

Object::Object(std::shared_ptr<const Traits> traits) : m_traits(std::move(traits))
{
    if (!m_traits)
        m_traits = anonymousTraits();
    // Establishes the invariant that there is one sealed value per sealed name; each starts as
    // undefined until set.
    m_sealed.resize(m_traits->sealedNames.size());
}

// Indices run through the sealed members first, then the dynamic ones: with two sealed and one
// dynamic, index 2 is m_dynamic[0]. valueAt() uses the same order, so the two can be paired in a
// loop.
const QString& Object::nameAt(qsizetype i) const noexcept
{
    static const QString empty;
    if (i < 0)
        return empty;
    const size_t k = size_t(i);
    if (k < m_sealed.size())
        return m_traits->sealedNames[k];
    // k is at least m_sealed.size() by now, so the unsigned subtraction cannot wrap.
    if (k - m_sealed.size() < m_dynamic.size())
        return m_dynamic[k - m_sealed.size()].first;
    return empty;
}

const Value& Object::valueAt(qsizetype i) const noexcept
{
    if (i < 0)
        return Value::undefined();
    const size_t k = size_t(i);
    if (k < m_sealed.size())
        return m_sealed[k];
    if (k - m_sealed.size() < m_dynamic.size())
        return m_dynamic[k - m_sealed.size()].second;
    return Value::undefined();
}

const Value* Object::find(QStringView name) const noexcept
{
    // A sealed member hides a dynamic one of the same name.
    const int i = m_traits->indexOf(name);
    if (i >= 0 && size_t(i) < m_sealed.size())
        return &m_sealed[size_t(i)];
    for (const auto& [k, v] : m_dynamic) {
        if (sameName(k, name))
            return &v;
    }
    return nullptr;
}

const Value& Object::value(QStringView name) const noexcept
{
    const Value* v = find(name);
    return v ? *v : Value::undefined();
}

// Copy on write: traits held by anyone else, another object or a MemberIndex, are cloned before
// the edit. Call it for every change to traits, or the change would show up in unrelated objects.
Traits& Object::ownTraits()
{
    if (m_traits.use_count() != 1)
        m_traits = std::make_shared<Traits>(*m_traits);
    return const_cast<Traits&>(*m_traits);  // sole owner: we created it non-const
}

Object& Object::set(const QString& name, Value v)
{
    const int i = m_traits->indexOf(name);
    if (i >= 0 && size_t(i) < m_sealed.size()) {
        m_sealed[size_t(i)] = std::move(v);
        return *this;
    }
    for (auto& [k, dv] : m_dynamic) {
        if (k == name) {
            dv = std::move(v);
            return *this;
        }
    }
    // An unknown name extends the object according to its kind. For a non-dynamic object the name
    // and the value must be appended together to keep both lists the same length.
    if (m_traits->dynamic) {
        m_dynamic.emplace_back(name, std::move(v));
    } else {
        ownTraits().sealedNames.push_back(name);
        m_sealed.push_back(std::move(v));
    }
    return *this;
}

Object& Object::addDynamic(const QString& name, Value v)
{
    if (!m_traits->dynamic)
        ownTraits().dynamic = true;
    // Appends without searching, so a repeated name makes a second entry and find() still returns
    // the first. Use set() to replace.
    m_dynamic.emplace_back(name, std::move(v));
    return *this;
}

void Object::setDynamic(bool dynamic)
{
    if (m_traits->dynamic == dynamic)
        return;
    ownTraits().dynamic = dynamic;
    if (!dynamic) {
        // Former dynamic members become sealed ones, so nothing is lost on the wire.
        Traits& t = ownTraits();
        // Appending after the existing sealed members keeps every index of nameAt() and valueAt()
        // unchanged: with two sealed and one dynamic, the latter stays at index 2.
        for (auto& [k, v] : m_dynamic) {
            t.sealedNames.push_back(k);
            m_sealed.push_back(std::move(v));
        }
        m_dynamic.clear();
    }
}

// Holding the shared pointer keeps the traits alive and their use count above 1, so the object
// cannot edit them in place and the cached slots stay right. A name that is not sealed gets slot
// -1. Although const, this rewrites the cache, so threads must not use one index at the same time.
void MemberIndex::resolve(const Object& o) const
{
    m_traits = o.sharedTraits();
    m_slots.resize(m_names.size());
    for (size_t i = 0; i < m_names.size(); ++i)
        m_slots[i] = m_traits->indexOf(m_names[i]);
}

const Value* MemberIndex::find(const Object& o, qsizetype field) const noexcept
{
    if (field < 0 || size_t(field) >= m_names.size())
        return nullptr;
    // Objects decoded with the same traits skip the name search; alternating between different
    // traits resolves anew each time.
    if (m_traits.get() != &o.traits()) {
        try {
            resolve(o);
        } catch (...) {  // out of memory: fall back to the plain lookup
            // resolve() stores the traits before it fills the slots, so after a failure they could
            // seem to match a stale table. Clearing them forces a fresh attempt on the next call.
            m_traits.reset();
            return o.find(m_names[size_t(field)]);
        }
    }
    const int slot = m_slots[size_t(field)];
    if (slot >= 0 && size_t(slot) < o.sealedValues().size())
        return &o.sealedValues()[size_t(slot)];
    return o.find(m_names[size_t(field)]);  // dynamic member, or none
}

const Value& MemberIndex::get(const Object& o, qsizetype field) const noexcept
{
    const Value* v = find(o, field);
    return v ? *v : Value::undefined();
}

const Value& Array::at(qsizetype i) const noexcept
{
    return i >= 0 && size_t(i) < dense.size() ? dense[size_t(i)] : Value::undefined();
}

// Looks at named entries only: the key "0" does not reach dense[0].
const Value* Array::find(QStringView key) const noexcept
{
    for (const auto& [k, v] : associative) {
        if (k == key)
            return &v;
    }
    return nullptr;
}

// ---- debug text ------------------------------------------------------------------------------

namespace {

void debugText(QString& out, const Value& v, int depth)
{
    // Checked only on entry, so the limit is approximate: one long string or number vector is
    // still written whole.
    if (out.size() > 4000) {
        out += QStringLiteral("...");
        return;
    }
    switch (v.type()) {
    case Type::Undefined: out += QStringLiteral("undefined"); return;
    case Type::Null: out += QStringLiteral("null"); return;
    case Type::Bool: out += v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); return;
    case Type::Integer: out += QString::number(v.toInteger()); return;
    // The suffix tells a Double from an Integer: 3.0 prints as 3d, the integer as 3. 17
    // significant digits are enough to identify any double exactly.
    case Type::Double: out += QString::number(v.toDouble(), 'g', 17) + QStringLiteral("d"); return;
    case Type::String: out += u'"' + v.asString() + u'"'; return;
    case Type::Date: out += QStringLiteral("Date(") + v.toDateTime().toString(Qt::ISODateWithMs) + u')'; return;
    case Type::XmlDocument: out += QStringLiteral("XmlDocument(") + v.asString() + u')'; return;
    case Type::Xml: out += QStringLiteral("Xml(") + v.asString() + u')'; return;
    case Type::ByteArray:
        out += QStringLiteral("ByteArray(") + QString::fromLatin1(v.asByteArray().toHex()) + u')';
        return;
    default: break;
    }
    // Scalars have returned by now, so depth limits containers only. With depth 1, the array [1,
    // [2]] prints as [1, {...}].
    if (depth <= 0) {
        out += QStringLiteral("{...}");
        return;
    }
    auto list = [&](auto begin, auto end, auto each) {
        bool first = true;
        for (auto it = begin; it != end; ++it) {
            if (!first)
                out += QStringLiteral(", ");
            first = false;
            each(*it);
        }
    };
    switch (v.type()) {
    case Type::Array: {
        const Array& a = *v.asArray();
        out += u'[';
        list(a.dense.begin(), a.dense.end(), [&](const Value& e) { debugText(out, e, depth - 1); });
        // The semicolon separates the dense part from the named one, as in [1, 2; a: 3].
        if (!a.associative.empty()) {
            out += QStringLiteral("; ");
            list(a.associative.begin(), a.associative.end(), [&](const auto& p) {
                out += p.first + QStringLiteral(": ");
                debugText(out, p.second, depth - 1);
            });
        }
        out += u']';
        return;
    }
    case Type::Object: {
        const Object& o = *v.asObject();
        if (!o.isAnonymous())
            out += o.className();
        out += u'{';
        for (qsizetype i = 0; i < o.size(); ++i) {
            if (i)
                out += QStringLiteral(", ");
            out += o.nameAt(i) + QStringLiteral(": ");
            debugText(out, o.valueAt(i), depth - 1);
        }
        out += u'}';
        return;
    }
    case Type::VectorInt: {
        out += QStringLiteral("Vector<int>[");
        const auto& it = v.asVectorInt()->items;
        list(it.begin(), it.end(), [&](qint32 e) { out += QString::number(e); });
        out += u']';
        return;
    }
    case Type::VectorUInt: {
        out += QStringLiteral("Vector<uint>[");
        const auto& it = v.asVectorUInt()->items;
        list(it.begin(), it.end(), [&](quint32 e) { out += QString::number(e); });
        out += u']';
        return;
    }
    case Type::VectorDouble: {
        out += QStringLiteral("Vector<Number>[");
        const auto& it = v.asVectorDouble()->items;
        list(it.begin(), it.end(), [&](double e) { out += QString::number(e, 'g', 17); });
        out += u']';
        return;
    }
    case Type::VectorObject: {
        const auto& vo = *v.asVectorObject();
        out += QStringLiteral("Vector<") + (vo.typeName.isEmpty() ? QStringLiteral("*") : vo.typeName)
            + QStringLiteral(">[");
        list(vo.items.begin(), vo.items.end(), [&](const Value& e) { debugText(out, e, depth - 1); });
        out += u']';
        return;
    }
    case Type::Dictionary: {
        out += QStringLiteral("Dictionary{");
        const auto& en = v.asDictionary()->entries;
        list(en.begin(), en.end(), [&](const auto& p) {
            debugText(out, p.first, depth - 1);
            out += QStringLiteral(" => ");
            debugText(out, p.second, depth - 1);
        });
        out += u'}';
        return;
    }
    default: return;
    }
}

}  // namespace

QString toDebugString(const Value& v, int maxDepth)
{
    QString out;
    debugText(out, v, maxDepth);
    return out;
}

}  // namespace amf
