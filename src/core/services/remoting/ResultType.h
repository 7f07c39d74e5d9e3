#pragma once
// The declared result type of a remote operation: what its answer is converted into.

#include "valueObjects/Record.h"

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

}  // namespace orvanta
