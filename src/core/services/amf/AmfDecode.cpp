// AMF 0 / AMF 3 decoding and packet decoding.
//
// Internally a failure throws DecodeFailure, caught at the API boundary: the happy path pays
// nothing for error checks beyond the bounds tests themselves.

#include "AmfPacket.h"
#include "AmfReader_p.h"

#include <QUuid>

namespace amf {

QString uuidFromBytes(QByteArrayView bytes)
{
    if (bytes.size() != 16)
        return {};
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}

namespace detail {

// One AMF 0 decoding context (one header or body value). Its AMF 3 context lives as long as it
// does, so several 0x11 switches inside one body share their reference tables.
class Amf0Reader {
public:
    Amf0Reader(const uchar* begin, const uchar* pos, const uchar* end, int maxDepth, Allowance* allowance)
        : m_depthLeft(maxDepth), m_maxDepth(maxDepth), m_r(begin, pos, end, &m_depthLeft, allowance)
    {
    }

    // The value is read with `reader` for the result, when it is an AMF 3 message.
    void armResultReader(ResultReader* reader) { m_resultReader = reader; }

    const uchar* pos() const { return m_r.pos(); }
    bool switchedToAmf3() const { return m_switched; }

    Value readValue()
    {
        const uchar marker = m_r.byte();
        switch (marker) {
        case 0x00: return Value(m_r.dbl());
        case 0x01: return Value(m_r.byte() != 0);
        case 0x02: return Value(m_r.text(m_r.u16()));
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
        case 0x0C: return Value(m_r.text(m_r.u32()));
        case 0x0F: return Value(XmlDocument{m_r.text(m_r.u32())});
        case 0x10: return readObject(true);
        case 0x11:
            if (!m_switched) {
                m_switched = true;
                m_r.reserveTables();
            }
            if (m_resultReader && m_depthLeft == m_maxDepth)  // the body's own value
                m_r.armResultReader(std::exchange(m_resultReader, nullptr));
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
        m_r.charge(sizeof(Value) + sizeof(size_t));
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
            QString key = m_r.text(m_r.u16());
            if (key.isEmpty()) {
                if (m_r.byte() != 0x09)
                    m_r.fail("AMF 0 object without its end marker");
                return;
            }
            Value v = readValue();
            m_r.charge(sizeof(QString) + sizeof(Value));
            each(std::move(key), std::move(v));
        }
    }

    Value readObject(bool typed)
    {
        enter();
        QString cls = typed ? m_r.text(m_r.u16()) : QString();
        const size_t slot = reserveSlot(false);
        m_r.charge(2 * Amf3Reader::kCompositeBytes);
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
        m_r.charge(Amf3Reader::kCompositeBytes);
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
        m_r.charge(Amf3Reader::kCompositeBytes + n * sizeof(Value));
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
    const int m_maxDepth;
    Amf3Reader m_r;
    ResultReader* m_resultReader = nullptr;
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

Allowance allowanceFor(QByteArrayView data, const DecodeOptions& options)
{
    if (options.maxModelBytes >= 0)
        return {size_t(options.maxModelBytes)};
    return {std::min(size_t(data.size()) * DecodeOptions::kModelBytesPerByte + DecodeOptions::kModelBytesFloor,
                     DecodeOptions::kModelBytesCeiling)};
}

}  // namespace

const Value& readerResult()
{
    static const Value v(std::make_shared<const Object>());
    return v;
}

}  // namespace detail

Result<Value> decodeAmf3(QByteArrayView data, qsizetype* consumed, const DecodeOptions& options)
{
    const uchar* b = detail::bytesOf(data);
    int depth = options.maxDepth;
    detail::Allowance allowance = detail::allowanceFor(data, options);
    try {
        detail::Amf3Reader r(b, b, b + data.size(), &depth, &allowance);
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
    detail::Allowance allowance = detail::allowanceFor(data, options);
    try {
        detail::Amf0Reader r(b, b, b + data.size(), options.maxDepth, &allowance);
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
    detail::Allowance allowance = detail::allowanceFor(data, options);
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
            detail::Amf0Reader vr(b, hr.pos(), e, options.maxDepth, &allowance);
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
            detail::Amf0Reader vr(b, hr.pos(), e, options.maxDepth, &allowance);
            if (options.resultReader && body.target == options.resultTarget)
                vr.armResultReader(options.resultReader);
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
