#include "app/computer/engine_entries.h"

#include "engine/search/time_control.h"

const EngineEntries& RealEngineEntries() {
    static const EngineEntries entries = {
        &::EngineInit, &::EngineGameInit, &::EngineGameExit, &::EngineExit, &::MeasureMachineSpeed, &::computer_chuban,
        &::Taisen,     &::TsumeEngine,    &::StopThinking,   &::StopTsume,  &::ContinuePondering,
    };
    return entries;
}
