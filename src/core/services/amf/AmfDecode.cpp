// AMF 0 / AMF 3 decoding and packet decoding.
//
// Internally a failure throws DecodeFailure, caught at the API boundary: the happy path pays
// nothing for error checks beyond the bounds tests themselves.

#include "AmfCodec.h"
#include "AmfPacket.h"
#include "AmfRemoting.h"

#include <QUuid>
#include <QtEndian>

#include <cstring>

namespace amf {

QString uuidFromBytes(QByteArrayView bytes)
{
    if (bytes.size() != 16)
        return {};
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

namespace detail {

struct DecodeFailure {
    QString text;
    qsizetype offset;
};

// Bounds-checked big-endian reads over one buffer.
class ByteReader {
public:
    ByteReader(const uchar* begin, const uchar* pos, const uchar* end) : m_begin(begin), m_p(pos), m_end(end) { }

    const uchar* pos() const { return m_p; }
    size_t left() const { return size_t(m_end - m_p); }

    [[noreturn]] Q_DECL_COLD_FUNCTION void fail(const QString& what) const
    {
        throw DecodeFailure{what, qsizetype(m_p - m_begin)};
    }
    [[noreturn]] Q_DECL_COLD_FUNCTION void fail(const char* what) const { fail(QString::fromLatin1(what)); }

    void need(size_t n) const
    {
        if (Q_UNLIKELY(left() < n))
            fail("data ends inside a value");
    }
    uchar byte()
    {
        need(1);
        return *m_p++;
    }
    quint16 u16()
    {
        need(2);
        const quint16 v = qFromBigEndian<quint16>(m_p);
        m_p += 2;
        return v;
    }
    quint32 u32()
    {
        need(4);
        const quint32 v = qFromBigEndian<quint32>(m_p);
        m_p += 4;
        return v;
    }
    double dbl()
    {
        need(8);
        const quint64 u = qFromBigEndian<quint64>(m_p);
        m_p += 8;
        double d;
        std::memcpy(&d, &u, sizeof d);
        return d;
    }
    // UTF-8 text of n bytes (n already known to fit nowhere else: checked here).
    QString utf8(size_t n)
    {
        need(n);
        QString s = QString::fromUtf8(reinterpret_cast<const char*>(m_p), qsizetype(n));
        m_p += n;
        return s;
    }
    QByteArray raw(size_t n)
    {
        need(n);
        QByteArray b(reinterpret_cast<const char*>(m_p), qsizetype(n));
        m_p += n;
        return b;
    }

protected:
    const uchar* m_begin;
    const uchar* m_p;
    const uchar* m_end;
};

// One AMF 3 decoding context: cursor plus the three reference tables. A pending (still being
// decoded) object occupies its table slot as an undefined value; a reference to it is a cycle,
// which we reject because our model is a tree of immutable values.
class Amf3Reader : public ByteReader {
public:
    Amf3Reader(const uchar* begin, const uchar* pos, const uchar* end, int* depthLeft)
        : ByteReader(begin, pos, end), m_depthLeft(depthLeft)
    {
    }

    // Sizes the reference tables from the bytes left, sparing most regrowth on large answers
    // (capped: the guess must stay cheap for many small bodies in one packet).
    void reserveTables()
    {
        if (left() < 4096)
            return;
        const size_t n = qMin<size_t>(left() / 64, 4096);
        m_objects.reserve(n);
        m_strings.reserve(n);
    }

    void setPos(const uchar* p) { m_p = p; }

    quint32 u29()
    {
        need(1);
        quint32 b = *m_p++;
        if (b < 0x80)
            return b;
        quint32 v = b & 0x7F;
        for (int k = 0; k < 2; ++k) {
            b = byte();
            if (b < 0x80)
                return (v << 7) | b;
            v = (v << 7) | (b & 0x7F);
        }
        return (v << 8) | byte();
    }

    Value readValue()
    {
        const uchar marker = byte();
        switch (marker) {
        case 0x00: return Value();
        case 0x01: return Value(nullptr);
        case 0x02: return Value(false);
        case 0x03: return Value(true);
        case 0x04: {
            const quint32 u = u29();
            return Value(int((u & 0x10000000u) ? qint32(u) - 0x20000000 : qint32(u)));
        }
        case 0x05: return Value(dbl());
        case 0x06: return Value(readString());
        case 0x07: return readXml(Type::XmlDocument);
        case 0x08: return readDate();
        case 0x09: return readArray();
        case 0x0A: return readObject();
        case 0x0B: return readXml(Type::Xml);
        case 0x0C: return readByteArray();
        case 0x0D:
        case 0x0E:
        case 0x0F: return readNumberVector(marker);
        case 0x10: return readObjectVector();
        case 0x11: return readDictionary();
        default: fail(QStringLiteral("unknown AMF 3 marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        }
    }

    QString readString()
    {
        const quint32 h = u29();
        if (!(h & 1)) {
            const size_t i = h >> 1;
            if (Q_UNLIKELY(i >= m_strings.size()))
                fail("string reference out of range");
            return m_strings[i];
        }
        const size_t n = h >> 1;
        if (n == 0)
            return QString();
        QString s = utf8(n);
        m_strings.push_back(s);
        return s;
    }

private:
    void enter()
    {
        if (Q_UNLIKELY(--*m_depthLeft < 0))
            fail("values nested too deeply");
    }
    void leave() { ++*m_depthLeft; }

    Value reference(quint32 h)
    {
        const size_t i = h >> 1;
        if (Q_UNLIKELY(i >= m_objects.size()))
            fail("object reference out of range");
        const Value& v = m_objects[i];
        if (Q_UNLIKELY(v.isUndefined()))
            fail("reference to an object that is still being decoded (cycles are not supported)");
        return v;
    }
    size_t reserveSlot()
    {
        m_objects.emplace_back();
        return m_objects.size() - 1;
    }
    void checkCount(size_t count, size_t minBytesEach)
    {
        if (Q_UNLIKELY(count > left() / minBytesEach))
            fail("declared length exceeds the data");
    }

    Value readXml(Type t)
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        QString s = utf8(h >> 1);
        Value v = t == Type::Xml ? Value(Xml{std::move(s)}) : Value(XmlDocument{std::move(s)});
        m_objects.push_back(v);
        return v;
    }

    Value readDate()
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        Value v(Date{dbl()});
        m_objects.push_back(v);
        return v;
    }

    Value readByteArray()
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        Value v(raw(h >> 1));
        m_objects.push_back(v);
        return v;
    }

    Value readArray()
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        const size_t n = h >> 1;
        enter();
        const size_t slot = reserveSlot();
        auto arr = std::make_shared<Array>();
        for (;;) {
            QString key = readString();
            if (key.isEmpty())
                break;
            Value v = readValue();
            arr->associative.emplace_back(std::move(key), std::move(v));
        }
        checkCount(n, 1);
        arr->dense.reserve(n);
        for (size_t i = 0; i < n; ++i)
            arr->dense.push_back(readValue());
        leave();
        Value v(Type::Array, std::move(arr));
        m_objects[slot] = v;
        return v;
    }

    Value readObject()
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        std::shared_ptr<const Traits> traits;
        if (!(h & 2)) {
            const size_t i = h >> 2;
            if (Q_UNLIKELY(i >= m_traits.size()))
                fail("traits reference out of range");
            traits = m_traits[i];
        } else {
            auto t = std::make_shared<Traits>();
            t->externalizable = (h & 4) != 0;
            t->dynamic = (h & 8) != 0;
            t->className = readString();
            if (!t->externalizable) {  // an externalizable class lists no members
                const size_t count = h >> 4;
                checkCount(count, 1);
                t->sealedNames.reserve(count);
                for (size_t i = 0; i < count; ++i)
                    t->sealedNames.push_back(readString());
            }
            traits = t;
            m_traits.push_back(std::move(t));
        }
        if (traits->externalizable)
            return readExternal(*traits);

        enter();
        const size_t slot = reserveSlot();  // before the members, so indexes match other readers
        const size_t count = traits->sealedNames.size();
        auto obj = std::make_shared<Object>(Object::Decoding{}, std::move(traits));
        obj->m_sealed.reserve(count);
        for (size_t i = 0; i < count; ++i)
            obj->m_sealed.push_back(readValue());
        if (obj->m_traits->dynamic) {
            for (;;) {
                QString key = readString();
                if (key.isEmpty())
                    break;
                Value v = readValue();
                obj->m_dynamic.emplace_back(std::move(key), std::move(v));
            }
        }
        leave();
        Value v(Type::Object, std::move(obj));
        m_objects[slot] = v;
        return v;
    }

    // Externalizable classes: their bytes are private to the class, so only known ones can be read.
    Value readExternal(const Traits& traits)
    {
        const QString& cls = traits.className;
        if (cls == u"flex.messaging.io.ArrayCollection" || cls == u"flex.messaging.io.ObjectProxy") {
            enter();
            const size_t slot = reserveSlot();
            Value inner = readValue();  // the wrapped list / object stands for the wrapper
            leave();
            m_objects[slot] = inner.isUndefined() ? Value(nullptr) : inner;
            return inner;
        }
        if (cls == u"DSK")
            return readSmallMessage(QStringView(MessageClass::Acknowledge), 'K');
        if (cls == u"DSA")
            return readSmallMessage(QStringView(MessageClass::Async), 'A');
        if (cls == u"DSC")
            return readSmallMessage(QStringView(MessageClass::Command), 'C');
        fail(QStringLiteral("externalizable class \"%1\" cannot be read").arg(cls));
    }

    std::vector<uchar> readFlags()
    {
        std::vector<uchar> flags;
        uchar f;
        do {
            f = byte();
            flags.push_back(f);
        } while (f & 0x80);
        return flags;
    }

    // Flags this reader does not know still announce values, which must be read to stay in step.
    // Like the reference readers, bits from `reserved` up to bit 5 are honoured.
    void skipUnknown(uchar flags, int reserved)
    {
        if ((flags >> reserved) == 0)
            return;
        for (int j = reserved; j < 6; ++j) {
            if ((flags >> j) & 1)
                readValue();
        }
    }

    // The compact form of AcknowledgeMessage / AsyncMessage / CommandMessage: groups of flag bytes
    // (0x80 continues the group), each set flag followed by its value. Decoded into an ordinary
    // sealed object under the message's full class name.
    Value readSmallMessage(QStringView fullName, char kind)
    {
        enter();
        const size_t slot = reserveSlot();
        auto t = std::make_shared<Traits>();
        t->className = fullName.toString();
        auto obj = std::make_shared<Object>(Object::Decoding{}, t);
        auto put = [&](const char16_t* name, Value v) {
            const QStringView n(name);
            const int i = t->indexOf(n);
            if (i >= 0) {
                obj->m_sealed[size_t(i)] = std::move(v);
            } else {
                t->sealedNames.push_back(n.toString());
                obj->m_sealed.push_back(std::move(v));
            }
        };
        auto uuid = [](Value v) {
            const QByteArray& b = v.asByteArray();
            return v.isByteArray() && b.size() == 16 ? Value(uuidFromBytes(b)) : v;
        };

        // AbstractMessage part.
        std::vector<uchar> flags = readFlags();
        for (size_t i = 0; i < flags.size(); ++i) {
            const uchar f = flags[i];
            int reserved = 0;
            if (i == 0) {
                if (f & 0x01)
                    put(u"body", readValue());
                if (f & 0x02)
                    put(u"clientId", readValue());
                if (f & 0x04)
                    put(u"destination", readValue());
                if (f & 0x08)
                    put(u"headers", readValue());
                if (f & 0x10)
                    put(u"messageId", readValue());
                if (f & 0x20)
                    put(u"timestamp", readValue());
                if (f & 0x40)
                    put(u"timeToLive", readValue());
                reserved = 7;
            } else if (i == 1) {
                if (f & 0x01)
                    put(u"clientId", uuid(readValue()));
                if (f & 0x02)
                    put(u"messageId", uuid(readValue()));
                reserved = 2;
            }
            skipUnknown(f, reserved);
        }
        // AsyncMessage part.
        flags = readFlags();
        for (size_t i = 0; i < flags.size(); ++i) {
            const uchar f = flags[i];
            int reserved = 0;
            if (i == 0) {
                if (f & 0x01)
                    put(u"correlationId", readValue());
                if (f & 0x02)
                    put(u"correlationId", uuid(readValue()));
                reserved = 2;
            }
            skipUnknown(f, reserved);
        }
        // Acknowledge (no own fields yet) or Command part.
        if (kind != 'A') {
            flags = readFlags();
            for (size_t i = 0; i < flags.size(); ++i) {
                const uchar f = flags[i];
                int reserved = 0;
                if (i == 0 && kind == 'C') {
                    if (f & 0x01)
                        put(u"operation", readValue());
                    reserved = 1;
                }
                skipUnknown(f, reserved);
            }
        }
        leave();
        Value v(Type::Object, std::move(obj));
        m_objects[slot] = v;
        return v;
    }

    Value readNumberVector(uchar marker)
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        const size_t n = h >> 1;
        const bool fixed = byte() != 0;
        Value v;
        if (marker == 0x0F) {
            checkCount(n, 8);
            VectorDouble vec;
            vec.fixed = fixed;
            vec.items.resize(n);
            for (size_t i = 0; i < n; ++i)
                vec.items[i] = dbl();
            v = Value(std::move(vec));
        } else {
            checkCount(n, 4);
            if (marker == 0x0D) {
                VectorInt vec;
                vec.fixed = fixed;
                vec.items.resize(n);
                for (size_t i = 0; i < n; ++i)
                    vec.items[i] = qint32(u32());
                v = Value(std::move(vec));
            } else {
                VectorUInt vec;
                vec.fixed = fixed;
                vec.items.resize(n);
                for (size_t i = 0; i < n; ++i)
                    vec.items[i] = u32();
                v = Value(std::move(vec));
            }
        }
        m_objects.push_back(v);
        return v;
    }

    Value readObjectVector()
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        const size_t n = h >> 1;
        enter();
        const size_t slot = reserveSlot();
        VectorObject vec;
        vec.fixed = byte() != 0;
        vec.typeName = readString();
        if (vec.typeName == u"*")
            vec.typeName.clear();
        checkCount(n, 1);
        vec.items.reserve(n);
        for (size_t i = 0; i < n; ++i)
            vec.items.push_back(readValue());
        leave();
        Value v(std::move(vec));
        m_objects[slot] = v;
        return v;
    }

    Value readDictionary()
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        const size_t n = h >> 1;
        enter();
        const size_t slot = reserveSlot();
        Dictionary dict;
        dict.weakKeys = byte() != 0;
        checkCount(n, 2);
        dict.entries.reserve(n);
        for (size_t i = 0; i < n; ++i) {
            Value k = readValue();
            Value val = readValue();
            dict.entries.emplace_back(std::move(k), std::move(val));
        }
        leave();
        Value v(std::move(dict));
        m_objects[slot] = v;
        return v;
    }

    int* m_depthLeft;
    std::vector<QString> m_strings;
    std::vector<Value> m_objects;
    std::vector<std::shared_ptr<const Traits>> m_traits;
};

// One AMF 0 decoding context (one header or body value). Its AMF 3 context lives as long as it
// does, so several 0x11 switches inside one body share their reference tables.
class Amf0Reader {
public:
    Amf0Reader(const uchar* begin, const uchar* pos, const uchar* end, int maxDepth)
        : m_depthLeft(maxDepth), m_r(begin, pos, end, &m_depthLeft)
    {
    }

    const uchar* pos() const { return m_r.pos(); }
    bool switchedToAmf3() const { return m_switched; }

    Value readValue()
    {
        const uchar marker = m_r.byte();
        switch (marker) {
        case 0x00: return Value(m_r.dbl());
        case 0x01: return Value(m_r.byte() != 0);
        case 0x02: return Value(m_r.utf8(m_r.u16()));
        case 0x03: return readObject(false);
        case 0x05: return Value(nullptr);
        case 0x06:
        case 0x0D: return Value();  // undefined, "unsupported"
        case 0x07: return reference(m_r.u16());
        case 0x08: return readEcmaArray();
        case 0x0A: return readStrictArray();
        case 0x0B: {
            const double ms = m_r.dbl();
            m_r.u16();  // time zone: always 0 in practice, and dates are UTC
            return Value(Date{ms});
        }
        case 0x0C: return Value(m_r.utf8(m_r.u32()));
        case 0x0F: return Value(XmlDocument{m_r.utf8(m_r.u32())});
        case 0x10: return readObject(true);
        case 0x11:
            if (!m_switched) {
                m_switched = true;
                m_r.reserveTables();
            }
            return m_r.readValue();
        default: m_r.fail(QStringLiteral("unknown AMF 0 marker 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
        }
    }

private:
    void enter()
    {
        if (--m_depthLeft < 0)
            m_r.fail("values nested too deeply");
    }
    void leave() { ++m_depthLeft; }

    size_t reserveSlot(bool strictArray)
    {
        m_objects.emplace_back();
        if (!strictArray)
            m_withoutStrictArrays.push_back(m_objects.size() - 1);
        return m_objects.size() - 1;
    }

    // Indexes count every object, typed object, ECMA and strict array in order of appearance. Some
    // writers leave strict arrays out of the count; a reference that would otherwise point at an
    // enclosing array still being read (a cycle, which we cannot hold) is read their way.
    Value reference(size_t i)
    {
        if (i >= m_objects.size())
            m_r.fail("AMF 0 reference out of range");
        if (!m_objects[i].isUndefined())
            return m_objects[i];
        if (i < m_withoutStrictArrays.size() && !m_objects[m_withoutStrictArrays[i]].isUndefined())
            return m_objects[m_withoutStrictArrays[i]];
        m_r.fail("reference to an object that is still being decoded (cycles are not supported)");
    }

    // Reads "name, value" pairs up to the empty name followed by the object-end marker.
    template <typename F> void readProperties(F&& each)
    {
        for (;;) {
            QString key = m_r.utf8(m_r.u16());
            if (key.isEmpty()) {
                if (m_r.byte() != 0x09)
                    m_r.fail("AMF 0 object without its end marker");
                return;
            }
            each(std::move(key), readValue());
        }
    }

    Value readObject(bool typed)
    {
        enter();
        QString cls = typed ? m_r.utf8(m_r.u16()) : QString();
        const size_t slot = reserveSlot(false);
        std::shared_ptr<Object> obj;
        if (typed && !cls.isEmpty()) {
            // A typed object's members are all declared by its sender: keep them as sealed members.
            auto t = std::make_shared<Traits>();
            t->className = std::move(cls);
            obj = std::make_shared<Object>(Object::Decoding{}, t);
            readProperties([&](QString k, Value v) {
                t->sealedNames.push_back(std::move(k));
                obj->m_sealed.push_back(std::move(v));
            });
        } else {
            obj = std::make_shared<Object>();
            readProperties([&](QString k, Value v) { obj->m_dynamic.emplace_back(std::move(k), std::move(v)); });
        }
        leave();
        Value v(Type::Object, std::move(obj));
        m_objects[slot] = v;
        return v;
    }

    Value readEcmaArray()
    {
        enter();
        m_r.u32();  // count: a hint only, often wrong
        const size_t slot = reserveSlot(false);
        auto arr = std::make_shared<Array>();
        readProperties([&](QString k, Value v) { arr->associative.emplace_back(std::move(k), std::move(v)); });
        leave();
        Value v(Type::Array, std::move(arr));
        m_objects[slot] = v;
        return v;
    }

    Value readStrictArray()
    {
        enter();
        const size_t n = m_r.u32();
        if (n > m_r.left())
            m_r.fail("declared length exceeds the data");
        const size_t slot = reserveSlot(true);
        auto arr = std::make_shared<Array>();
        arr->dense.reserve(n);
        for (size_t i = 0; i < n; ++i)
            arr->dense.push_back(readValue());
        leave();
        Value v(Type::Array, std::move(arr));
        m_objects[slot] = v;
        return v;
    }

    int m_depthLeft;
    Amf3Reader m_r;
    std::vector<Value> m_objects;
    std::vector<size_t> m_withoutStrictArrays;  // m_objects indexes, strict arrays left out
    bool m_switched = false;
};

namespace {

QString failureText(const DecodeFailure& f)
{
    return QStringLiteral("AMF decode error at byte %1: %2").arg(f.offset).arg(f.text);
}

const uchar* bytesOf(QByteArrayView data)
{
    return reinterpret_cast<const uchar*>(data.data());
}

}  // namespace

}  // namespace detail

Result<Value> decodeAmf3(QByteArrayView data, qsizetype* consumed, const DecodeOptions& options)
{
    const uchar* b = detail::bytesOf(data);
    int depth = options.maxDepth;
    try {
        detail::Amf3Reader r(b, b, b + data.size(), &depth);
        r.reserveTables();
        Value v = r.readValue();
        if (consumed)
            *consumed = r.pos() - b;
        return v;
    } catch (const detail::DecodeFailure& f) {
        return Error{detail::failureText(f)};
    } catch (const std::bad_alloc&) {
        return Error{QStringLiteral("AMF decode error: out of memory")};
    }
}

Result<Value> decodeAmf0(QByteArrayView data, qsizetype* consumed, const DecodeOptions& options)
{
    const uchar* b = detail::bytesOf(data);
    try {
        detail::Amf0Reader r(b, b, b + data.size(), options.maxDepth);
        Value v = r.readValue();
        if (consumed)
            *consumed = r.pos() - b;
        return v;
    } catch (const detail::DecodeFailure& f) {
        return Error{detail::failureText(f)};
    } catch (const std::bad_alloc&) {
        return Error{QStringLiteral("AMF decode error: out of memory")};
    }
}

Result<Packet> decodePacket(QByteArrayView data, const DecodeOptions& options)
{
    const uchar* b = detail::bytesOf(data);
    const uchar* e = b + data.size();
    try {
        detail::ByteReader r(b, b, e);
        Packet p;
        p.version = r.u16();
        const size_t headerCount = r.u16();
        if (headerCount > r.left() / 8)  // name length, flag, length, marker at least
            r.fail("declared header count exceeds the data");
        p.headers.reserve(headerCount);
        const uchar* pos = r.pos();
        for (size_t i = 0; i < headerCount; ++i) {
            detail::ByteReader hr(b, pos, e);
            Header h;
            h.name = hr.utf8(hr.u16());
            h.mustUnderstand = hr.byte() != 0;
            hr.u32();  // length: not trusted
            detail::Amf0Reader vr(b, hr.pos(), e, options.maxDepth);
            h.value = vr.readValue();
            h.encoding = vr.switchedToAmf3() ? ObjectEncoding::Amf3 : ObjectEncoding::Amf0;
            pos = vr.pos();
            p.headers.push_back(std::move(h));
        }
        detail::ByteReader br(b, pos, e);
        const size_t bodyCount = br.u16();
        if (bodyCount > br.left() / 9)  // target, response, length, marker at least
            br.fail("declared body count exceeds the data");
        p.bodies.reserve(bodyCount);
        pos = br.pos();
        for (size_t i = 0; i < bodyCount; ++i) {
            detail::ByteReader hr(b, pos, e);
            Body body;
            body.target = hr.utf8(hr.u16());
            body.response = hr.utf8(hr.u16());
            hr.u32();  // length: the real one, 0 or 0xFFFFFFFF depending on the gateway
            detail::Amf0Reader vr(b, hr.pos(), e, options.maxDepth);
            body.value = vr.readValue();
            body.encoding = vr.switchedToAmf3() ? ObjectEncoding::Amf3 : ObjectEncoding::Amf0;
            pos = vr.pos();
            p.bodies.push_back(std::move(body));
        }
        return p;
    } catch (const detail::DecodeFailure& f) {
        return Error{detail::failureText(f)};
    } catch (const std::bad_alloc&) {
        return Error{QStringLiteral("AMF decode error: out of memory")};
    }
}

const Header* Packet::header(QStringView name) const noexcept
{
    for (const Header& h : headers) {
        if (h.name == name)
            return &h;
    }
    return nullptr;
}

const Body* Packet::body(QStringView target) const noexcept
{
    for (const Body& bd : bodies) {
        if (bd.target == target)
            return &bd;
    }
    return nullptr;
}

}  // namespace amf
