#pragma once
// Test support: waiting in a test for the answer of one call a proxy made (header only; link
// orvanta_testsupport).

#include "services/remoting/AsyncToken.h"
#include "services/remoting/ResultType.h"

#include <QPointer>
#include <QTest>
#include <optional>

namespace testsupport {

// Long enough for the real demo server to answer a good call under the sanitizers.
inline constexpr int kCallAnswerMs = 15000;

// The answer of one call; none for a fault or when nothing came in time. A late answer is not
// taken: the wait lets go of the token when it gives up.
inline std::optional<QVariant> awaitAnswer(orvanta::AsyncToken* token, int timeoutMs = kCallAnswerMs)
{
    std::optional<QVariant> out;
    bool done = false;
    const auto onResult = QObject::connect(token, &orvanta::AsyncToken::result, token, [&](const QVariant& v) {
        out = v;
        done = true;
    });
    const auto onFault =
        QObject::connect(token, &orvanta::AsyncToken::fault, token, [&](const orvanta::Fault&) { done = true; });
    const QPointer<orvanta::AsyncToken> alive(token);
    (void)QTest::qWaitFor([&] { return done || !alive; }, timeoutMs);
    if (alive) {
        QObject::disconnect(onResult);
        QObject::disconnect(onFault);
    }
    return out;
}

// The answer as the operation declares it (a Call<T> gives a T); none for a fault or no answer.
template <typename T> std::optional<T> await(const orvanta::Call<T>& call, int timeoutMs = kCallAnswerMs)
{
    const std::optional<QVariant> answer = awaitAnswer(call.token(), timeoutMs);
    if (!answer)
        return std::nullopt;
    return orvanta::TypedResult<T>::from(*answer);
}

// The records of a list answer in order (a null for an element that is no record of R).
template <typename R> QList<QSharedPointer<R>> recordsOf(const orvanta::RecordList<R>& list)
{
    QList<QSharedPointer<R>> out;
    out.reserve(list.size());
    for (qsizetype i = 0; i < list.size(); ++i)
        out << list.at(i);
    return out;
}

}  // namespace testsupport
