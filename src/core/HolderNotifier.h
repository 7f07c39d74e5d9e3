#pragma once
// The one change notifier of a process-wide holder class (holders have no instances).

#include "valueObjects/Record.h"

#include <QObject>
#include <QVariant>

namespace orvanta {

class HolderNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Holds v in slot and notifies, unless v is identical to what is held.
    void assign(QVariant& slot, const QVariant& v, const QString& field)
    {
        if (strictlyIdentical(slot, v))
            return;
        const QVariant old = std::exchange(slot, v);
        emit changed(field, old, v);
    }

signals:
    void changed(const QString& field, const QVariant& oldValue, const QVariant& newValue);
};

// The storage of a holder class with one field, one instance per holder class.
template <typename Holder>
class SingleFieldHolder {
public:
    static HolderNotifier* notifier()
    {
        static HolderNotifier n;
        return &n;
    }
    static void resetForTests() { held() = QVariant(); }

protected:
    static QVariant& held()
    {
        static QVariant v;
        return v;
    }
    template <typename R>
    static QSharedPointer<R> heldRecord()
    {
        return recordCast<R>(held().value<RecordPtr>());
    }
    static void assign(const QVariant& v, const QString& field) { notifier()->assign(held(), v, field); }
    static void assignRecord(const RecordPtr& r, const QString& field)
    {
        assign(r ? QVariant::fromValue(r) : QVariant(), field);
    }
};

}  // namespace orvanta
