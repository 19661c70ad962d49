#include "app/computer/engine_entries.h"

// Until the engine's entries are linked in, their references are weak: an
// entry that is missing reads as null and the table falls back to an engine
// that starts, ends and answers every think with "no move".
int ContinuePondering(EngineRequest* r, int mochi, int byou, int periods, int tesuu);

#pragma weak EngineInit
#pragma weak EngineGameInit
#pragma weak EngineGameExit
#pragma weak EngineExit
#pragma weak MeasureMachineSpeed
#pragma weak computer_chuban
#pragma weak Taisen
#pragma weak TsumeEngine
#pragma weak StopThinking
#pragma weak StopTsume
#pragma weak ContinuePondering

namespace {

int NoInit(const EngineInitParams&) { return 1; }
int NoGameInit(const EngineGameInitParams&) { return 0; }
int NoCall() { return 1; }
int NoSpeed() { return 0; }
int NoMove(EngineRequest*) { return ChubanNoMove; }
int NoTsume(EngineRequest*) { return -4; }
int NoPondering(EngineRequest*, int, int, int, int) { return 1; }

template <class F>
F Or(F entry, F fallback) {
    return entry ? entry : fallback;
}

}  // namespace

const EngineEntries& RealEngineEntries() {
    static const EngineEntries entries = {
        Or(&::EngineInit, &NoInit), Or(&::EngineGameInit, &NoGameInit),     Or(&::EngineGameExit, &NoCall),
        Or(&::EngineExit, &NoCall), Or(&::MeasureMachineSpeed, &NoSpeed),   Or(&::computer_chuban, &NoMove),
        Or(&::Taisen, &NoMove),     Or(&::TsumeEngine, &NoTsume),           Or(&::StopThinking, &NoCall),
        Or(&::StopTsume, &NoCall),  Or(&::ContinuePondering, &NoPondering),
    };
    return entries;
}
