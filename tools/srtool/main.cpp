// srtool: the developers' command-line tool (perft, mate, search, record
// conversion, book listing).  See command.h for how subcommands join.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/srtool/command.h"

namespace srtool {
namespace {

std::vector<Command>& Commands() {
    // A function-local static is built on first use, so registrations running during static
    // initialisation in other source files find a live vector, whatever order those files start
    // in.
    static std::vector<Command> commands;
    return commands;
}

void PrintUsage(FILE* out) {
    std::fprintf(out, "usage: srtool COMMAND [ARGS]\n\ncommands:\n");
    // Sorts a copy: the registration order across source files is not fixed, and the list itself
    // stays as it was.
    std::vector<Command> sorted = Commands();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
    for (const Command& c : sorted) std::fprintf(out, "  srtool %s\n", c.usage);
}

}  // namespace

bool RegisterCommand(const char* name, const char* usage, CommandFn run) {
    Commands().push_back(Command{name, usage, run});
    return true;
}

}  // namespace srtool

int main(int argc, char** argv) {
    if (argc < 2) {
        srtool::PrintUsage(stderr);
        return 2;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        srtool::PrintUsage(stdout);
        return 0;
    }
    for (const srtool::Command& c : srtool::Commands()) {
        // Shifting argv by one makes the subcommand's name its argv[0]. If two commands share a
        // name, the first registered runs.
        if (std::strcmp(c.name, argv[1]) == 0) return c.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "srtool: unknown command '%s'\n", argv[1]);
    srtool::PrintUsage(stderr);
    return 2;
}
