/*
 * Renews a lost sign-in for refused calls. renew() queues each caller's callback and starts one
 * check with the remembered credentials, and finish() gives its outcome to the whole queue.
 * signInRequired() goes out after the callbacks, and only on failure.
 */
#include "SessionKeeper.h"

#include "CallResponder.h"

#include "LoggedUser.h"
#include "services/orvantamobileservicemodule/OrvantaMobileServiceModule.h"
#include "statics/Setting.h"
#include "valueObjects/Records.h"

#include <QCoreApplication>

#include <utility>

namespace orvanta {

SessionKeeper& SessionKeeper::instance()
{
    static SessionKeeper* keeper = new SessionKeeper(QCoreApplication::instance());
    return *keeper;
}

bool SessionKeeper::meansNotSignedIn(const Fault& fault)
{
    return fault.faultCode == u"Client.Authentication";
}

void SessionKeeper::renew(const QString& gatewayUrl, std::function<void(bool)> done)
{
    m_waiting.append(std::move(done));
    // A module still held means a check is under way, so finish() must clear it or later renewals
    // would only queue.
    if (m_module)
        return;  // one check answers for every call waiting on it
    if (!Setting::rememberflag().toBool() || !Setting::rememberpassword().isValid()) {
        finish(false);
        return;
    }
    m_module = new OrvantaMobileServiceModule(gatewayUrl, this);
    auto* checkResult = new Responder<OrvantaMobileServiceModuleUserObjectPtr>(m_module);
    checkResult->onResult(this, [this](const OrvantaMobileServiceModuleUserObjectPtr& user) {
        const QString id = user ? user->user_id().toString() : QString();
        // Another doctor's id counts as a failure, as does an answer without a user.
        finish(!id.isEmpty() && id == LoggedUser::user_id().toString());
    });
    checkResult->onFault(this, [this](const Fault&) { finish(false); });
    checkResult->handle(m_module->check(Setting::rememberlogin(), Setting::rememberpassword()));
}

void SessionKeeper::finish(bool renewed)
{
    if (m_module)
        m_module->deleteLater();
    m_module = nullptr;
    // The queue is emptied before the callbacks run, so a callback that calls renew() again joins
    // a new round instead of changing the list being walked.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto& done : waiting)
        done(renewed);
    if (!renewed)
        emit signInRequired();
}

}  // namespace orvanta
