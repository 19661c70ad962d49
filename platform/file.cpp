/*
 * Feeds readers bytes through one interface, from memory or a stdio stream, and words their
 * refusals. ReadLine is built on the virtual Read, so both sources split lines alike and line
 * reads share their position with plain ones. A disk file has to be opened first.
 */
#include "platform/file.h"

#include <algorithm>
#include <cstring>

namespace platform {

bool InputFile::ReadLine(std::string& line) {
    line.clear();
    char c;
    // Tells an empty line from the end: "\n" gives an empty line and true, no bytes left gives
    // false. A last line without "\n" still counts.
    bool any = false;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n') break;
        line.push_back(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (any) ++lines_read_;
    return any;
}

size_t MemoryInputFile::Read(void* out, size_t n) {
    // pos_ never passes the size, as Seek refuses that and Read adds at most what is left, so the
    // subtraction cannot wrap.
    const size_t k = std::min(n, bytes_.size() - pos_);
    if (k) std::memcpy(out, bytes_.data() + pos_, k);
    pos_ += k;
    return k;
}

bool MemoryInputFile::Seek(uint64_t pos) {
    if (pos > bytes_.size()) return false;
    pos_ = static_cast<size_t>(pos);
    return true;
}

bool DiskInputFile::Open(const std::string& path) {
    Close();
    f_ = std::fopen(path.c_str(), "rb");
    if (!f_) return false;
    // The size is measured once, here, so the file must be seekable.
    if (std::fseek(f_, 0, SEEK_END) != 0) {
        Close();
        return false;
    }
    const long end = std::ftell(f_);
    if (end < 0 || std::fseek(f_, 0, SEEK_SET) != 0) {
        Close();
        return false;
    }
    size_ = static_cast<uint64_t>(end);
    return true;
}

void DiskInputFile::Close() {
    if (f_) std::fclose(f_);
    f_ = nullptr;
    size_ = 0;
}

size_t DiskInputFile::Read(void* out, size_t n) { return f_ ? std::fread(out, 1, n, f_) : 0; }

bool DiskInputFile::Seek(uint64_t pos) {
    if (!f_ || pos > size_) return false;
    return std::fseek(f_, static_cast<long>(pos), SEEK_SET) == 0;
}

uint64_t DiskInputFile::Tell() const {
    if (!f_) return 0;
    const long p = std::ftell(f_);
    return p < 0 ? 0 : static_cast<uint64_t>(p);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    DiskInputFile f;
    if (!f.Open(path)) return false;
    out.resize(static_cast<size_t>(f.Size()));
    // An empty file succeeds with zero bytes; a short read fails with out already resized.
    return f.Read(out.data(), out.size()) == out.size();
}

std::string LineReason(int line, std::string_view what) {
    return "line " + std::to_string(line) + ": " + std::string(what);
}

std::string ByteReason(uint64_t offset, std::string_view what) {
    return "byte " + std::to_string(offset) + ": " + std::string(what);
}

std::string OpenReason(std::string_view path) { return "cannot open " + std::string(path); }

}  // namespace platform
