/*
 * Reads an AMF3 array of records straight into records of one kind, m_kind, without building
 * generic values for their plain members. read() looks at the first bytes and leaves other shapes
 * to the generic reader; after that, readRecord() takes each element, binding() maps the sender's
 * member names to field indexes once per traits, and readMember() places each value. The list ends
 * up in m_result, while the reader gets only the readerResult() marker. A mismatch found after the
 * start goes through giveUp(), which flags it and fails the read.
 */
#include "RecordListReader.h"

#include "services/amf/AmfReader_p.h"

namespace orvanta {

namespace {

// What a record costs besides its values: the object, its private part and the shared block.
constexpr size_t kRecordBytes = 256;

}  // namespace

// The flag is set before fail(), so it tells this case from other read failures. Callers have no
// return after giveUp() and count on fail() not coming back.
void RecordListReader::giveUp(amf::detail::Amf3Reader& in)
{
    gaveUp = true;
    in.fail("an answer of a shape left to the generic reading");
}

amf::Value RecordListReader::read(amf::detail::Amf3Reader& in)
{
    // A new array with no named entries (its first key the empty text), or leave it.
    const uchar* start = in.pos();
    if (in.left() < 3 || *start != 0x09)
        return in.readValue();
    in.byte();
    // The low bit marks an array written in place, the rest is its length: 0x07 means three
    // elements. A clear bit is a reference to an earlier array.
    const quint32 h = in.u29();
    if (!(h & 1) || in.left() == 0 || *in.pos() != 0x01) {
        // Back to the marker, since readValue() must see the value from its first byte.
        in.setPos(start);
        return in.readValue();
    }
    in.byte();
    const size_t n = h >> 1;
    // The length comes from the input, so it is checked before it sizes the charge and the reserve
    // below.
    in.checkCount(n, 1);
    m_texts = in.shareTexts();
    in.enter();
    // AMF3 numbers objects in the order they begin, so the list must take its slot before its
    // elements take theirs, or later references would point at the wrong object.
    const size_t slot = in.reserveSlot();
    in.charge(amf::detail::Amf3Reader::kCompositeBytes + n * sizeof(QVariant));
    if (!m_fields.spend(n + 1))
        giveUp(in);
    QVariantList items;
    items.reserve(qsizetype(n));
    for (size_t i = 0; i < n; ++i) {
        const uchar marker = in.byte();
        if (marker == 0x0A)
            items.append(QVariant::fromValue(readRecord(in)));
        else if (marker <= 0x01)  // undefined, null: an empty place in the list
            items.append(QVariant());
        else
            giveUp(in);
    }
    in.leave();
    in.fillSlot(slot, amf::detail::readerResult());
    m_result = QVariant::fromValue(makeList(items));
    m_hasResult = true;
    return amf::detail::readerResult();
}

const RecordListReader::Binding& RecordListReader::binding(amf::detail::Amf3Reader& in, const amf::Traits& traits)
{
    // Traits are told apart by address. Lists mostly repeat one shape, so the last binding is
    // tried before the search.
    if (!m_bindings.empty() && m_bindings.back().traits == &traits)
        return m_bindings.back();
    for (const Binding& b : m_bindings) {
        if (b.traits == &traits)
            return b;
    }
    // Another registered kind is a mismatch, which the generic reading words.
    const RecordKind* registered = traits.className.isEmpty() ? nullptr : AliasRegistry::lookup(traits.className);
    if (registered && registered != &m_kind)
        giveUp(in);
    Binding b;
    b.traits = &traits;
    b.fieldOf.reserve(traits.sealedNames.size());
    for (const QString& name : traits.sealedNames) {
        // A name that is no field gives a negative index, which takeOf() turns into Skip.
        b.fieldOf.push_back(m_kind.indexOf(name));
        b.take.push_back(takeOf(b.fieldOf.back()));
    }
    m_bindings.push_back(std::move(b));
    return m_bindings.back();
}

RecordPtr RecordListReader::readRecord(amf::detail::Amf3Reader& in)
{
    const quint32 h = in.u29();
    if (!(h & 1))  // the same record twice in one list
        giveUp(in);
    const amf::Traits& traits = in.readTraitsRef(h);
    // Externalizable classes write their body in a form of their own, which names no members.
    if (traits.externalizable)
        giveUp(in);
    const Binding& b = binding(in, traits);
    in.enter();
    const size_t slot = in.reserveSlot();
    in.charge(kRecordBytes + size_t(m_kind.fieldCount()) * sizeof(QVariant));
    RecordPtr r = m_kind.create();
    r->holdTexts(m_texts);
    const size_t count = traits.sealedNames.size();
    // Sealed values come without names, in the order of the traits, hence the lookup by position.
    for (size_t i = 0; i < count; ++i)
        readMember(in, *r, b.fieldOf[i], b.take[i]);
    size_t dynamicCount = 0;
    if (traits.dynamic) {
        for (;;) {
            const QString key = in.readString();
            // The empty name ends the dynamic members.
            if (key.isEmpty())
                break;
            ++dynamicCount;
            const int field = m_kind.indexOf(key);
            readMember(in, *r, field, takeOf(field));
        }
    }
    in.leave();
    in.fillSlot(slot, amf::detail::readerResult());
    // Spent at the end because the dynamic members are only counted by then: five sealed and two
    // dynamic cost eight, one being the record itself.
    if (!m_fields.spend(count + dynamicCount + 1))
        giveUp(in);
    return r;
}

template <typename T>
void RecordListReader::place(amf::detail::Amf3Reader& in, Record& r, int field, Take take, const T& v)
{
    // T is QString or qint32, and this is the field kind that takes it without conversion. A value
    // for Skip is dropped, its bytes already read.
    constexpr Take own = std::is_same_v<T, QString> ? Take::Text : Take::Integer;
    if (take == own) {
        if constexpr (own == Take::Text)
            r.initTableText(field, v);
        else
            r.initInteger(field, v);
    } else if (take == Take::List) {
        giveUp(in);
    } else if (take != Take::Skip) {
        r.initValue(field, QVariant(v));  // the other plain kind: the field's conversion
    }
}

RecordListReader::Take RecordListReader::takeOf(int field) const
{
    // Must come before the table lookup, which a negative index would overrun.
    if (field < 0)
        return Take::Skip;
    switch (m_kind.fields()[size_t(field)].kind) {
    case FieldKind::Text: return Take::Text;
    case FieldKind::Integer: return Take::Integer;
    case FieldKind::List: break;
    }
    return Take::List;
}

void RecordListReader::readMember(amf::detail::Amf3Reader& in, Record& r, int field, Take take)
{
    const uchar marker = in.byte();
    switch (marker) {
    case 0x00:
    case 0x01: return;  // a fresh record already holds what a missing value means
    case 0x04: {
        // Integers are 29 bits in two's complement with the sign in bit 28: 0x1FFFFFFF is
        // 536870911, less 536870912 gives -1.
        const quint32 u = in.u29();
        place(in, r, field, take, qint32((u & 0x10000000u) ? qint32(u) - 0x20000000 : qint32(u)));
        return;
    }
    case 0x06:
        place(in, r, field, take, in.readStringRef());  // the empty text stays a text, not "absent"
        return;
    default: break;
    }
    // Steps back over the marker, which readValue() reads itself. The value is read even when no
    // field wants it, so that the next member starts at the right byte.
    in.setPos(in.pos() - 1);
    const amf::Value v = in.readValue();
    if (field < 0)
        return;
    m_fields.setField(r, field, v);
    if (!m_fields.error().isEmpty())
        giveUp(in);
}

}  // namespace orvanta
