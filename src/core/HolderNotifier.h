#pragma once
// The shared state of a process-wide holder class (holders have no instances): its fields and
// its one change notifier.

#include "ProcessState.h"
#include "valueObjects/Record.h"

#include <QObject>
#include <QVariant>

#include <utility>

namespace orvanta {

class HolderNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Holds v in slot and notifies, unless v is identical to what is held.
    void assign(QVariant& slot, const QVariant& v, const QString& field)
    {
        if (!strictlyIdentical(slot, v))
            replace(slot, v, field);
    }
    // Holds v in slot and notifies, whatever was held: for values handed over as new every time.
    void replace(QVariant& slot, const QVariant& v, const QString& field)
    {
        const QVariant old = std::exchange(slot, v);
        emit changed(field, old, v);
    }

signals:
    void changed(const QString& field, const QVariant& oldValue, const QVariant& newValue);
};

// The base of every holder class. Fields is what the class holds: one instance per class, at
// Fields{} when a run starts and again after resetProcessState().
template <typename Holder, typename Fields> class HolderBase {
public:
    static HolderNotifier* notifier()
    {
        static HolderNotifier n;
        return &n;
    }
    static void resetForTests() { ProcessWide<Holder, Fields>::reset(); }

protected:
    static Fields& fields() { return ProcessWide<Holder, Fields>::get(); }
    static void assign(QVariant& slot, const QVariant& v, const QString& field) { notifier()->assign(slot, v, field); }
    static void assignRecord(QVariant& slot, const RecordPtr& r, const QString& field)
    {
        assign(slot, r ? QVariant::fromValue(r) : QVariant(), field);
    }
};

// A holder class with one field.
template <typename Holder> class SingleFieldHolder : public HolderBase<Holder, QVariant> {
    using Base = HolderBase<Holder, QVariant>;

protected:
    static QVariant& held() { return Base::fields(); }
    template <typename R> static QSharedPointer<R> heldRecord() { return recordCast<R>(held().value<RecordPtr>()); }
    static void assign(const QVariant& v, const QString& field) { Base::assign(held(), v, field); }
    static void assignRecord(const RecordPtr& r, const QString& field) { Base::assignRecord(held(), r, field); }
};

}  // namespace orvanta
