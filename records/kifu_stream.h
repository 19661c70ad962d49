// Record byte streams: the readers and writers of the record formats work on
// these, never on files.  Bytes pass through unchanged (the formats put CP932
// text into them).
#pragma once

#include <cstdio>
#include <string>

class KifuOutStream {
public:
    virtual ~KifuOutStream() = default;
    virtual KifuOutStream& PutString(const char* s) = 0;
    virtual KifuOutStream& PutChar(int ch) = 0;
    virtual KifuOutStream& PutInt(int n) = 0;
    virtual int Write(const void* data, int length) = 0;
    // True once a write has failed (disk full, I/O error); writers report it.
    virtual bool HasError() const { return false; }
};

class KifuInStream {
public:
    virtual ~KifuInStream() = default;
    // One blank-delimited word of at most size - 1 bytes.
    virtual KifuInStream& ReadWord(char* buffer, int size) = 0;
    virtual KifuInStream& ReadInt32(int& out) = 0;
    virtual KifuInStream& ReadInt16(short& out) = 0;
    virtual KifuInStream& ReadByte(char& out) = 0;
    virtual int IsEof() = 0;
    virtual void UngetChar(int ch) = 0;
    virtual int Read(void* buffer, int length) = 0;
    // One line of at most size - 1 bytes with its line end; 0 at the end.
    virtual int ReadLine(char* buffer, int size) = 0;
};

class KifuFileInStream : public KifuInStream {
public:
    KifuFileInStream() = default;
    KifuFileInStream(const KifuFileInStream&) = delete;
    KifuFileInStream& operator=(const KifuFileInStream&) = delete;
    ~KifuFileInStream() override { Close(); }

    int Open(const char* path);
    void Close();

    KifuInStream& ReadWord(char* buffer, int size) override;
    KifuInStream& ReadInt32(int& out) override;
    KifuInStream& ReadInt16(short& out) override;
    KifuInStream& ReadByte(char& out) override;
    int IsEof() override;
    void UngetChar(int ch) override;
    int Read(void* buffer, int length) override;
    int ReadLine(char* buffer, int size) override;

private:
    std::FILE* file_ = nullptr;
};

class KifuFileOutStream : public KifuOutStream {
public:
    KifuFileOutStream() = default;
    KifuFileOutStream(const KifuFileOutStream&) = delete;
    KifuFileOutStream& operator=(const KifuFileOutStream&) = delete;
    ~KifuFileOutStream() override { Close(); }

    int Open(const char* path);
    // Flushes and closes; false when anything written was lost.
    bool Close();

    KifuOutStream& PutString(const char* s) override;
    KifuOutStream& PutChar(int ch) override;
    KifuOutStream& PutInt(int n) override;
    int Write(const void* data, int length) override;
    bool HasError() const override { return error_; }

private:
    std::FILE* file_ = nullptr;
    bool error_ = false;
};

class KifuNullOutStream : public KifuOutStream {
public:
    KifuOutStream& PutString(const char*) override { return *this; }
    KifuOutStream& PutChar(int) override { return *this; }
    KifuOutStream& PutInt(int) override { return *this; }
    int Write(const void*, int length) override { return length; }
};

// In-memory streams, for the tests and for conversions in memory.
class KifuMemoryOutStream : public KifuOutStream {
public:
    KifuOutStream& PutString(const char* s) override {
        data_ += s;
        return *this;
    }
    KifuOutStream& PutChar(int ch) override {
        data_ += static_cast<char>(ch);
        return *this;
    }
    KifuOutStream& PutInt(int n) override {
        data_ += std::to_string(n);
        return *this;
    }
    int Write(const void* data, int length) override {
        if (length <= 0) return 0;
        data_.append(static_cast<const char*>(data), static_cast<size_t>(length));
        return length;
    }
    const std::string& data() const { return data_; }

private:
    std::string data_;
};

class KifuMemoryInStream : public KifuInStream {
public:
    explicit KifuMemoryInStream(std::string data) : data_(std::move(data)) {}

    KifuInStream& ReadWord(char* buffer, int size) override;
    KifuInStream& ReadInt32(int& out) override;
    KifuInStream& ReadInt16(short& out) override;
    KifuInStream& ReadByte(char& out) override;
    int IsEof() override { return eof_ ? 1 : 0; }
    void UngetChar(int ch) override;
    int Read(void* buffer, int length) override;
    int ReadLine(char* buffer, int size) override;

private:
    int GetC();
    std::string data_;
    size_t pos_ = 0;
    bool eof_ = false;
};

// Cuts trailing blanks and control characters off a CP932 line; 1 when it
// cut something.
int TrimLineEnd(char* line);
