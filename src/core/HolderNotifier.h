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

}  // namespace orvanta
