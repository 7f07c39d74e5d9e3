#pragma once
// Keeps the doctor signed in when the server no longer knows this installation's sign-in (it ran
// out, or the server lost it): once per refused call, it signs in again with the remembered
// credentials and the call goes again. Without remembered credentials, or when they are refused,
// the call's fault stands and signInRequired() asks the app to take the doctor to the login screen.

#include "Fault.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

namespace orvanta {

class OrvantaMobileServiceModule;

class SessionKeeper : public QObject {
    Q_OBJECT

public:
    static SessionKeeper& instance();

    // The bundled server's fault for a call of a client it has no sign-in for.
    static bool meansNotSignedIn(const Fault& fault);

    // Signs in again at the gateway (one check for every call refused meanwhile); `done` gets
    // true when the same doctor is signed in again.
    void renew(const QString& gatewayUrl, std::function<void(bool)> done);

signals:
    void signInRequired();

private:
    using QObject::QObject;
    void finish(bool renewed);

    QList<std::function<void(bool)>> m_waiting;
    QPointer<OrvantaMobileServiceModule> m_module;
};

}  // namespace orvanta
