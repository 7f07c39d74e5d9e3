#pragma once
// The AMF 3 reader itself, for this library's decoders and for readers that build their own types
// straight from the bytes (see ResultReader in AmfCodec.h). Not a public interface.

#include "AmfCodec.h"
#include "AmfRemoting.h"

#include <QtEndian>

#include <cstring>

namespace amf {

namespace detail {

struct DecodeFailure {
    QString text;
    qsizetype offset;
};

// What the decoders of one packet may still allocate for the values they build, in bytes: every
// container, text and table entry is paid for before it is made, so a small answer cannot
// unfold into a large model (a byte on the wire can stand for a 32-byte value).
struct Allowance {
    size_t bytesLeft;
};

// The value a ResultReader's result stands in for, in the reference table and in the message:
// the result itself lives in the reader's own form.
const Value& readerResult();

// The texts of an answer are nearly all Latin or Cyrillic with a few signs: well-formed one- to
// three-byte sequences, decoded here in one pass into `out` (room for n units). Anything else
// (four-byte sequences, malformed bytes, a leading byte order mark) gives -1, for Qt's decoder,
// so that a text reads exactly as QString::fromUtf8 reads it.
inline qsizetype utf8Into(char16_t* const out, const uchar* const p, size_t n)
{
    char16_t* o = out;
    for (const uchar* in = p, *end = p + n; in != end;) {
        const uchar b = *in;
        if (b < 0x80) {
            *o++ = b;
            ++in;
        } else if (b >= 0xC2 && b <= 0xDF && end - in >= 2 && (in[1] & 0xC0) == 0x80) {
            *o++ = char16_t(((b & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else if ((b & 0xF0) == 0xE0 && end - in >= 3 && (in[1] & 0xC0) == 0x80 && (in[2] & 0xC0) == 0x80) {
            const char16_t c = char16_t(((b & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || (c == 0xFEFF && in == p))
                return -1;
            *o++ = c;
            in += 3;
        } else {
            return -1;
        }
    }
    return o - out;
}

inline QString utf8Text(const uchar* p, size_t n)
{
    if (n == 0)  // Qt's empty text, whatever it is
        return QString::fromUtf8(reinterpret_cast<const char*>(p), 0);
    QString s(qsizetype(n), Qt::Uninitialized);
    const qsizetype size = utf8Into(reinterpret_cast<char16_t*>(s.data()), p, n);
    if (size < 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(p), qsizetype(n));
    s.truncate(size);
    return s;
}

// Bounds-checked big-endian reads over one buffer.
class ByteReader {
public:
    ByteReader(const uchar* begin, const uchar* pos, const uchar* end) : m_begin(begin), m_p(pos), m_end(end) { }

    const uchar* pos() const { return m_p; }
    size_t left() const { return size_t(m_end - m_p); }
    qsizetype offset() const { return qsizetype(m_p - m_begin); }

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
        QString s = utf8Text(m_p, n);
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
    Amf3Reader(const uchar* begin, const uchar* pos, const uchar* end, int* depthLeft, Allowance* allowance)
        : ByteReader(begin, pos, end), m_depthLeft(depthLeft), m_allowance(allowance)
    {
    }

    // Pays for `bytes` of model before they are allocated.
    void charge(size_t bytes)
    {
        if (Q_UNLIKELY(bytes > m_allowance->bytesLeft))
            fail("the answer would take more memory than an answer may");
        m_allowance->bytesLeft -= bytes;
    }
    // A text of n UTF-8 bytes takes at most n UTF-16 units, plus Qt's header.
    void chargeText(size_t n) { charge(2 * n + 32); }
    QString text(size_t n)
    {
        need(n);
        chargeText(n);
        return utf8(n);
    }

    // The value at the cursor is the result a ResultReader reads, if it is an object holding a
    // "body" member (the message of an answer), that member.
    void armResultReader(ResultReader* reader) { m_armedReader = reader; }

    // Sizes the reference tables from the bytes left, sparing most regrowth on large answers
    // (capped: the guess must stay cheap for many small bodies in one packet).
    void reserveTables()
    {
        if (left() < 4096)
            return;
        const size_t n = qMin<size_t>(left() / 64, 4096);
        charge(n * (sizeof(Value) + sizeof(QString)));
        m_objects.reserve(n);
        m_strings->reserve(n);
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
            if (Q_UNLIKELY(i >= m_strings->size()))
                fail("string reference out of range");
            return (*m_strings)[i];
        }
        const size_t n = h >> 1;
        if (n == 0)
            return QString();
        QString s = text(n);
        charge(sizeof(QString));
        m_strings->push_back(s);
        return s;
    }

    // The same, for a reader that copies it or points into the table (see shareTexts()): the
    // table's own copy, or a shared empty text (not the null QString readString() gives for it).
    const QString& readStringRef()
    {
        static const QString empty = QStringLiteral("");
        const quint32 h = u29();
        if (!(h & 1)) {
            const size_t i = h >> 1;
            if (Q_UNLIKELY(i >= m_strings->size()))
                fail("string reference out of range");
            return (*m_strings)[i];
        }
        const size_t n = h >> 1;
        if (n == 0)
            return empty;
        QString s = m_textBlocks && n <= kBlockTextBytes ? blockText(n) : text(n);
        charge(sizeof(QString));
        m_strings->push_back(std::move(s));
        return m_strings->back();
    }

    // The text table, for a reader whose values point into it instead of holding copies: every
    // text of the answer stays where it is for as long as the table is held. From then on the
    // short texts readStringRef() meets are laid one after another in shared blocks, sparing
    // an allocation each.
    std::shared_ptr<const void> shareTexts()
    {
        m_textBlocks = true;
        return m_strings;
    }

    // Both checked against the depth limit, as every composite is.
    void enter()
    {
        if (Q_UNLIKELY(--*m_depthLeft < 0))
            fail("values nested too deeply");
    }
    void leave() { ++*m_depthLeft; }

    // A slot in the object reference table, for a composite whose members come next.
    size_t reserveSlot()
    {
        charge(sizeof(Value));
        m_objects.emplace_back();
        return m_objects.size() - 1;
    }
    void fillSlot(size_t slot, const Value& v) { m_objects[slot] = v; }
    void checkCount(size_t count, size_t minBytesEach)
    {
        if (Q_UNLIKELY(count > left() / minBytesEach))
            fail("declared length exceeds the data");
    }

    // The traits of an object whose header (u29 after the 0x0A marker, not a reference) is `h`.
    std::shared_ptr<const Traits> readTraits(quint32 h)
    {
        if (!(h & 2)) {
            const size_t i = h >> 2;
            if (Q_UNLIKELY(i >= m_traits.size()))
                fail("traits reference out of range");
            return m_traits[i];
        }
        auto t = std::make_shared<Traits>();
        t->externalizable = (h & 4) != 0;
        t->dynamic = (h & 8) != 0;
        t->className = readString();
        if (!t->externalizable) {  // an externalizable class lists no members
            const size_t count = h >> 4;
            checkCount(count, 1);
            charge(kCompositeBytes + count * sizeof(QString));
            t->sealedNames.reserve(count);
            for (size_t i = 0; i < count; ++i)
                t->sealedNames.push_back(readString());
        }
        m_traits.push_back(t);
        return t;
    }

    // The same, for a reader that keeps no hold on them: the table's own, sparing the count of
    // references a shared pointer takes for each object of a long list.
    const Traits& readTraitsRef(quint32 h)
    {
        if (!(h & 2) && Q_LIKELY((h >> 2) < m_traits.size()))
            return *m_traits[h >> 2];
        return *readTraits(h);
    }

    // What a composite costs besides its members: the shared block and its own fields.
    static constexpr size_t kCompositeBytes = 96;

private:
    Value reference(quint32 h)
    {
        const size_t i = h >> 1;
        if (Q_UNLIKELY(i >= m_objects.size()))
            fail("object reference out of range");
        const Value& v = m_objects[i];
        if (Q_UNLIKELY(v.isUndefined()))
            fail("reference to an object that is still being decoded (cycles are not supported)");
        if (Q_UNLIKELY(v.m_p == readerResult().m_p)) {
            // Only the generic value can be shared: the whole answer is read again that way.
            m_resultReader->gaveUp = true;
            fail("reference into a result read in its own form");
        }
        return v;
    }
    // A text of n bytes in the current block (a new one when it is full), sharing its block. Each
    // is followed by a '\0', as every QString's data is.
    QString blockText(size_t n)
    {
        need(n);
        chargeText(n);
        if (m_blockLeft < n + 1) {
            m_block = QString(qsizetype(kBlockUnits), Qt::Uninitialized);
            m_blockFree = reinterpret_cast<char16_t*>(m_block.data());
            m_blockLeft = kBlockUnits;
        }
        const qsizetype size = utf8Into(m_blockFree, m_p, n);
        if (size < 0)
            return utf8(n);
        m_p += n;
        QTypedArrayData<char16_t>* const d = m_block.data_ptr().d_ptr();
        d->ref();
        QString s(QString::DataPointer(d, m_blockFree, size));
        m_blockFree[size] = u'\0';
        m_blockFree += size + 1;
        m_blockLeft -= size_t(size) + 1;
        return s;
    }

    // A scalar kept in the reference table (a date, an XML text, a byte array).
    void keep(const Value& v)
    {
        charge(sizeof(Value));
        m_objects.push_back(v);
    }

    Value readXml(Type t)
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        QString s = text(h >> 1);
        Value v = t == Type::Xml ? Value(Xml{std::move(s)}) : Value(XmlDocument{std::move(s)});
        keep(v);
        return v;
    }

    Value readDate()
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        Value v(Date{dbl()});
        keep(v);
        return v;
    }

    Value readByteArray()
    {
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        need(h >> 1);
        charge((h >> 1) + 32);
        Value v(raw(h >> 1));
        keep(v);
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
        charge(kCompositeBytes);
        auto arr = std::make_shared<Array>();
        for (;;) {
            QString key = readString();
            if (key.isEmpty())
                break;
            Value v = readValue();
            charge(sizeof(std::pair<QString, Value>));
            arr->associative.emplace_back(std::move(key), std::move(v));
        }
        checkCount(n, 1);
        charge(n * sizeof(Value));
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
        ResultReader* resultReader = std::exchange(m_armedReader, nullptr);
        const quint32 h = u29();
        if (!(h & 1))
            return reference(h);
        std::shared_ptr<const Traits> traits = readTraits(h);
        if (traits->externalizable)
            return readExternal(*traits, resultReader);

        enter();
        const size_t slot = reserveSlot();  // before the members, so indexes match other readers
        const size_t count = traits->sealedNames.size();
        charge(kCompositeBytes + count * sizeof(Value));
        auto obj = std::make_shared<Object>(Object::Decoding{}, std::move(traits));
        obj->m_sealed.reserve(count);
        for (size_t i = 0; i < count; ++i) {
            if (Q_UNLIKELY(resultReader) && obj->m_traits->sealedNames[i] == u"body")
                obj->m_sealed.push_back(readResult(resultReader));
            else
                obj->m_sealed.push_back(readValue());
        }
        if (obj->m_traits->dynamic) {
            for (;;) {
                QString key = readString();
                if (key.isEmpty())
                    break;
                Value v = Q_UNLIKELY(resultReader) && key == u"body" ? readResult(resultReader) : readValue();
                charge(sizeof(std::pair<QString, Value>));
                obj->m_dynamic.emplace_back(std::move(key), std::move(v));
            }
        }
        leave();
        Value v(Type::Object, std::move(obj));
        m_objects[slot] = v;
        return v;
    }

    // Externalizable classes: their bytes are private to the class, so only known ones can be read.
    // The result's reader reads the value at most once; a second "body" is an ordinary member.
    Value readResult(ResultReader*& reader)
    {
        ResultReader* const r = std::exchange(reader, nullptr);
        m_resultReader = r;  // for reference(), should anything point into what it reads
        Value v = r->read(*this);
        m_resultReader = r;
        return v;
    }

    Value readExternal(const Traits& traits, ResultReader* resultReader)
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
            return readSmallMessage(QStringView(MessageClass::Acknowledge), 'K', resultReader);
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
    Value readSmallMessage(QStringView fullName, char kind, ResultReader* resultReader = nullptr)
    {
        enter();
        const size_t slot = reserveSlot();
        charge(2 * kCompositeBytes + 12 * (sizeof(QString) + sizeof(Value)));  // at most a dozen members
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
        auto uuid = [](const Value& v) {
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
                    put(u"body", resultReader ? readResult(resultReader) : readValue());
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
        charge(kCompositeBytes);
        if (marker == 0x0F) {
            checkCount(n, 8);
            charge(n * 8);
            VectorDouble vec;
            vec.fixed = fixed;
            vec.items.resize(n);
            for (size_t i = 0; i < n; ++i)
                vec.items[i] = dbl();
            v = Value(std::move(vec));
        } else {
            checkCount(n, 4);
            charge(n * 4);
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
        keep(v);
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
        charge(kCompositeBytes + n * sizeof(Value));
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
        charge(kCompositeBytes + n * 2 * sizeof(Value));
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
    Allowance* m_allowance;
    ResultReader* m_armedReader = nullptr;  // reads the "body" of the next object, when it is one
    ResultReader* m_resultReader = nullptr;  // has read a result into this reader's tables
    std::shared_ptr<std::vector<QString>> m_strings = std::make_shared<std::vector<QString>>();
    std::vector<Value> m_objects;
    std::vector<std::shared_ptr<const Traits>> m_traits;
    // The blocks of shareTexts(): short texts only, so that little of a block goes unused.
    static constexpr size_t kBlockTextBytes = 256;
    static constexpr size_t kBlockUnits = 16384;
    bool m_textBlocks = false;
    QString m_block;  // written only through m_blockFree, past every text it holds
    char16_t* m_blockFree = nullptr;
    size_t m_blockLeft = 0;
};

}  // namespace detail

}  // namespace amf
