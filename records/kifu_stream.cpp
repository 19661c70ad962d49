// File, discarding and memory streams, and the line trimmer.
#include "records/kifu_stream.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "records/cp932.h"

// Reads and writes record data byte by byte, by word, by line or in blocks, from a stdio file or
// from memory with matching results. Files are opened in binary mode, so line ends arrive
// unconverted, and ReadLine leaves them in the buffer for TrimLineEnd to cut. Output failures are
// remembered in a flag that Close reports, so a writer can chain its calls and check once at the
// end.
int KifuFileInStream::Open(const char* path) {
    Close();
    file_ = std::fopen(path, "rb");
    return file_ ? 1 : 0;
}

void KifuFileInStream::Close() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

// Skips leading blanks, then takes bytes up to the next blank, which is consumed too. A word too
// long for the buffer is cut but read to its end: size 4 and "abcdef" give "abc", and the next
// call starts after the word. At the end of input the result is an empty string.
KifuInStream& KifuFileInStream::ReadWord(char* buffer, int size) {
    if (!file_ || size <= 0) return *this;
    int c;
    do c = std::fgetc(file_);
    while (c != EOF && (c == ' ' || c == '\t' || c == '\r' || c == '\n'));
    int n = 0;
    while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        if (n < size - 1) buffer[n++] = static_cast<char>(c);
        c = std::fgetc(file_);
    }
    buffer[n] = 0;
    return *this;
}

// Low byte first, whatever the host's order: 10 27 00 00 (hex) gives 10000. Bytes past the end of
// the file count as 0xff, so four of them give -1.
KifuInStream& KifuFileInStream::ReadInt32(int& out) {
    if (!file_) return *this;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(std::fgetc(file_) & 0xff) << (8 * i);
    out = static_cast<int>(v);
    return *this;
}

KifuInStream& KifuFileInStream::ReadInt16(short& out) {
    if (!file_) return *this;
    unsigned v = static_cast<unsigned>(std::fgetc(file_) & 0xff);
    v |= static_cast<unsigned>(std::fgetc(file_) & 0xff) << 8;
    out = static_cast<short>(v);
    return *this;
}

KifuInStream& KifuFileInStream::ReadByte(char& out) {
    if (!file_) return *this;
    out = static_cast<char>(std::fgetc(file_));
    return *this;
}

// feof turns true only after a read has run into the end, not on reaching the last byte.
int KifuFileInStream::IsEof() { return (!file_ || std::feof(file_)) ? 1 : 0; }

void KifuFileInStream::UngetChar(int ch) {
    if (file_) std::ungetc(ch, file_);
}

int KifuFileInStream::Read(void* buffer, int length) {
    if (!file_ || length <= 0) return 0;
    return static_cast<int>(std::fread(buffer, 1, static_cast<size_t>(length), file_));
}

// Takes at most size - 1 bytes; the rest of a longer line comes with the next call. Size 1 is
// refused because it leaves no room for a byte beside the terminator.
int KifuFileInStream::ReadLine(char* buffer, int size) {
    if (!file_ || size <= 1) return 0;
    if (!std::fgets(buffer, size, file_)) return 0;
    return 1;
}

int KifuFileOutStream::Open(const char* path) {
    Close();
    // Reset after Close, which may itself set the flag for the previous file.
    error_ = false;
    file_ = std::fopen(path, "wb");
    return file_ ? 1 : 0;
}

bool KifuFileOutStream::Close() {
    if (!file_) return !error_;
    // Flushed and tested while the handle still exists, because buffered bytes may fail only now;
    // fclose can report a further error.
    if (std::fflush(file_) != 0 || std::ferror(file_)) error_ = true;
    if (std::fclose(file_) != 0) error_ = true;
    file_ = nullptr;
    return !error_;
}

KifuOutStream& KifuFileOutStream::PutString(const char* s) {
    if (file_ && std::fputs(s, file_) == EOF) error_ = true;
    return *this;
}

KifuOutStream& KifuFileOutStream::PutChar(int ch) {
    if (file_ && std::fputc(ch, file_) == EOF) error_ = true;
    return *this;
}

KifuOutStream& KifuFileOutStream::PutInt(int n) {
    if (file_ && std::fprintf(file_, "%d", n) < 0) error_ = true;
    return *this;
}

int KifuFileOutStream::Write(const void* data, int length) {
    if (!file_ || length <= 0) return 0;
    size_t n = std::fwrite(data, 1, static_cast<size_t>(length), file_);
    if (n != static_cast<size_t>(length)) error_ = true;
    return static_cast<int>(n);
}

// Returns 0..255 for data, so a 0xff byte stays distinct from EOF. As with feof, the end flag is
// set only by a read past the last byte.
int KifuMemoryInStream::GetC() {
    if (pos_ >= data_.size()) {
        eof_ = true;
        return EOF;
    }
    return static_cast<unsigned char>(data_[pos_++]);
}

KifuInStream& KifuMemoryInStream::ReadWord(char* buffer, int size) {
    if (size <= 0) return *this;
    int c;
    do c = GetC();
    while (c != EOF && (c == ' ' || c == '\t' || c == '\r' || c == '\n'));
    int n = 0;
    while (c != EOF && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
        if (n < size - 1) buffer[n++] = static_cast<char>(c);
        c = GetC();
    }
    buffer[n] = 0;
    return *this;
}

KifuInStream& KifuMemoryInStream::ReadInt32(int& out) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(GetC() & 0xff) << (8 * i);
    out = static_cast<int>(v);
    return *this;
}

KifuInStream& KifuMemoryInStream::ReadInt16(short& out) {
    unsigned v = static_cast<unsigned>(GetC() & 0xff);
    v |= static_cast<unsigned>(GetC() & 0xff) << 8;
    out = static_cast<short>(v);
    return *this;
}

KifuInStream& KifuMemoryInStream::ReadByte(char& out) {
    out = static_cast<char>(GetC());
    return *this;
}

// Writes ch into the stream's own data, so a different character replaces the one read. EOF is
// refused because reading it did not advance pos_, and stepping back would repeat a byte.
void KifuMemoryInStream::UngetChar(int ch) {
    if (ch == EOF || pos_ == 0) return;
    --pos_;
    data_[pos_] = static_cast<char>(ch);
    eof_ = false;
}

int KifuMemoryInStream::Read(void* buffer, int length) {
    if (length <= 0) return 0;
    // pos_ never exceeds the data size, so this subtraction cannot wrap.
    size_t n = std::min(static_cast<size_t>(length), data_.size() - pos_);
    std::memcpy(buffer, data_.data() + pos_, n);
    pos_ += n;
    // Reading exactly up to the end leaves the flag clear; only a short read sets it.
    if (n < static_cast<size_t>(length)) eof_ = true;
    return static_cast<int>(n);
}

int KifuMemoryInStream::ReadLine(char* buffer, int size) {
    if (size <= 1) return 0;
    if (pos_ >= data_.size()) {
        eof_ = true;
        return 0;
    }
    int n = 0;
    while (n < size - 1 && pos_ < data_.size()) {
        char c = data_[pos_++];
        buffer[n++] = c;
        if (c == '\n') break;
    }
    buffer[n] = 0;
    return 1;
}

// Cuts trailing blanks and control bytes; returns 1 when something was cut. run holds the start of
// the current blank run and is dropped at the next other character: "a b \r\n" sets it to 1, drops
// it at b, sets it to 3 and ends as "a b".
int TrimLineEnd(char* line) {
    const size_t len = std::strlen(line);
    if (len == 0) return 0;
    std::string_view text(line, len);
    size_t run = std::string_view::npos;
    for (size_t i = 0; i < len;) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        const int n = SjisCharLength(text, i);
        // Two-byte characters are stepped over whole, so only single bytes are tested as blanks.
        if (n == 2) {
            run = std::string_view::npos;
        } else if (c <= 32 || c == 127) {
            if (run == std::string_view::npos) run = i;
        } else {
            run = std::string_view::npos;
        }
        i += static_cast<size_t>(n);
    }
    if (run == std::string_view::npos) return 0;
    line[run] = 0;
    return 1;
}
