// srtool: subcommand registry.  A subcommand lives in its own cmd_*.cpp and
// registers itself at start-up:
//
//   static int RunPerft(int argc, char** argv);
//   SRTOOL_COMMAND("perft", "perft [--standard] DEPTH [SFEN]", RunPerft);
//
// argv[0] is the subcommand's name; the return value is the exit status.
#pragma once

namespace srtool {

using CommandFn = int (*)(int argc, char** argv);

struct Command {
    const char* name;
    const char* usage;
    CommandFn run;
};

bool RegisterCommand(const char* name, const char* usage, CommandFn run);

// A whole decimal number from lo to hi (an option's value); false otherwise.
bool ParseInt(const char* text, long lo, long hi, long* out);

}  // namespace srtool

#define SRTOOL_CONCAT2(a, b) a##b
#define SRTOOL_CONCAT(a, b) SRTOOL_CONCAT2(a, b)
#define SRTOOL_COMMAND(name, usage, fn) \
    static const bool SRTOOL_CONCAT(srtool_registered_, __LINE__) = ::srtool::RegisterCommand(name, usage, fn)
