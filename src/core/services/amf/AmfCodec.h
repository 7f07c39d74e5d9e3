#pragma once
// AMF 0 and AMF 3 value codecs. Decoding never throws and never trusts a declared length: every
// count is checked against the bytes left before anything is allocated, nesting is limited, and
// reference indexes are range-checked, so a hostile peer gets an error text, not a crash.

#include "AmfValue.h"

#include <QByteArrayView>

#include <optional>

namespace amf {

// The error side of a Result.
struct Error {
    QString text;
};

// A value or an error text; the codec's API reports failures only through this type.
template <typename T> class Result {
public:
    Result(T value) : m_value(std::move(value)) { }
    Result(Error e) : m_error(std::move(e.text)) { }

    bool ok() const noexcept { return m_value.has_value(); }
    explicit operator bool() const noexcept { return ok(); }
    // Only valid when ok().
    const T& value() const& { return *m_value; }
    T& value() & { return *m_value; }
    T&& value() && { return std::move(*m_value); }
    const T* operator->() const { return &*m_value; }
    T* operator->() { return &*m_value; }
    const T& operator*() const& { return *m_value; }
    // Empty when ok().
    const QString& error() const noexcept { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

namespace detail {
class Amf3Reader;
}

// Reads the result of an answer straight from the bytes into a form of its own (records, say),
// sparing the generic value in between. It is handed the reader at the start of the "body" member
// of the message that is the value of the body `DecodeOptions::resultTarget`, and reads that
// value whole, or reads it generically (Amf3Reader::readValue) when it is of a shape it does not
// take. The message then holds a stand-in in its place.
class ResultReader {
public:
    virtual ~ResultReader() = default;
    // Returns the stand-in (detail::readerResult()) once it has the result, else the value read.
    virtual Value read(detail::Amf3Reader& in) = 0;

    // Set when the rest of the answer refers to what it read: the answer must be read generically.
    bool gaveUp = false;
};

// Limits applied while decoding untrusted bytes.
struct DecodeOptions {
    int maxDepth = 128;  // nesting of composite values
    // What the decoded values may take, in bytes (an estimate of what is allocated for them,
    // counted before it is); -1: kModelBytesPerByte for each byte of input plus kModelBytesFloor,
    // kModelBytesCeiling at the most. The largest real answers (1000 schedule entries) take about
    // 13 bytes a byte; a list of nulls would take 32.
    qint64 maxModelBytes = -1;
    // Packets only: reads the result of the body with this target (see ResultReader).
    ResultReader* resultReader = nullptr;
    QString resultTarget;

    static constexpr size_t kModelBytesPerByte = 24;
    static constexpr size_t kModelBytesFloor = 1 << 20;
    static constexpr size_t kModelBytesCeiling = 64 << 20;
};

// A reference to an object that is still being decoded (a cycle) is a decode error: the model is a
// tree of immutable values, and no gateway answer we take needs cycles. Objects are registered in
// the reference table before their members are read, so indexes agree with other implementations.
// Externalizable classes: ArrayCollection and ObjectProxy decode to the value they wrap; the small
// messages DSK, DSA and DSC to ordinary sealed objects under their full class names; any other is an
// error (its byte length cannot be known).

// Decodes one AMF 3 value from the start of `data`. `consumed`, when given, receives the number of
// bytes the value took (trailing bytes are not an error).
Result<Value> decodeAmf3(QByteArrayView data, qsizetype* consumed = nullptr, const DecodeOptions& options = {});

// Decodes one AMF 0 value (0x11 switches to AMF 3 for the rest of that value).
Result<Value> decodeAmf0(QByteArrayView data, qsizetype* consumed = nullptr, const DecodeOptions& options = {});

// Encodes one AMF 3 value with fresh reference tables. Integers inside [-2^28, 2^28-1] travel as
// AMF 3 integers, others as doubles; repeated strings, repeated traits and a composite met twice
// (the same shared pointer) are written as references; arrays are written dense (an associative
// part, if any, is written too).
QByteArray encodeAmf3(const Value& v);

// How a value is laid into an AMF 0 context.
enum class ObjectEncoding : quint8 {
    Amf0,  // pure AMF 0 (kinds AMF 0 lacks still switch to AMF 3 through 0x11)
    Amf3,  // a strict array stays AMF 0 with each element switched; any other value is 0x11 + AMF 3
};

// Encodes one AMF 0 value.
QByteArray encodeAmf0(const Value& v, ObjectEncoding encoding = ObjectEncoding::Amf0);

}  // namespace amf
