// ProtectedStore for programs that never keep a secret (orvanta-call): every request finds no
// storage, so that they do not link the platform's keyring and its session bus.

#include "statics/ProtectedStore.h"

namespace orvanta {

const QString& ProtectedStore::service()
{
    static const QString s = QStringLiteral("orvanta");
    return s;
}

int ProtectedStore::timeoutMs()
{
    return 0;
}

void ProtectedStore::probe() { }

bool ProtectedStore::knownSilent()
{
    return true;
}

void ProtectedStore::resetForTests() { }

ProtectedStore::ReadResult ProtectedStore::read(const QString&)
{
    return {Status::Unavailable, {}};
}

ProtectedStore::Status ProtectedStore::write(const QString&, const QString&)
{
    return Status::Unavailable;
}

ProtectedStore::Status ProtectedStore::remove(const QString&)
{
    return Status::Unavailable;
}

}  // namespace orvanta
