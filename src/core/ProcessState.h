#pragma once
// Process-wide state that tests put back between cases. Each piece registers its own reset when
// it is first made, so resetProcessState() needs no list of owners: a piece nobody has touched
// yet is still at its start value, and a piece in an object file of a static library that was
// never linked in cannot be missed either, since it cannot have been touched. The one exception
// is the protected store, a library below this one, whose reset is registered from the start.

namespace orvanta {

// Puts every process-wide holder and held setting back to its start-of-run value, silently (the
// store is untouched, listeners stay connected). Tests call it between cases.
void resetProcessState();

// For ProcessWide: adds a reset that resetProcessState() runs from now on.
void registerProcessReset(void (*reset)());

// The one instance of T kept for Owner, made on first use and from then on put back to T{} by
// resetProcessState(). T's default member values are its start-of-run values.
template <typename Owner, typename T> class ProcessWide {
public:
    ProcessWide() = delete;

    static T& get()
    {
        static T value = [] {
            registerProcessReset(&reset);
            return T{};
        }();
        return value;
    }
    static void reset() { get() = T{}; }
};

}  // namespace orvanta
