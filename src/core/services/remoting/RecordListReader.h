#pragma once
// Reads a list of records straight from the answer's bytes into the records' field tables, in one
// pass: the path of the large answers (a day's schedule). It takes the plain shape every gateway
// sends (a list of typed objects of texts, integers and nulls) and reads any other field value
// through the generic mapping; whatever it does not take, it leaves to the generic reading of the
// whole answer, so an answer converts to the same records either way.

#include "RecordMapping.h"

#include "services/amf/AmfCodec.h"

#include <QVariant>

#include <vector>

namespace orvanta {

class RecordListReader final : public amf::ResultReader {
public:
    // `fields` converts the field values of other shapes and counts the values visited.
    RecordListReader(const RecordKind& kind, AmfReader& fields) : m_kind(kind), m_fields(fields) { }

    amf::Value read(amf::detail::Amf3Reader& in) override;

    // True once read() has read the list; the ListPtr of RecordPtr is then in result().
    bool hasResult() const { return m_hasResult; }
    const QVariant& result() const { return m_result; }

private:
    // What becomes of a member value of the plain kinds (a text, an integer).
    enum class Take : quint8 {
        Skip,  // no such field
        Text,
        Integer,
        List,  // only a list is taken: anything else is left to the generic reading
    };
    struct Binding {
        const amf::Traits* traits = nullptr;
        std::vector<int> fieldOf;  // sealed member index -> field index, -1 for none
        std::vector<Take> take;  // sealed member index -> its field's kind
    };

    const Binding& binding(amf::detail::Amf3Reader& in, const amf::Traits& traits);
    RecordPtr readRecord(amf::detail::Amf3Reader& in);
    void readMember(amf::detail::Amf3Reader& in, Record& r, int field, Take take);
    // A text or an integer: in place into a field of its kind, converted into the other kind.
    template <typename T> void place(amf::detail::Amf3Reader& in, Record& r, int field, Take take, const T& v);
    Take takeOf(int field) const;
    [[noreturn]] void giveUp(amf::detail::Amf3Reader& in);

    const RecordKind& m_kind;
    AmfReader& m_fields;
    std::vector<Binding> m_bindings;  // one per class met (the decoder holds the traits), nearly always one
    std::shared_ptr<const void> m_texts;  // the reader's text table, which the records point into
    QVariant m_result;
    bool m_hasResult = false;
};

}  // namespace orvanta
