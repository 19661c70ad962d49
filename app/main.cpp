// suirei: the shogi program's entry.
#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/computer/comp_call.h"
#include "app/computer/engine_entries.h"
#include "app/srs2_app.h"
#include "engine/search/engine_entry.h"
#include "engine/search/time_control.h"

namespace {

// The computer plays with the engine linked into the program: the table
// names each entry, so the linker takes the engine in (a table of weak
// references alone would leave it out and fall back to no engine).
const EngineEntries ProgramEngine = {
    &EngineInit, &EngineGameInit, &EngineGameExit, &EngineExit, &MeasureMachineSpeed, &computer_chuban,
    &Taisen,     &TsumeEngine,    &StopThinking,   &StopTsume,  &ContinuePondering,
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication qt(argc, argv);
    StartupOptions options;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) options.arguments.push_back(args[i].toStdString());
    options.make_computer = [] { return std::make_unique<CompCall>(ProgramEngine); };

    CSRS2App app;
    if (!app.InitInstance(std::move(options))) return 0;
    const int rc = QApplication::exec();
    app.Shutdown();
    return rc;
}
