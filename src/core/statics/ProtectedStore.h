#pragma once
// The platform's protected secret storage (Secret Service, Keychain, ...), used synchronously.
// Secrets never pass through the plain settings store, not even as a fallback.

#include <QString>

namespace orvanta {

class ProtectedStore {
public:
    ProtectedStore() = delete;

    enum class Status {
        Ok,
        NotFound,  // the storage answered: no such entry
        Unavailable,  // no storage, locked, refused, or no answer in time
    };

    struct ReadResult {
        Status status;
        QString secret;  // only with Ok
    };

    static ReadResult read(const QString& key);
    static Status write(const QString& key, const QString& secret);
    // Deleting an entry that is not there counts as Ok.
    static Status remove(const QString& key);

    static const QString& service();  // "orvanta"
    // How long one request may take before the storage counts as unavailable.
    static int timeoutMs();

    // Asks the storage once, in the background, whether it answers at all. Once it has not
    // answered (here or on any request), every later request of this run fails at once instead
    // of holding the interface for timeoutMs() again.
    static void probe();
    static bool knownSilent();
    static void resetForTests();
};

}  // namespace orvanta

using orvanta::ProtectedStore;
