// The folder srtool runs from, which the build fills like the program's
// install folder (data/r7_0.sdb, data/*.jdb).
#pragma once

#include <string>

namespace srtool {

// The folder of the srtool executable with a trailing '/' ("./" when it
// cannot be found).
std::string InstallDir();
// The evaluation tables beside the program: InstallDir() + "data/r7_0.sdb".
std::string SdbBesideProgram();

}  // namespace srtool
