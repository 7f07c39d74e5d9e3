#pragma once
// Mapping between decoded AMF values and our records and Qt values, both ways.

#include "ResultType.h"

#include "services/amf/AmfValue.h"

#include <QVariant>

#include <vector>

namespace orvanta {

// Reads one decoded answer into Qt values. Typed objects of a registered alias become records of
// that kind, anonymous and unregistered ones QVariantMaps (an unregistered alias under "$alias"),
// arrays QVariantLists. Member names are resolved to field indexes once per traits object; an
// instance is meant for one answer, as the resolution is keyed by the traits' address.
class AmfReader {
public:
    // The generic mapping; never fails (a record field of the wrong shape is reported by error()).
    QVariant read(const amf::Value& v);
    // Conversion to a declared result type: RecordPtr, ListPtr of RecordPtr, bool, QString, or the
    // generic mapping. A null answer gives an invalid QVariant (false for a Boolean). False when
    // the answer has the wrong shape (see error()).
    bool convert(const amf::Value& v, const ResultType& type, QVariant* out);

    // The first mismatch met, empty when none.
    const QString& error() const { return m_error; }

    // At most this many values are visited (see spend()); an answer's reader sets it from the
    // answer's size, so the work and what it allocates stay in proportion to the bytes received.
    void limitVisits(size_t values) { m_maxVisited = values; }
    // Visits for an answer of `bytes`: each visit stands for at least one byte, unless the answer
    // shares a composite, which no real answer needs to do on any scale.
    static size_t visitsFor(size_t bytes) { return 2 * bytes + 1024; }

private:
    friend class RecordListReader;

    // How the sealed members of one traits object land in one record kind.
    struct Binding {
        const amf::Traits* traits = nullptr;
        const RecordKind* wanted = nullptr;  // the kind asked for; null: by the object's alias
        const RecordKind* kind = nullptr;  // null: stays generic (or, when wanted, a mismatch)
        std::vector<int> fieldOf;  // sealed member index -> field index, -1 for none
    };

    const Binding& binding(const amf::Object& o, const RecordKind* wanted);
    RecordPtr toRecord(const amf::Object& o, const Binding& b);
    QVariant asKind(const amf::Value& v, const RecordKind& kind);
    void setField(Record& r, int index, const amf::Value& v);
    QVariant readObject(const amf::Object& o);
    QVariantList readItems(const amf::Value& v, const RecordKind* elementKind);
    void fail(const QString& why);
    // False once the answer has made us visit more values than any real answer holds: the codec
    // shares referenced composites, so a tiny hostile answer could otherwise expand without end.
    bool spend(size_t values);

    size_t m_maxVisited = 4'000'000;
    size_t m_visited = 0;
    std::vector<Binding> m_bindings;  // a handful per answer, searched from the last hit
    size_t m_last = 0;
    QString m_error;
};

// Encodes an argument: records (RecordPtr, or a Record as QObject*) as sealed typed objects under
// their alias with every field in table order (absent texts null, integers AMF 3 integers, lists
// arrays); ListPtr and lists as arrays; maps as anonymous objects (typed when they hold a text
// "$alias"); a null QString as null.
amf::Value toAmf(const QVariant& v);
amf::Value recordToAmf(const Record& r);

// AMF type of a value in words, for fault details.
QString amfTypeName(const amf::Value& v);

}  // namespace orvanta
