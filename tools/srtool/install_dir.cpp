// The folder srtool runs from.
#include "tools/srtool/install_dir.h"

#include <unistd.h>

#include <climits>

namespace srtool {

std::string InstallDir() {
    char buf[PATH_MAX];
    // readlink adds no terminating zero, so one byte of buf stays free for it.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    buf[n] = 0;
    const std::string path(buf);
    const size_t slash = path.rfind('/');
    // Keeps the slash: "/opt/x/srtool" gives "/opt/x/".
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string SdbBesideProgram() { return InstallDir() + "data/r7_0.sdb"; }

}  // namespace srtool
