// AMF 0 / AMF 3 encoding and packet encoding.

#include "AmfCodec.h"
#include "AmfPacket.h"

#include <QHash>
#include <QtEndian>

#include <cstring>

namespace amf {
namespace {

// AMF 3 integers have 29 bits with sign: -268435456 to 268435455.
constexpr qint64 kIntMin = -(qint64(1) << 28);
constexpr qint64 kIntMax = (qint64(1) << 28) - 1;
// One bit less than the 29 available, because the lowest bit of a length field tells inline data
// (1) from a reference (0).
constexpr quint32 kMaxU29Length = (1u << 28) - 1;

void putU16(QByteArray& out, quint16 v)
{
    char b[2];
    qToBigEndian(v, b);
    // The size is given because the bytes may contain zeros, which would end a C string early.
    out.append(b, 2);
}

void putU32(QByteArray& out, quint32 v)
{
    char b[4];
    qToBigEndian(v, b);
    out.append(b, 4);
}

void putDouble(QByteArray& out, double d)
{
    quint64 u;
    // Copying the bits keeps the exact IEEE 754 pattern, which then goes out highest byte first:
    // 1.0 is 3F F0 and six zero bytes.
    std::memcpy(&u, &d, sizeof u);
    char b[8];
    qToBigEndian(u, b);
    out.append(b, 8);
}

// UTF-8 with a 16-bit length; longer texts are cut (AMF 0 short strings and names cannot carry them).
void putShortUtf8(QByteArray& out, const QString& s)
{
    QByteArray u = s.toUtf8();
    if (u.size() > 0xFFFF)
        u.truncate(0xFFFF);
    putU16(out, quint16(u.size()));
    out.append(u);
}

// One AMF 3 encoding context with its three reference tables.
class Amf3Writer {
public:
    explicit Amf3Writer(QByteArray& out) : m_out(out) { }

    // Writes the marker byte, then the content. Composites are numbered before their members are
    // written, because a reader counts them in order of appearance; any change to that order
    // shifts the later references.
    void write(const Value& v)
    {
        switch (v.type()) {
        case Type::Undefined: m_out.append(char(0x00)); return;
        case Type::Null: m_out.append(char(0x01)); return;
        case Type::Bool: m_out.append(char(v.toBool() ? 0x03 : 0x02)); return;
        case Type::Integer: {
            const qint64 i = v.toInteger();
            if (i >= kIntMin && i <= kIntMax) {
                m_out.append(char(0x04));
                // The mask leaves the two's complement form in 29 bits: -1 becomes 0x1FFFFFFF and
                // travels as FF FF FF FF.
                u29(quint32(i) & 0x1FFFFFFFu);
            } else {
                m_out.append(char(0x05));
                putDouble(m_out, double(i));
            }
            return;
        }
        case Type::Double:
            m_out.append(char(0x05));
            putDouble(m_out, v.toDouble());
            return;
        case Type::String:
            m_out.append(char(0x06));
            string(v.asString());
            return;
        case Type::Date:
            m_out.append(char(0x08));
            // The number is used up although no address is stored: a date is written in full each
            // time, yet the composites after it must have the indexes a reader gives them. XML and
            // byte arrays below do the same.
            ++m_objectCount;  // readers register every inline date
            u29(1);
            putDouble(m_out, v.dateMs());
            return;
        case Type::XmlDocument:
        case Type::Xml: {
            m_out.append(char(v.type() == Type::Xml ? 0x0B : 0x07));
            ++m_objectCount;
            QByteArray u = v.asString().toUtf8();
            lengthAndBytes(u.constData(), u.size());
            return;
        }
        case Type::ByteArray: {
            m_out.append(char(0x0C));
            ++m_objectCount;
            const QByteArray& b = v.asByteArray();
            lengthAndBytes(b.constData(), b.size());
            return;
        }
        case Type::Array: writeArray(*v.asArray()); return;
        case Type::Object: writeObject(*v.asObject()); return;
        case Type::VectorInt: {
            const VectorInt& vec = *v.asVectorInt();
            m_out.append(char(0x0D));
            if (reference(&vec))
                return;
            vectorHeader(vec.items.size(), vec.fixed);
            // Vector items have a fixed width of four bytes, not the variable-length form used for
            // plain integers.
            for (qint32 x : vec.items)
                putU32(m_out, quint32(x));
            return;
        }
        case Type::VectorUInt: {
            const VectorUInt& vec = *v.asVectorUInt();
            m_out.append(char(0x0E));
            if (reference(&vec))
                return;
            vectorHeader(vec.items.size(), vec.fixed);
            for (quint32 x : vec.items)
                putU32(m_out, x);
            return;
        }
        case Type::VectorDouble: {
            const VectorDouble& vec = *v.asVectorDouble();
            m_out.append(char(0x0F));
            if (reference(&vec))
                return;
            vectorHeader(vec.items.size(), vec.fixed);
            for (double x : vec.items)
                putDouble(m_out, x);
            return;
        }
        case Type::VectorObject: {
            const VectorObject& vec = *v.asVectorObject();
            m_out.append(char(0x10));
            if (reference(&vec))
                return;
            vectorHeader(vec.items.size(), vec.fixed);
            // "*" stands for a vector without a declared item type. The name goes through the
            // string table, so a second vector of the same type only refers to it.
            string(vec.typeName.isEmpty() ? QStringLiteral("*") : vec.typeName);
            for (const Value& x : vec.items)
                write(x);
            return;
        }
        case Type::Dictionary: {
            const Dictionary& d = *v.asDictionary();
            m_out.append(char(0x11));
            if (reference(&d))
                return;
            // The count is of pairs, not of values: two entries give 5, and four values follow,
            // each key before its value.
            u29((quint32(qMin<size_t>(d.entries.size(), kMaxU29Length)) << 1) | 1);
            m_out.append(char(d.weakKeys ? 1 : 0));
            for (const auto& [k, val] : d.entries) {
                write(k);
                write(val);
            }
            return;
        }
        }
    }

private:
    // Writes seven bits a byte, highest first, with the top bit set while more bytes follow: 300
    // becomes 82 2C. The argument must fit in 29 bits, since higher ones are dropped.
    void u29(quint32 u)
    {
        if (u < 0x80) {
            m_out.append(char(u));
        } else if (u < 0x4000) {
            const char b[2] = {char((u >> 7) | 0x80), char(u & 0x7F)};
            m_out.append(b, 2);
        } else if (u < 0x200000) {
            const char b[3] = {char((u >> 14) | 0x80), char(((u >> 7) & 0x7F) | 0x80), char(u & 0x7F)};
            m_out.append(b, 3);
        } else {
            // A fourth byte carries eight bits and no continuation flag, hence shifts of 22, 15
            // and 8 instead of 21, 14 and 7.
            const char b[4] = {char(((u >> 22) & 0x7F) | 0x80), char(((u >> 15) & 0x7F) | 0x80),
                               char(((u >> 8) & 0x7F) | 0x80), char(u & 0xFF)};
            m_out.append(b, 4);
        }
    }

    // Lengths above 2^28-1 cannot be expressed: such data is cut.
    void lengthAndBytes(const char* data, qsizetype n)
    {
        const quint32 len = quint32(qMin<qsizetype>(n, kMaxU29Length));
        // A length of 5 is written as 11: shifted left once, with the inline bit set.
        u29((len << 1) | 1);
        m_out.append(data, len);
    }

    void string(const QString& s)
    {
        // The empty string is a bare length 0 (byte 01) and never enters the table. Giving it an
        // index would shift those of the strings after it.
        if (s.isEmpty()) {
            m_out.append(char(0x01));
            return;
        }
        const auto it = m_strings.constFind(s);
        if (it != m_strings.constEnd()) {
            u29(quint32(*it) << 1);
            return;
        }
        // The size before the insertion is the new index, so the first string gets 0 and the
        // second gets 1, later written as 02. Values, member names and class names share this
        // table.
        m_strings.insert(s, int(m_strings.size()));
        const QByteArray u = s.toUtf8();
        lengthAndBytes(u.constData(), u.size());
    }

    // Writes a reference and returns true when the composite was written before; else registers it.
    bool reference(const void* identity)
    {
        // Identity is the address, not the content: two equal but separate arrays are both written
        // in full. The composites must therefore stay alive while the writer is in use, or a
        // reused address would match the wrong one.
        const auto it = m_objects.constFind(identity);
        if (it != m_objects.constEnd()) {
            u29(quint32(*it) << 1);
            return true;
        }
        // The running count is used rather than the table's size, because dates, XML and byte
        // arrays take numbers without having an entry here.
        m_objects.insert(identity, m_objectCount++);
        return false;
    }

    void vectorHeader(size_t n, bool fixed)
    {
        u29((quint32(qMin<size_t>(n, kMaxU29Length)) << 1) | 1);
        m_out.append(char(fixed ? 1 : 0));
    }

    void writeArray(const Array& a)
    {
        m_out.append(char(0x09));
        if (reference(&a))
            return;
        // The header counts only the dense part; the named part comes first and is closed by an
        // empty key. A dense array holding just 7 is 09 03 01 04 07.
        u29((quint32(qMin<size_t>(a.dense.size(), kMaxU29Length)) << 1) | 1);
        for (const auto& [k, v] : a.associative) {
            if (k.isEmpty())
                continue;  // an empty key would end the associative part
            string(k);
            write(v);
        }
        m_out.append(char(0x01));
        for (const Value& v : a.dense)
            write(v);
    }

    // Index of an equal traits definition written before, else -1 (and the traits get registered).
    int traitsIndex(const Traits& t)
    {
        // Looking up by class name first keeps the comparison of member lists to a few candidates.
        // Order counts: the same names in another order make a new definition, because the sealed
        // values are written by position.
        auto& candidates = m_traits[t.className];
        for (const auto& [known, index] : candidates) {
            if (known == &t || (known->dynamic == t.dynamic && known->sealedNames == t.sealedNames))
                return index;
        }
        // Stores a pointer to the traits, not a copy, so they must outlive the writer. Traits are
        // numbered apart from objects and strings.
        candidates.emplace_back(&t, m_traitsCount++);
        return -1;
    }

    void writeObject(const Object& o)
    {
        m_out.append(char(0x0A));
        if (reference(&o))
            return;
        const Traits& t = o.traits();
        const int ti = traitsIndex(t);
        if (ti >= 0) {
            // The low bits 01 mean an inline object with traits met before: traits index 2 gives
            // 9.
            u29((quint32(ti) << 2) | 1);
        } else {
            const quint32 count = quint32(t.sealedNames.size());
            // The low bits 11 mean a new object with new traits, 0x08 marks it dynamic and the
            // count starts at bit 4. Two sealed members give 0x23; a dynamic object without any
            // gives 0x0B.
            u29((count << 4) | (t.dynamic ? 0x08 : 0) | 0x03);
            string(t.className);
            for (const QString& n : t.sealedNames)
                string(n);
        }
        // Sealed values carry no names, so they must match the traits' names in number and order,
        // or the reader loses its place.
        for (const Value& v : o.sealedValues())
            write(v);
        if (t.dynamic) {
            for (const auto& [k, v] : o.dynamicMembers()) {
                // An empty name marks the end of the dynamic part, so writing one would cut off
                // the members after it.
                if (k.isEmpty())
                    continue;
                string(k);
                write(v);
            }
            m_out.append(char(0x01));
        }
    }

    // Borrowed: an Amf0Writer and its Amf3Writer append to the same buffer in turn, and it must
    // outlive both.
    QByteArray& m_out;
    QHash<QString, int> m_strings;
    QHash<const void*, int> m_objects;
    int m_objectCount = 0;
    // Traits are matched by identity or content, so objects built one by one still share a definition.
    QHash<QString, std::vector<std::pair<const Traits*, int>>> m_traits;
    int m_traitsCount = 0;
};

// One AMF 0 encoding context; its AMF 3 context (for 0x11 switches) lives as long as it does.
class Amf0Writer {
public:
    Amf0Writer(QByteArray& out, ObjectEncoding encoding) : m_out(out), m_encoding(encoding) { }

    void write(const Value& v)
    {
        if (m_encoding == ObjectEncoding::Amf3) {
            const Array* a = v.asArray();
            // A dense array stays in AMF 0, and its elements come back through write(), so a dense
            // array nested directly in it stays there too. One with named members goes to AMF 3
            // whole.
            if (a && a->associative.empty()) {
                strictArray(*a);
                return;
            }
            switchTo3(v);
            return;
        }
        switch (v.type()) {
        case Type::Undefined: m_out.append(char(0x06)); return;
        case Type::Null: m_out.append(char(0x05)); return;
        case Type::Bool:
            m_out.append(char(0x01));
            m_out.append(char(v.toBool() ? 1 : 0));
            return;
        case Type::Integer:
        case Type::Double:
            m_out.append(char(0x00));
            // AMF 0 has one number kind, a double, so integers beyond 2^53 may lose their last
            // digits.
            putDouble(m_out, v.toDouble());
            return;
        case Type::String: {
            const QByteArray u = v.asString().toUtf8();
            // The limit is in UTF-8 bytes, not characters: 40000 letters of two bytes each need
            // the long form with its 32-bit length.
            if (u.size() <= 0xFFFF) {
                m_out.append(char(0x02));
                putU16(m_out, quint16(u.size()));
            } else {
                m_out.append(char(0x0C));
                putU32(m_out, quint32(qMin<qsizetype>(u.size(), 0xFFFFFFFF)));
            }
            m_out.append(u);
            return;
        }
        case Type::Date:
            m_out.append(char(0x0B));
            putDouble(m_out, v.dateMs());
            putU16(m_out, 0);
            return;
        case Type::XmlDocument: {
            const QByteArray u = v.asString().toUtf8();
            m_out.append(char(0x0F));
            putU32(m_out, quint32(u.size()));
            m_out.append(u);
            return;
        }
        case Type::Array: {
            const Array& a = *v.asArray();
            if (reference(&a))
                return;
            if (a.associative.empty()) {
                strictArrayBody(a);
                return;
            }
            m_out.append(char(0x08));
            putU32(m_out, quint32(a.dense.size() + a.associative.size()));
            // An ECMA array has only named members, so dense items get their index as name: "0",
            // "1" and so on. Our decoder gives them back as associative members, not as dense
            // ones.
            for (size_t i = 0; i < a.dense.size(); ++i) {
                putShortUtf8(m_out, QString::number(i));
                write(a.dense[i]);
            }
            for (const auto& [k, val] : a.associative) {
                if (k.isEmpty())
                    continue;
                putShortUtf8(m_out, k);
                write(val);
            }
            objectEnd();
            return;
        }
        case Type::Object: {
            const Object& o = *v.asObject();
            if (reference(&o))
                return;
            // Only a typed object carries a class name; in both forms the members follow as name
            // and value pairs.
            if (o.isAnonymous()) {
                m_out.append(char(0x03));
            } else {
                m_out.append(char(0x10));
                putShortUtf8(m_out, o.className());
            }
            for (qsizetype i = 0; i < o.size(); ++i) {
                if (o.nameAt(i).isEmpty())
                    continue;
                putShortUtf8(m_out, o.nameAt(i));
                write(o.valueAt(i));
            }
            objectEnd();
            return;
        }
        default:
            switchTo3(v);  // kinds AMF 0 lacks
            return;
        }
    }

private:
    void switchTo3(const Value& v)
    {
        m_out.append(char(0x11));
        // Created at the first switch and then kept, so later switches can refer to strings,
        // traits and objects of earlier ones. Amf0Reader keeps its AMF 3 tables just as long.
        if (!m_amf3)
            m_amf3 = std::make_unique<Amf3Writer>(m_out);
        m_amf3->write(v);
    }

    void objectEnd()
    {
        // An empty name (a 16-bit length of 0) followed by the object-end marker.
        const char end[3] = {0, 0, 0x09};
        m_out.append(end, 3);
    }

    bool reference(const void* identity)
    {
        const auto it = m_refs.constFind(identity);
        // A reference has only 16 bits. A composite numbered above 65535 is written in full again
        // and takes a new number, as the reader will count it once more.
        if (it != m_refs.constEnd() && *it <= 0xFFFF) {
            m_out.append(char(0x07));
            putU16(m_out, quint16(*it));
            return true;
        }
        m_refs.insert(identity, m_refCount++);
        return false;
    }

    void strictArray(const Array& a)
    {
        if (reference(&a))
            return;
        // The body is separate because the AMF 0 branch of write() has already registered the
        // array; registering it twice would write a reference to itself instead of the content.
        strictArrayBody(a);
    }

    void strictArrayBody(const Array& a)
    {
        m_out.append(char(0x0A));
        putU32(m_out, quint32(a.dense.size()));
        for (const Value& e : a.dense)
            write(e);
    }

    QByteArray& m_out;
    ObjectEncoding m_encoding;
    std::unique_ptr<Amf3Writer> m_amf3;
    QHash<const void*, int> m_refs;
    int m_refCount = 0;
};

// Writes a 32-bit length placeholder and returns its offset.
qsizetype beginLength(QByteArray& out)
{
    // An offset, not a pointer, because later appends may move the buffer.
    const qsizetype at = out.size();
    putU32(out, 0);
    return at;
}

void endLength(QByteArray& out, qsizetype at)
{
    // The four bytes of the length field itself are left out: a field at 10 and an end at 19 give
    // 5.
    qToBigEndian(quint32(out.size() - at - 4), out.data() + at);
}

}  // namespace

QByteArray encodeAmf3(const Value& v)
{
    QByteArray out;
    Amf3Writer w(out);
    w.write(v);
    return out;
}

QByteArray encodeAmf0(const Value& v, ObjectEncoding encoding)
{
    QByteArray out;
    Amf0Writer w(out, encoding);
    w.write(v);
    return out;
}

QByteArray encodePacket(const Packet& packet)
{
    QByteArray out;
    out.reserve(256);
    putU16(out, packet.version);
    putU16(out, quint16(qMin<size_t>(packet.headers.size(), 0xFFFF)));
    // The loop stops at the same 65535 as the count just written, so the two agree for a longer
    // list.
    for (size_t i = 0; i < packet.headers.size() && i < 0xFFFF; ++i) {
        const Header& h = packet.headers[i];
        putShortUtf8(out, h.name);
        out.append(char(h.mustUnderstand ? 1 : 0));
        const qsizetype at = beginLength(out);
        // Each header and body gets a new writer, so reference indexes start again at 0;
        // decodePacket() likewise starts a new reader for each. Sharing one writer would produce
        // references the other side cannot resolve.
        Amf0Writer(out, h.encoding).write(h.value);
        endLength(out, at);
    }
    putU16(out, quint16(qMin<size_t>(packet.bodies.size(), 0xFFFF)));
    for (size_t i = 0; i < packet.bodies.size() && i < 0xFFFF; ++i) {
        const Body& b = packet.bodies[i];
        putShortUtf8(out, b.target);
        putShortUtf8(out, b.response);
        const qsizetype at = beginLength(out);
        Amf0Writer(out, b.encoding).write(b.value);
        endLength(out, at);
    }
    return out;
}

}  // namespace amf
