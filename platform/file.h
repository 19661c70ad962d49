// Byte sources for the file readers: a file on disk or a block in memory,
// with the few calls the readers need (read, seek, tell, size).  Readers
// never trust a length from the data: every read reports how much it got.
//
// A reader that refuses its input says why and where, in one text the caller
// may show or log: "line 7: %menuitem needs four numbers" for the text
// formats, "byte 12: no "fmt " chunk after "WAVE"" for the binary ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class InputFile {
public:
    virtual ~InputFile() = default;
    // Reads up to n bytes; returns the number read (short at the end).
    virtual size_t Read(void* out, size_t n) = 0;
    // Moves to an absolute position; false when it lies beyond the end.
    virtual bool Seek(uint64_t pos) = 0;
    virtual uint64_t Tell() const = 0;
    virtual uint64_t Size() const = 0;
    // Reads one line without its "\n" (and a "\r" before it); false at the end.
    bool ReadLine(std::string& line);
    // Lines ReadLine has returned so far: the number of the last one read.
    int LinesRead() const { return lines_read_; }

private:
    int lines_read_ = 0;
};

class MemoryInputFile : public InputFile {
public:
    explicit MemoryInputFile(std::string_view bytes) : bytes_(bytes) {}
    size_t Read(void* out, size_t n) override;
    bool Seek(uint64_t pos) override;
    uint64_t Tell() const override { return pos_; }
    uint64_t Size() const override { return bytes_.size(); }

private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

class DiskInputFile : public InputFile {
public:
    DiskInputFile() = default;
    ~DiskInputFile() override { Close(); }
    DiskInputFile(const DiskInputFile&) = delete;
    DiskInputFile& operator=(const DiskInputFile&) = delete;

    // Opens for reading (path in UTF-8); false when it cannot be opened.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return f_ != nullptr; }
    size_t Read(void* out, size_t n) override;
    bool Seek(uint64_t pos) override;
    uint64_t Tell() const override;
    uint64_t Size() const override { return size_; }

private:
    std::FILE* f_ = nullptr;
    uint64_t size_ = 0;
};

// Whole file into memory; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);

// A refusal's reason with its place: "line 7: what" (lines from 1) and
// "byte 12: what" (offsets from the start of the file).
std::string LineReason(int line, std::string_view what);
std::string ByteReason(uint64_t offset, std::string_view what);
// The reason for a file that cannot be opened: "cannot open PATH".
std::string OpenReason(std::string_view path);

}  // namespace platform
