#pragma once
// JSON text of call outcomes and JSON arguments of calls, as the command-line tool prints and
// reads them. Records are written as objects with "$alias" first and then every field in table
// order, which QJsonDocument cannot keep, hence a writer of our own.

#include "Fault.h"

#include <QByteArray>
#include <QJsonValue>
#include <QVariant>

namespace orvanta {

// One JSON document: RecordPtr (or a Record as QObject*) -> object; ListPtr, lists -> arrays;
// maps -> objects; texts, Booleans, numbers as such (an integral double as an integer; NaN and
// infinities as null); dates as ISO 8601 texts; byte arrays as base64; none -> null.
QByteArray toJsonText(const QVariant& v);
void appendJson(QByteArray& out, const QVariant& v);
// {"fault": {"faultCode": ..., "faultString": ..., "faultDetail": ...}}, a null text as null.
QByteArray faultToJsonText(const Fault& f);
// The same document indented by four spaces a level, members and elements one to a line; the
// order of the members stays as it was, which a round trip through QJsonDocument would not keep.
QByteArray indentJsonText(const QByteArray& compact);

// A call argument from JSON: string -> text, integral number (2, 2.0) -> integer, others -> double,
// true/false, null; an object with "$alias" -> a record of that kind when the alias is registered
// (its other members set the fields by name), else a typed object; other arrays and objects ->
// lists and anonymous objects. False, with the reason, for a record member that is no field.
bool argumentFromJson(const QJsonValue& json, QVariant* out, QString* error);

}  // namespace orvanta
