// The computer's state word and its lock.
#include "engine/search/engine_state.h"

std::atomic<int> EngineState{EngineIdle};

platform::CriticalSection& EngineStateLock() {
    static platform::CriticalSection lock;
    return lock;
}
