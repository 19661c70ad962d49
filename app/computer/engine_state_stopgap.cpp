#include "engine/search/engine_state.h"

// The state word and its lock until the engine's own definitions are linked
// in; weak, so the engine's definitions take their place.
__attribute__((weak)) std::atomic<int> EngineState{0};

__attribute__((weak)) platform::CriticalSection& EngineStateLock() {
    static platform::CriticalSection lock;
    return lock;
}
