#pragma once
// The receiver of one operation's answers on a screen: several calls of the operation may be out
// at once, each answer arrives once, in the order the answers arrive.

#include "Fault.h"

#include <QObject>
#include <QVariant>

namespace orvanta {

class AsyncToken;

class CallResponder : public QObject {
    Q_OBJECT

public:
    explicit CallResponder(QObject* parent = nullptr);

    // This call's answer goes to this responder.
    Q_INVOKABLE void handle(orvanta::AsyncToken* token);

signals:
    void result(const QVariant& value);
    void fault(const orvanta::Fault& fault);
};

}  // namespace orvanta
