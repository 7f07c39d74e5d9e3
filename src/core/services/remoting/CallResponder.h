#pragma once
// The receiver of one operation's answers on a screen: several calls of the operation may be out
// at once, each answer arrives once, in the order the answers arrive.

#include "AsyncToken.h"
#include "Fault.h"
#include "ResultType.h"

#include <QObject>
#include <QVariant>
#include <type_traits>

namespace orvanta {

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

// The responder of an operation whose answer is a T: it takes only that operation's calls and
// hands its result handler the answer as a T.
template <typename T> class Responder : public CallResponder {
public:
    using CallResponder::CallResponder;

    void handle(const Call<T>& call) { CallResponder::handle(call.token()); }

    // `handler` is a member of `receiver` taking the T, or a callable taking it (then `receiver`
    // is its context: the connection goes with it).
    template <typename Receiver, typename Handler> QMetaObject::Connection onResult(Receiver* receiver, Handler handler)
    {
        return connect(this, &CallResponder::result, receiver, [receiver, handler](const QVariant& value) {
            if constexpr (std::is_member_function_pointer_v<Handler>)
                (receiver->*handler)(TypedResult<T>::from(value));
            else
                handler(TypedResult<T>::from(value));
        });
    }
    template <typename Receiver, typename Handler> QMetaObject::Connection onFault(Receiver* receiver, Handler handler)
    {
        return connect(this, &CallResponder::fault, receiver, handler);
    }
};

}  // namespace orvanta
