#pragma once
// The declared result type of a remote operation: what its answer is converted into, and the C++
// type a screen's result handler takes it as.

#include "valueObjects/Record.h"

#include <QString>
#include <QVariant>
#include <type_traits>

namespace orvanta {

struct ResultType {
    enum class Shape : quint8 {
        Untyped,  // the generic mapping: registered aliases become records, the rest stays generic
        Record,  // one record of `kind`
        List,  // a ListPtr of records of `kind`
        Boolean,
        Text,
    };

    Shape shape = Shape::Untyped;
    const RecordKind* kind = nullptr;

    static ResultType untyped() { return {}; }
    static ResultType record(const RecordKind& k) { return {Shape::Record, &k}; }
    static ResultType listOf(const RecordKind& k) { return {Shape::List, &k}; }
    static ResultType boolean() { return {Shape::Boolean, nullptr}; }
    static ResultType text() { return {Shape::Text, nullptr}; }

    friend bool operator==(const ResultType& a, const ResultType& b) { return a.shape == b.shape && a.kind == b.kind; }
};

// A list answer read as records of R. It shares the decoded list, so the holders that keep the
// list itself (the rooms, the kept days) get the very list the answer carried. Null when the
// answer had none.
template <typename R> class RecordList {
public:
    RecordList() = default;
    explicit RecordList(ListPtr list) : m_list(std::move(list)) { }

    const ListPtr& list() const { return m_list; }
    bool isNull() const { return !m_list; }
    qsizetype size() const { return m_list ? m_list->items.size() : 0; }
    // Null for an element that is no record of R (a none in the list).
    QSharedPointer<R> at(qsizetype i) const { return recordCast<R>(m_list->items.at(i).template value<RecordPtr>()); }

private:
    ListPtr m_list;
};

// What an answer of each C++ result type was declared as, and the conversion of the channel's
// value (already of the declared shape) into it.
template <typename T> struct TypedResult;

template <> struct TypedResult<QVariant> {
    static ResultType declared() { return ResultType::untyped(); }
    static QVariant from(const QVariant& v) { return v; }
};
template <> struct TypedResult<bool> {
    static ResultType declared() { return ResultType::boolean(); }
    static bool from(const QVariant& v) { return v.toBool(); }
};
// A null text when the answer was none; a text the server sent is never null, even when empty.
template <> struct TypedResult<QString> {
    static ResultType declared() { return ResultType::text(); }
    static QString from(const QVariant& v)
    {
        QString s = v.toString();
        if (v.isValid() && s.isNull())
            s = QLatin1String("");
        return s;
    }
};
template <typename R> struct TypedResult<QSharedPointer<R>> {
    static ResultType declared() { return ResultType::record(R::staticKind()); }
    static QSharedPointer<R> from(const QVariant& v) { return recordCast<R>(v.value<RecordPtr>()); }
};
template <typename R> struct TypedResult<RecordList<R>> {
    static ResultType declared() { return ResultType::listOf(R::staticKind()); }
    static RecordList<R> from(const QVariant& v) { return RecordList<R>(v.value<ListPtr>()); }
};

}  // namespace orvanta
