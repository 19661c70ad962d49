// QKR files: tagged position blocks, name groups and the record as CSA lines.
// The reader takes the position and the record; the names are skipped.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "records/cp932.h"
#include "records/csa_format.h"
#include "records/game_data.h"
#include "records/record_reading.h"
#include "records/record_text.h"

namespace {

const char* const QkrWords[32] = {
    "--", "FU", "KY", "KE", "GI", "KI", "KA", "HI", "OU", "TO", "NY", "NK", "NG", "--", "UM", "RY",
    "--", "fu", "ky", "ke", "gi", "ki", "ka", "hi", "ou", "to", "ny", "nk", "ng", "--", "um", "ry",
};
const char* const HandWords[8] = {"", "FU", "KY", "KE", "GI", "KI", "KA", "HI"};

enum QkrToken : int {
    TebanOpen = 256,
    TebanClose,
    SenteOpen,
    SenteClose,
    GoteOpen,
    GoteClose,
    BanOpen,
    BanClose,
    WordSente,
    WordGote,
    NumberBase,
};

struct Keyword {
    const char* word;
    int code;
};
constexpr Keyword QkrKeywordTable[] = {
    {"<teban>", TebanOpen},       {"</teban>", TebanClose},
    {"<mochi-sente>", SenteOpen}, {"</mochi-sente>", SenteClose},
    {"<mochi-gote>", GoteOpen},   {"</mochi-gote>", GoteClose},
    {"<ban>", BanOpen},           {"</ban>", BanClose},
    {"sente", WordSente},         {"gote", WordGote},
};

int LookUpPiece(const std::string& w) {
    for (int code = 0; code < 32; ++code) {
        if (code == 13 || code == 16 || code == 29) continue;
        if (w == QkrWords[code]) return code;
    }
    static const struct {
        const char* word;
        int code;
    } StarredWords[] = {{"FU*", 9},  {"KY*", 10}, {"KE*", 11}, {"GI*", 12}, {"KA*", 14}, {"HI*", 15},
                        {"fu*", 25}, {"ky*", 26}, {"ke*", 27}, {"gi*", 28}, {"ka*", 30}, {"hi*", 31}};
    for (const auto& s : StarredWords)
        if (w == s.word) return s.code;
    return -1;
}

class QkrReader {
public:
    explicit QkrReader(KifuInStream& in) : in_(in) {}

    // Token code, -1 at the end of the file.
    int Next() {
        for (;;) {
            int c = Get();
            token_line_ = last_line_;
            word_.clear();
            if (c < 0) return -1;
            if (c == '#') {
                while ((c = Get()) >= 0 && c != '\n') {}
                continue;
            }
            if (c == '[') {
                // Names are CP932: the second byte of a character may be "]".
                while ((c = Get()) >= 0 && c != ']')
                    if (IsSjisLead(static_cast<unsigned char>(c)) && Get() < 0) break;
                continue;
            }
            if (c == '$') {
                // Text between "$" marks: the first one holding a record is
                // kept for the record's lines.
                const int line = last_line_;
                std::string text;
                while ((c = Get()) >= 0 && c != '$') text += static_cast<char>(c);
                if (kifu_line_ == 0 && text.find("<kifu") != std::string::npos) {
                    kifu_ = std::move(text);
                    kifu_line_ = line;
                }
                continue;
            }
            if (IsSpace(c)) continue;
            std::string& w = word_;
            w.assign(1, static_cast<char>(c));
            const bool tag = c == '<';
            for (;;) {
                c = Get();
                if (c < 0 || IsSpace(c)) break;
                if (c == '<') {
                    in_.UngetChar(c);
                    break;
                }
                if (w.size() < 255) w += static_cast<char>(c);
                if (tag && c == '>') break;
            }
            for (const Keyword& k : QkrKeywordTable)
                if (w == k.word) return k.code;
            const int piece = LookUpPiece(w);
            if (piece >= 0) return piece;
            bool digits = !w.empty() && w.size() <= 9;
            for (char d : w)
                if (d < '0' || d > '9') digits = false;
            if (digits) return std::atoi(w.c_str()) + NumberBase;
            // Any other word is dropped.
        }
    }

    // The line of the last token (the last line at the end of the file).
    int line() const { return token_line_; }
    // The text of the "$" group holding the record, and the line of its
    // first "$" (0 when the file has none).
    const std::string& kifu() const { return kifu_; }
    int kifu_line() const { return kifu_line_; }
    // The last token as the file has it, UTF-8 ("" at the end of the file).
    std::string word() const { return Cp932ToUtf8(Cp932Prefix(word_, 32)); }

private:
    static bool IsSpace(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
    int Get() {
        char ch = 0;
        in_.ReadByte(ch);
        if (in_.IsEof()) return -1;
        last_line_ = next_line_;
        if (ch == '\n') ++next_line_;
        return static_cast<unsigned char>(ch);
    }
    KifuInStream& in_;
    std::string word_;
    int next_line_ = 1;  // of the next byte (a "<" pushed back never ends a line)
    int last_line_ = 0;  // of the last byte read
    int token_line_ = 0;
    std::string kifu_;
    int kifu_line_ = 0;
};

// Reads the record's lines ("<kifu ...>", CSA move, result and time lines,
// "</kifu>") onto the record, the moves made on position.  "" when they are
// all read, else the reason, with the line in line.
std::string ReadKifuBlock(const std::string& text, int first_line, Banmen& position, KifuList& record, int& line) {
    KifuMemoryInStream in(text);
    CsaTokens tokens(in);
    bool inside = false, ended = false;
    std::string token;
    while (tokens.Next(token)) {
        line = first_line + tokens.line() - 1;
        if (!inside) {
            inside = token.rfind("<kifu", 0) == 0;
            continue;
        }
        if (token == "</kifu>") break;
        // A comment, and anything after the result, is no move.
        if (token[0] == '\'' || ended) continue;
        std::string reason;
        switch (TakeCsaRecordToken(token, position, record, reason)) {
        case CsaTaken: break;
        case CsaEnded: ended = true; break;
        default: return reason;
        }
    }
    return "";
}

}  // namespace

void Banmen::WriteQkr(KifuOutStream& out) const {
    const Banmen& b = *this;
    std::string s = "<teban>";
    s += b.side() ? "gote" : "sente";
    s += "</teban>\n";
    for (int side : {1, 0}) {
        s += side ? "<mochi-gote>" : "<mochi-sente>";
        for (int k = Hi; k >= Fu; --k)
            if (b.hand(side, k) > 0) s += std::string(" ") + HandWords[k] + " " + std::to_string(b.hand(side, k));
        s += side ? " </mochi-gote>\n" : " </mochi-sente>\n";
        if (side == 1) {
            s += "<ban>\n";
            for (int r = 1; r <= 9; ++r) {
                for (int f = 9; f >= 1; --f) s += std::string(" ") + QkrWords[b.square(f, r) & 0x1f];
                s += "\n";
            }
            s += "</ban>\n";
        }
    }
    out.PutString(s.c_str());
}

int GameData::WriteQkr(KifuOutStream& out, int position_only) const {
    PutText(out, "#=== QKR形式 棋譜ファイル\n#===   saved by 翠嶺将棋２\n");
    PutText(out, "#=== 出力日 " + FormatDate(clock(), false) + "\n");
    for (int side = 0; side < 2; ++side) {
        // A "]" would end the group early for a reader.
        std::string shown;
        for (char c : name[side]) shown += c == ']' ? std::string("］") : std::string(1, c);
        PutText(out, std::string("[<name teban=") + (side ? "gote" : "sente") + ">" + shown + "</name>]\n");
    }
    if (position_only) {
        position().WriteQkr(out);
        return out.HasError() ? 0 : 1;
    }
    StartPosition().WriteQkr(out);
    out.PutString("$\n<kifu");
    if (const KifuNode* first = record().head()->next)
        out.PutString(OwnerOf(first->move.piece) ? " start=gote" : " start=sente");
    out.PutString(">\n");
    for (const KifuNode* p = record().head()->next; p; p = p->next) PutText(out, CsaNodeLine(*p));
    out.PutString("</kifu>\n$\n");
    return out.HasError() ? 0 : 1;
}

int GameData::ReadQkr(KifuInStream& in, RecordError* error) {
    auto pos = std::make_unique<Banmen>();
    QkrReader reader(in);
    auto refuse = [&](std::string reason) { return RefuseRecord(error, reader.line(), std::move(reason)); };
    // A block holding token t where it must hold what.
    auto wrong = [&](const char* block, int t, const std::string& what) {
        if (t < 0) return refuse(std::string("the file ends inside ") + block);
        return refuse(std::string(block) + " holds " + reader.word() + " where " + what + " belongs");
    };
    for (int t = reader.Next(); t != -1; t = reader.Next()) {
        if (t == TebanOpen) {
            const int side = reader.Next();
            if (side != WordSente && side != WordGote) return wrong("<teban>", side, "sente or gote");
            const int close = reader.Next();
            if (close != TebanClose) return wrong("<teban>", close, "</teban>");
            pos->set_side(side == WordGote ? 1 : 0);
        } else if (t == SenteOpen || t == GoteOpen) {
            const int side = t == GoteOpen ? 1 : 0;
            const int close = t == GoteOpen ? GoteClose : SenteClose;
            const char* block = side ? "<mochi-gote>" : "<mochi-sente>";
            for (;;) {
                const int w = reader.Next();
                if (w == close) break;
                const int kind = w & 0xf;
                if (w < 0 || w >= 32 || kind < Fu || kind > Hi) return wrong(block, w, "a piece of a hand");
                const int n = reader.Next();
                if (n < NumberBase) return wrong(block, n, "a count");
                pos->hand(side, kind) = static_cast<std::uint8_t>((n - NumberBase) & 0xff);
            }
        } else if (t == BanOpen) {
            for (int r = 1; r <= 9; ++r)
                for (int f = 9; f >= 1; --f) {
                    const int w = reader.Next();
                    if (w < 0 || w >= 32) return wrong("<ban>", w, "the piece of " + SquareName(f, r));
                    pos->square(f, r) = static_cast<std::uint8_t>(w);
                }
            const int close = reader.Next();
            if (close != BanClose) return wrong("<ban>", close, "</ban>");
        } else {
            return refuse(reader.word() + " outside a block");
        }
    }
    // More pieces of a kind than the set holds is no position at all: the
    // move generator must never see one.
    if (const std::string fault = PositionFault(*pos); !fault.empty()) return refuse(fault);
    auto record = std::make_unique<KifuList>();
    if (reader.kifu_line() > 0) {
        int line = 0;
        const std::string fault = ReadKifuBlock(reader.kifu(), reader.kifu_line(), *pos, *record, line);
        if (!fault.empty()) return RefuseRecord(error, line, fault);
    }
    ReplaceGame(std::move(record), std::move(pos));
    for (int s = 0; s < 2; ++s) {
        player[s] = 0;
        level[s] = 0;
        name[s].clear();
    }
    return 1;
}
