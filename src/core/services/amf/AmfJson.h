#pragma once
// JSON view of decoded values, for the command-line caller, logs and tests. Untyped values only:
// converting into records is the record layer's job.

#include "AmfValue.h"

#include <QJsonValue>

namespace amf {

// undefined/null -> null; integers and integral doubles -> JSON integers (a double keeps its
// fraction); strings, XML -> text; date -> ISO 8601 text (UTC); ByteArray -> base64 text;
// arrays -> lists (an associative part turns the array into an object); objects -> JSON objects
// with "$alias" first for typed objects; vectors -> lists; dictionaries -> lists of [key, value].
// Composites nested deeper than maxDepth become null, and so does everything past two million
// composites (a decoded value may share one composite many times, which JSON spells out).
QJsonValue toJson(const Value& v, int maxDepth = 128);

}  // namespace amf
