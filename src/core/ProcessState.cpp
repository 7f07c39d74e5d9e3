#include "ProcessState.h"

#include "statics/ProtectedStore.h"

#include <mutex>
#include <vector>

namespace orvanta {

namespace {

// Made on the first registration, so state first used during another file's static
// initialisation still finds it. The protected store's knowledge lives below this library and
// cannot register itself, so its reset is there from the start.
struct Registry {
    std::mutex mutex;
    std::vector<void (*)()> resets{&ProtectedStore::resetForTests};
};

Registry& registry()
{
    static Registry r;
    return r;
}

}  // namespace

void registerProcessReset(void (*reset)())
{
    Registry& r = registry();
    const std::lock_guard lock(r.mutex);
    r.resets.push_back(reset);
}

void resetProcessState()
{
    Registry& r = registry();
    std::vector<void (*)()> resets;
    {
        const std::lock_guard lock(r.mutex);
        resets = r.resets;
    }
    // A reset that first touches other state registers it while this runs; that state is at its
    // start value already.
    for (void (*reset)() : resets)
        reset();
}

}  // namespace orvanta
