// What the computer is doing, shared by the computer interface, its thread
// and the think: one word and one lock.
//
// Bits 0-2 are the request kind, bits 3-5 its phase; the value 4 alone means
// a think ahead has finished and its move waits for the interface.
//
//   0 idle, 9 think requested, 17 think preparing, 25 think searching,
//   10 think ahead requested, 18 preparing, 26 searching, 4 result waiting.
//
// A think moves itself from requested to preparing to searching with plain
// writes.  A think ahead makes the same steps under the lock and only from
// the phase it expects, so that a stop that set 0 meanwhile is seen.
#pragma once

#include <atomic>

#include "platform/sync.h"

constexpr int EngineKindMask = 7;
constexpr int EngineKindThink = 1;
constexpr int EngineKindPonder = 2;
constexpr int EnginePhaseMask = 0x38;
constexpr int EnginePhaseRequested = 8;
constexpr int EnginePhasePreparing = 16;
constexpr int EnginePhaseSearching = 24;
constexpr int EngineResultWaiting = 4;

constexpr int EngineIdle = 0;
constexpr int EngineThinkRequested = EnginePhaseRequested | EngineKindThink;    // 9
constexpr int EngineThinkPreparing = EnginePhasePreparing | EngineKindThink;    // 17
constexpr int EngineThinkSearching = EnginePhaseSearching | EngineKindThink;    // 25
constexpr int EnginePonderRequested = EnginePhaseRequested | EngineKindPonder;  // 10
constexpr int EnginePonderPreparing = EnginePhasePreparing | EngineKindPonder;  // 18
constexpr int EnginePonderSearching = EnginePhaseSearching | EngineKindPonder;  // 26

extern std::atomic<int> EngineState;
// The lock of EngineState (recursive).
platform::CriticalSection& EngineStateLock();
