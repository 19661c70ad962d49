// The computer thread: one for the whole run, running every engine request
// of its CompCall one at a time.
#pragma once

#include <string>

#include "app/computer/comp_call.h"

class CompThread {
public:
    // The thread's body: starts the engine, answers commands until Exit.
    static void ThreadProc(CompCall& call);

    // The new-game entry's arguments: the book "<install>data/<name><hhh>.jdb"
    // (000 even, 400 mate problem, 001 any other handicap), the evaluation
    // tables "<install>data/r7_0.sdb", the level kept within 0..6.
    static EngineGameInitParams GameInitParams(const std::string& install_folder, const std::string& book_name,
                                               int handicap, int strategy, int tsume_hash, int level);
    // Posts a notice to the call's notice window.
    static void Notify(CompCall& call, int notice);

private:
    static void Reply(CompCall& call, int status);
    static void Think(CompCall& call, const CompCall::Command& c);
    static void ThinkAhead(CompCall& call, const CompCall::Command& c);
    static void TsumeAnswer(CompCall& call, const CompCall::Command& c);
    // The engine's measured speed, or SpeedNotMeasured.
    static int MeasureSpeed(const EngineEntries& engine);
    static void FillRequest(CompCall& call, const CompCall::ThinkRequest& t);
    // The reply move of a think's result into the call's reply bytes, under
    // the EngineState lock (the interface reads them under it).
    static void TakeReply(CompCall& call, int result);
    static void PostAnswer(CompCall& call, platform::WindowHandle window, uint32_t message, uintptr_t wparam);
};
