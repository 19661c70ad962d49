// The engine's entries as the computer thread reaches them: one table of
// function pointers.  The program uses the table bound to the engine
// (RealEngineEntries); tests hand CompCall a table of their own, a scripted
// engine behind the same entries.
#pragma once

#include "engine/search/engine_entry.h"

struct EngineEntries {
    // Computer thread.
    int (*EngineInit)(const EngineInitParams& p);
    int (*EngineGameInit)(const EngineGameInitParams& p);
    int (*EngineGameExit)();
    int (*EngineExit)();
    int (*MeasureMachineSpeed)();
    int (*computer_chuban)(EngineRequest* r);
    int (*Taisen)(EngineRequest* r);
    int (*TsumeEngine)(EngineRequest* r);
    // Interface thread, while the computer thread searches.
    int (*StopThinking)();
    int (*StopTsume)();
    // The think-ahead hit: the running think ahead becomes the real think
    // with these clock values (1/100 s).
    int (*ContinuePondering)(EngineRequest* r, int mochi, int byou, int periods, int tesuu);
};

// The table bound to engine/search/engine_entry.h.
const EngineEntries& RealEngineEntries();
