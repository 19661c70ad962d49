// CSA format helpers shared with QKR and exposed for tests.
#pragma once

#include <cstring>
#include <string>

#include "records/banmen.h"
#include "records/kifu_list.h"
#include "records/kifu_stream.h"

// Kind of two CSA piece letters (FU 1 .. RY 15), 0 for anything else.
int CsaKomaCode(const char* letters);
// Parses a move or result token against the position; 1 when it is one.
int ParseCsaMove(const char* token, const Banmen& position, KifuMove& out);
// The line of one record node as the CSA writer writes it ("" for the types
// that write nothing).
std::string CsaNodeLine(const KifuNode& node);

// What one token of a record's moves did (TakeCsaRecordToken).
enum CsaStep { CsaTaken, CsaEnded, CsaNotTaken, CsaRefused };
// Takes one move ("+7776FU"), result ("%TORYO") or time ("T12") token into
// the record, a move made on the position: CsaEnded after a result.  A token
// that is none of them, or not a move of the position, is not taken and a
// move time longer than a record keeps refuses the file; reason says why.
CsaStep TakeCsaRecordToken(const std::string& token, Banmen& position, KifuList& record, std::string& reason);

// The CSA reader's token source: one 256-byte line kept between calls;
// commas and white space part tokens, a comment or a name line is one token.
class CsaTokens {
public:
    explicit CsaTokens(KifuInStream& in) : in_(in) {}

    // The next token, false at the end of the file.
    bool Next(std::string& token) {
        for (;;) {
            if (pos_ >= line_.size()) {
                char buf[256];
                if (!in_.ReadLine(buf, sizeof buf)) return false;
                line_ = buf;
                pos_ = 0;
                ++line_number_;
                // A line longer than the buffer (a long comment) is still one
                // line: its tail must not be read as a line of its own.
                auto cut = [&] { return std::strlen(buf) == sizeof buf - 1 && buf[sizeof buf - 2] != '\n'; };
                for (bool more = cut(); more && in_.ReadLine(buf, sizeof buf); more = cut())
                    if (line_.size() < MaxLine) line_ += buf;
            }
            while (pos_ < line_.size() && (line_[pos_] == ',' || IsSpace(line_[pos_]))) ++pos_;
            if (pos_ >= line_.size()) continue;
            size_t end;
            const bool name =
                line_[pos_] == 'N' && pos_ + 1 < line_.size() && (line_[pos_ + 1] == '+' || line_[pos_ + 1] == '-');
            if (line_[pos_] == '\'' || name) {
                // A comment, and a name line, run to the end of the line,
                // commas and all.
                end = line_.size();
            } else {
                end = line_.find(',', pos_);
                if (end == std::string::npos) end = line_.size();
            }
            token = line_.substr(pos_, end - pos_);
            pos_ = end;
            while (!token.empty() && IsSpace(token.back())) token.pop_back();
            return true;
        }
    }

    // The line of the last token (the last line at the end of the file).
    int line() const { return line_number_; }

private:
    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
    static constexpr size_t MaxLine = 65536;  // beyond this a line's rest is dropped
    KifuInStream& in_;
    std::string line_;
    size_t pos_ = 0;
    int line_number_ = 0;
};
