/*
 * Walks two outcomes in step and returns the first difference as text led by its path, such as
 * $.workplaces[1]. outcomeDifference settles fault and envelope first, then hands the values to
 * valueDifference, which calls itemsDifference for lists and is called back for each item. The
 * path grows on the way down, and the first non-empty text goes up unchanged. Visited objects are
 * not remembered, so the values must contain no cycle.
 */
#pragma once
// Where two call outcomes differ, to the kind of every value: records field by field, lists item
// by item, anything else by type and value. Empty when they are the same.

#include "services/remoting/RemotingAnswer.h"
#include "valueObjects/Record.h"

#include <QString>

namespace remotingtest {

// Declared ahead because the two functions call each other.
inline QString valueDifference(const QVariant& a, const QVariant& b, const QString& path);

inline QString itemsDifference(const QVariantList& a, const QVariantList& b, const QString& path)
{
    // Equal sizes are also what keeps b[i] in range below.
    if (a.size() != b.size())
        return path + QStringLiteral(": %1 items, other %2").arg(a.size()).arg(b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString d = valueDifference(a[i], b[i], path + QStringLiteral("[%1]").arg(i));
        if (!d.isEmpty())
            return d;
    }
    return {};
}

inline QString valueDifference(const QVariant& a, const QVariant& b, const QString& path)
{
    // Must precede any ==, since QVariant finds int 1 equal to double 1.0.
    if (a.metaType() != b.metaType())
        return path
            + QStringLiteral(": %1, other %2").arg(QString::fromUtf8(a.typeName()), QString::fromUtf8(b.typeName()));
    if (a.metaType() == QMetaType::fromType<orvanta::RecordPtr>()) {
        const orvanta::RecordPtr ra = a.value<orvanta::RecordPtr>();
        const orvanta::RecordPtr rb = b.value<orvanta::RecordPtr>();
        // Null is tested before kind() is reached; two nulls are equal. Kinds compare by address.
        if (!ra || !rb || &ra->kind() != &rb->kind())
            return ra || rb ? path + QStringLiteral(": records of other kinds") : QString();
        for (int i = 0; i < ra->kind().fieldCount(); ++i) {
            const QString d =
                valueDifference(ra->value(i), rb->value(i), path + u'.' + ra->kind().fields()[size_t(i)].name);
            if (!d.isEmpty())
                return d;
        }
        return {};
    }
    if (a.metaType() == QMetaType::fromType<orvanta::ListPtr>()) {
        const orvanta::ListPtr la = a.value<orvanta::ListPtr>();
        const orvanta::ListPtr lb = b.value<orvanta::ListPtr>();
        // A null list differs from an empty one.
        if (!la || !lb)
            return la || lb ? path + QStringLiteral(": a list and none") : QString();
        return itemsDifference(la->items, lb->items, path);
    }
    // Item by item, because == would miss differing number types inside.
    if (a.metaType() == QMetaType::fromType<QVariantList>())
        return itemsDifference(a.toList(), b.toList(), path);
    // Same type: maps and scalars compare by value (a NaN is the same NaN).
    if (a == b
        || (a.metaType() == QMetaType::fromType<double>() && a.toDouble() != a.toDouble()
            && b.toDouble() != b.toDouble()))
        return {};
    // Maps have no text form, so there the path alone tells.
    return path + QStringLiteral(": %1, other %2").arg(a.toString(), b.toString());
}

inline QString outcomeDifference(const orvanta::CallOutcome& a, const orvanta::CallOutcome& b)
{
    if (a.isFault != b.isFault || a.envelopeRead != b.envelopeRead || !(a.fault == b.fault) || a.dsId != b.dsId
        || a.appendToGatewayUrl != b.appendToGatewayUrl)
        return QStringLiteral("fault or envelope: %1 %2 / %3 %4")
            .arg(a.isFault)
            .arg(a.fault.faultDetail)
            .arg(b.isFault)
            .arg(b.fault.faultDetail);
    return valueDifference(a.value, b.value, QStringLiteral("$"));
}

}  // namespace remotingtest
