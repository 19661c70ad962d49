// Record files by extension: kif, csa, qkr (and dat for reading), srs.
// Saving writes a temporary file beside the target and renames it over the
// target only when every byte reached the disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "records/game_data.h"

namespace {

// The format of path's extension, -1 when it names none.
int FormatOf(const char* path, bool for_save) {
    if (!path) return -1;
    const char* dot = std::strrchr(path, '.');
    if (!dot) return -1;
    const char* ext = dot + 1;
    const size_t len = std::strlen(ext);
    if (len < 1 || len > 3) return -1;
    char low[4] = {};
    for (size_t i = 0; i < len; ++i) {
        char c = ext[i];
        low[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    if (!std::strcmp(low, "kif")) return FormatKif;
    if (!std::strcmp(low, "csa")) return FormatCsa;
    if (!std::strcmp(low, "qkr")) return FormatQkr;
    if (for_save) return -1;
    if (!std::strcmp(low, "dat")) return FormatQkr;
    if (!std::strcmp(low, "srs")) return FormatVer1;
    return -1;
}

}  // namespace

int GameData::Load(const char* path, int* format, RecordError* error) {
    const int f = FormatOf(path, false);
    if (f < 0) return RefuseRecord(error, 0, "the name ends in no record extension (kif, csa, qkr, dat or srs)");
    KifuFileInStream in;
    if (!in.Open(path)) return RefuseRecord(error, 0, std::string("cannot open the file: ") + std::strerror(errno));
    int r = 0;
    switch (f) {
    case FormatKif: r = ReadKif(in, error); break;
    case FormatCsa: r = ReadCsa(in, error); break;
    case FormatQkr: r = ReadQkr(in, error); break;
    case FormatVer1: r = ReadVer1(in, error); break;
    }
    in.Close();
    if (format) *format = f;
    return r;
}

int GameData::Save(const char* path, int position_only, int* format) const {
    const int f = FormatOf(path, true);
    if (f < 0) return 0;
    std::string temp = std::string(path) + ".XXXXXX";
    std::string buf(temp);
    const int fd = mkstemp(buf.data());
    if (fd < 0) return 0;
    temp = buf;
    // Keep the usual permissions of a new file rather than mkstemp's 0600.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);

    KifuFileOutStream out;
    int r = 0;
    if (out.Open(temp.c_str())) {
        switch (f) {
        case FormatKif: r = WriteKif(out, position_only); break;
        case FormatCsa: r = WriteCsa(out, position_only); break;
        case FormatQkr: r = WriteQkr(out, position_only); break;
        }
        if (!out.Close()) r = 0;
        if (format) *format = f;
    }
    if (r) {
        // The bytes must be on the disk before the old file goes.
        const int sync_fd = open(temp.c_str(), O_RDONLY);
        if (sync_fd < 0 || fsync(sync_fd) != 0) r = 0;
        if (sync_fd >= 0) close(sync_fd);
    }
    if (r && std::rename(temp.c_str(), path) != 0) r = 0;
    if (!r) {
        std::remove(temp.c_str());
        return 0;
    }
    return 1;
}
