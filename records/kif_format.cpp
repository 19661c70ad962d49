// KIF files: header, diagram, names and one numbered line per move.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>

#include "records/cp932.h"
#include "records/game_data.h"
#include "records/kif_format.h"
#include "records/notation.h"
#include "records/record_reading.h"
#include "records/record_text.h"

namespace {

constexpr int LineSize = 256;

const char* const DiagramCells[32] = {
    " ・", " 歩", " 香", " 桂", " 銀", " 金", " 角", " 飛", " 玉", " と", " 杏", " 圭", " 全", " ・", " 馬", " 龍",
    " ・", "v歩", "v香", "v桂", "v銀", "v金", "v角", "v飛", "v玉", "vと", "v杏", "v圭", "v全", " ・", "v馬", "v龍",
};
const char* const MovePieceNames[16] = {"",   "歩", "香",   "桂",   "銀",   "金", "角", "飛",
                                        "玉", "と", "成香", "成桂", "成銀", "",   "馬", "龍"};
const char* const CountNames[11] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九", "十"};

struct HandicapName {
    int code;
    const char* written;
    const char* read;
};
constexpr HandicapName Handicaps[] = {
    {0, "手合割：平手　　", "平手"},       {1, "手合割：香落ち　", "香落ち"},
    {256, "手合割：角落ち　", "角落ち"},   {512, "手合割：飛車落ち", "飛車落ち"},
    {513, "手合割：飛香落ち", "飛香落ち"}, {768, "手合割：二枚落ち", "二枚落ち"},
    {771, "手合割：四枚落ち", "四枚落ち"}, {783, "手合割：六枚落ち", "六枚落ち"},
    {831, "手合割：八枚落ち", "八枚落ち"}, {1023, "手合割：十枚落ち", "十枚落ち"},
    {1024, "手合割：詰将棋", "詰将棋"},
};

bool EvenLabels(int code) { return code == 0 || code == TsumeShogi; }

std::string HandText(const Banmen& b, int side) {
    std::string s;
    for (int k = Hi; k >= Fu; --k) {
        int n = b.hand(side, k);
        if (n <= 0) continue;
        s += MovePieceNames[k];
        if (n <= 10) {
            s += CountNames[n];
        } else {
            s += "十";
            s += CountNames[n - 10 <= 9 ? n - 10 : 9];
        }
        s += "　";
    }
    return s.empty() ? "なし" : s;
}

const char* ResultWord(int type) {
    switch (type) {
    case NodeChudan: return "中断";
    case NodeToryo: return "投了";
    case NodeTimeUp: return "切れ負け";
    case NodeFoulLose: return "反則負け";
    case NodeFoulWin: return "反則勝ち";
    case NodeLose: return "負け";
    case NodeWin: return "勝ち";
    case NodeSennichite:
    case NodeSenteOute:
    case NodeGoteOute: return "千日手";
    case NodeJishogi: return "持将棋";
    default: return "";
    }
}

// The name after "手合割：" as the file has it, for a refusal.
std::string HandicapNameOf(std::string_view rest) {
    std::string name(rest);
    TrimLineEnd(name.data());
    name.resize(std::strlen(name.c_str()));
    while (name.size() >= 2 && name.compare(name.size() - 2, 2, Sj("　")) == 0) name.resize(name.size() - 2);
    return Cp932ToUtf8(name);
}

const char* HandicapRead(int code) {
    for (const HandicapName& h : Handicaps)
        if (h.code == code) return h.read;
    return "";
}

// A run of digits for a message, its middle left out when it is long.
std::string ShortDigits(std::string_view digits) {
    if (digits.size() <= 16) return std::string(digits);
    return std::string(digits.substr(0, 8)) + "..." + std::string(digits.substr(digits.size() - 4));
}

bool IsDigitOrBlank(char c) { return c == ' ' || (c >= '0' && c <= '9'); }
int DigitValue(char c) { return (c >= '0' && c <= '9') ? c - '0' : 0; }

}  // namespace

int ParseKifKoma(std::string_view t, int& kind) {
    struct Name {
        const char* name;
        int kind;
    };
    static constexpr Name FourByteNames[] = {{"成香", 10}, {"成桂", 11}, {"成銀", 12}};
    static constexpr Name TwoByteNames[] = {{"・", 0},  {"歩", 1},  {"香", 2},  {"桂", 3},  {"銀", 4}, {"金", 5},
                                            {"角", 6},  {"飛", 7},  {"玉", 8},  {"王", 8},  {"と", 9}, {"杏", 10},
                                            {"圭", 11}, {"全", 12}, {"馬", 14}, {"龍", 15}, {"竜", 15}};
    for (const Name& n : FourByteNames)
        if (StartsWithSj(t, n.name)) {
            kind = n.kind;
            return 4;
        }
    for (const Name& n : TwoByteNames)
        if (StartsWithSj(t, n.name)) {
            kind = n.kind;
            return 2;
        }
    kind = -1;
    return 0;
}

int ParseKanjiDigit(std::string_view t) {
    static const char* const KanjiDigits[9] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};
    static const char* const WideDigits[9] = {"１", "２", "３", "４", "５", "６", "７", "８", "９"};
    for (int i = 0; i < 9; ++i)
        if (StartsWithSj(t, KanjiDigits[i]) || StartsWithSj(t, WideDigits[i])) return i + 1;
    return 0;
}

void ParseKifHands(std::string_view line, Banmen& b, int side) {
    if (line.size() <= 12 || HasAt(line, 12, "なし")) return;
    size_t i = 12;
    while (i < line.size()) {
        const int len = SjisCharLength(line, i);
        if (len == 1) {
            ++i;
            continue;
        }
        int kind;
        int n = ParseKifKoma(line.substr(i), kind);
        if (n != 2 || kind < Fu || kind > Hi) {
            i += 2;
            continue;
        }
        i += 2;
        int count = 0;
        bool any = false;
        if (HasAt(line, i, "十")) {
            count += 10;
            i += 2;
            any = true;
        }
        int d = ParseKanjiDigit(line.substr(i));
        if (d) {
            count += d;
            i += 2;
            any = true;
        }
        if (!any) count = 1;
        b.hand(side, kind) = static_cast<std::uint8_t>(count);
    }
}

int ReadKifLine(KifuInStream& in, char* buffer, int size, int* line) {
    // The rest of a line longer than the buffer is dropped: read as a line
    // of its own it could pass for a move.
    auto cut = [](const char* b, int n) {
        const size_t len = std::strlen(b);
        return n > 1 && len == static_cast<size_t>(n - 1) && b[n - 2] != '\n';
    };
    for (;;) {
        if (!in.ReadLine(buffer, size)) return 0;
        if (line) ++*line;
        if (cut(buffer, size)) {
            char rest[256];
            while (in.ReadLine(rest, sizeof rest) && cut(rest, sizeof rest)) {}
        }
        if (buffer[0] != '#') return 1;
    }
}

namespace {

// Reads the position block; the buffer holds the gote hand line and line its
// number.  On return the buffer holds the line after the block, or is empty
// at the end of file; 0 when the block is malformed (the reason in error).
int ReadKifBoard(KifuInStream& in, char* buf, Banmen& b, int& line, RecordError* error) {
    auto next = [&] { return ReadKifLine(in, buf, LineSize, &line); };
    auto ends = [&] { return RefuseRecord(error, line, "the file ends inside the position diagram"); };
    ParseKifHands(buf, b, 1);
    // The file-number header and the top border.
    for (int i = 0; i < 2; ++i)
        if (!next()) return ends();
    for (int rank = 1; rank <= 9; ++rank) {
        if (!next()) return ends();
        std::string_view row(buf);
        if (row.size() < 29 || row[0] != '|') {
            std::string rank_name;
            KanjiRank(rank_name, rank);
            return RefuseRecord(error, line, "diagram row " + rank_name + " is no row of nine squares");
        }
        for (int j = 1; j <= 9; ++j) {
            const size_t at = static_cast<size_t>(3 * j - 1);
            int kind;
            if (ParseKifKoma(row.substr(at), kind) != 2 || kind < 0 || kind == 13)
                return RefuseRecord(error, line, "no piece name at " + SquareName(10 - j, rank) + " in the diagram");
            const bool gote = row[at - 1] == 'v';
            b.square(10 - j, rank) = static_cast<std::uint8_t>(kind == 0 ? 0 : kind + (gote ? GoteBit : 0));
        }
    }
    if (!next()) return ends();  // bottom border
    if (!next()) return ends();  // sente's hand
    ParseKifHands(buf, b, 0);
    if (!next()) {
        buf[0] = 0;
        return 1;
    }
    std::string_view side_line(buf);
    if (StartsWithSj(side_line, "先手番") || StartsWithSj(side_line, "下手番")) {
        b.set_side(0);
        if (!next()) buf[0] = 0;
    } else if (StartsWithSj(side_line, "後手番") || StartsWithSj(side_line, "上手番")) {
        b.set_side(1);
        if (!next()) buf[0] = 0;
    }
    return 1;
}

bool IsHandLine(std::string_view line, bool& even_labels) {
    if (StartsWithSj(line, "後手の持駒：")) {
        even_labels = true;
        return true;
    }
    if (StartsWithSj(line, "上手の持駒：")) {
        even_labels = false;
        return true;
    }
    return false;
}

std::string NameFrom(char* buf) {
    TrimLineEnd(buf);
    std::string_view line(buf);
    if (line.size() <= 6) return std::string();
    return Cp932ToUtf8(Cp932Prefix(line.substr(6), NameLimit));
}

}  // namespace

void Banmen::WriteKif(KifuOutStream& out) const {
    const Banmen& b = *this;
    // Board editing keeps the set-up's code, so the handicap line is written
    // only when the board really is that set-up: the reader refuses a line
    // that the diagram contradicts.
    Banmen shown = b;
    const bool is_setup = shown.DetectHandicap() && shown.code() == b.code();
    for (const HandicapName& h : Handicaps)
        if (is_setup && h.code == b.code()) {
            PutText(out, h.written);
            out.PutString("\n");
        }
    const bool even = EvenLabels(b.code());
    PutText(out, std::string(even ? "後手の持駒：" : "上手の持駒：") + HandText(b, 1) + "\n");
    PutText(out, "  ９ ８ ７ ６ ５ ４ ３ ２ １\n+---------------------------+\n");
    static const char* const RankNumerals[10] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    for (int r = 1; r <= 9; ++r) {
        std::string line = "|";
        for (int f = 9; f >= 1; --f) line += DiagramCells[b.square(f, r) & 0x1f];
        line += "|";
        line += RankNumerals[r];
        line += "\n";
        PutText(out, line);
    }
    out.PutString("+---------------------------+\n");
    PutText(out, std::string(even ? "先手の持駒：" : "下手の持駒：") + HandText(b, 0) + "\n");
    if (b.side() == 0)
        PutText(out, even ? "先手番\n" : "下手番\n");
    else
        PutText(out, even ? "後手番\n" : "上手番\n");
}

int GameData::WriteKif(KifuOutStream& out, int position_only) const {
    PutText(out, "# ---- KIF形式棋譜ファイル\n# ----   saved by 翠嶺将棋２\n");
    PutText(out, "対局日：" + FormatDate(clock(), true) + "\n");
    const Banmen shown = position_only ? position() : StartPosition();
    shown.WriteKif(out);
    const bool even = EvenLabels(position().code());
    PutText(out, std::string(even ? "先手" : "下手") + "：" + name[0] + "\n");
    PutText(out, std::string(even ? "後手" : "上手") + "：" + name[1] + "\n");
    PutText(out, "手数----指手---------消費時間--\n");
    if (!position_only) {
        int number = 0;
        long long total[2] = {0, 0};  // a file may hold any time an int holds
        const KifuMove* previous = nullptr;
        for (const KifuNode* p = record().head()->next; p; p = p->next) {
            const KifuMove& m = p->move;
            if (m.type == NodeMatta || m.type == NodeHead || m.type == NodeTsumi) continue;
            ++number;
            std::string text;
            if (m.type == NodeMove) {
                if (previous && previous->type == NodeMove && previous->to_file == m.to_file &&
                    previous->to_rank == m.to_rank) {
                    text = "同　";
                } else {
                    ZenkakuFile(text, m.to_file);
                    KanjiRank(text, m.to_rank);
                }
                text += MovePieceNames[m.piece & 0xf];
                if (m.promote) text += "成";
                if (m.from_file >= 1 && m.from_file <= 9) {
                    char origin[16];
                    std::snprintf(origin, sizeof origin, "(%d%d)", m.from_file, m.from_rank);
                    text += origin;
                } else {
                    text += "打";
                }
            } else {
                text = ResultWord(m.type);
            }
            previous = &m;
            const int side = OwnerOf(m.piece);
            const int secs = p->seconds < 0 ? 0 : p->seconds;
            total[side] += secs;
            const int width = Cp932Width(text);
            if (width < 13) text.append(static_cast<size_t>(13 - width), ' ');
            char head[16], tail[64];
            std::snprintf(head, sizeof head, "%4d ", number);
            std::snprintf(tail, sizeof tail, "(%2d:%02d/%02lld:%02lld:%02lld)\n", secs / 60, secs % 60,
                          total[side] / 3600, total[side] / 60 % 60, total[side] % 60);
            PutText(out, std::string(head) + text + tail);
        }
        out.PutString("\n");
    }
    return out.HasError() ? 0 : 1;
}

int GameData::ReadKif(KifuInStream& in, RecordError* error) {
    auto record = std::make_unique<KifuList>();
    auto pos = std::make_unique<Banmen>();
    char buf[LineSize];
    std::string names[2];
    int line_number = 0;  // of the line in buf
    auto next = [&] { return ReadKifLine(in, buf, LineSize, &line_number); };
    auto refuse = [&](std::string reason) { return RefuseRecord(error, line_number, std::move(reason)); };

    // The handicap line, or (for an edited position saved without one) the
    // diagram's first hand line.
    int declared = -1;
    bool even_labels = true;
    bool board_read = false;
    int position_line = 0;  // where the start position was set up
    for (;;) {
        if (!next()) return refuse(line_number ? "the file ends with no 手合割 line" : "the file is empty");
        std::string_view line(buf);
        if (StartsWithSj(line, "手合割：")) {
            std::string_view rest = line.substr(Sj("手合割：").size());
            for (const HandicapName& h : Handicaps)
                if (StartsWithSj(rest, h.read)) {
                    declared = h.code;
                    break;
                }
            if (declared < 0) return refuse("unknown handicap " + HandicapNameOf(rest));
            pos->Init(declared);
            even_labels = EvenLabels(declared);
            position_line = line_number;
            if (!next()) return refuse("the file ends after the 手合割 line");
            break;
        }
        if (IsHandLine(line, even_labels)) {
            declared = OtherPosition;
            pos->Init(0);
            break;
        }
        if (StartsWithSj(line, "手数")) return refuse("no 手合割 line before the moves");
    }

    // Header lines up to "手数": the diagram and the names (other software
    // writes other lines here, or no names at all).
    for (;;) {
        std::string_view line(buf);
        if (buf[0] == 0) return refuse("the file ends with no 手数 line");
        if (StartsWithSj(line, "手数")) break;
        bool labels;
        if (!board_read && IsHandLine(line, labels)) {
            position_line = line_number;
            if (!ReadKifBoard(in, buf, *pos, line_number, error)) return 0;
            board_read = true;
            continue;
        }
        if (StartsWithSj(line, "先手：") || StartsWithSj(line, "下手：")) {
            names[0] = NameFrom(buf);
        } else if (StartsWithSj(line, "後手：") || StartsWithSj(line, "上手：")) {
            names[1] = NameFrom(buf);
        }
        if (!next()) buf[0] = 0;
    }
    (void)even_labels;

    if (const std::string fault = PositionFault(*pos); !fault.empty()) return RefuseRecord(error, position_line, fault);
    pos->DetectHandicap();
    if (declared != OtherPosition && pos->code() != declared && pos->code() == OtherPosition)
        return RefuseRecord(error, position_line,
                            std::string("the diagram is no ") + HandicapRead(declared) + " position");

    // Move lines.
    int expected = 1;
    KifuMove previous{};
    bool have_previous = false;
    while (next()) {
        TrimLineEnd(buf);
        std::string_view line(buf);
        // Branches follow the main line and number their moves again.
        if (StartsWithSj(line, "変化：")) break;
        if (line.size() < 6) continue;
        bool is_number = true;
        int number = 0;
        for (int i = 0; i < 4; ++i) {
            if (!IsDigitOrBlank(line[static_cast<size_t>(i)])) is_number = false;
            number = number * 10 + DigitValue(line[static_cast<size_t>(i)]);
        }
        if (!is_number || number != expected) continue;

        const int stm = pos->side() & 1;
        struct Result {
            const char* word;
            int type;
            bool sided;
        };
        static constexpr Result ResultWords[] = {
            {"中断", NodeChudan, true},       {"投了", NodeToryo, true},        {"時間切れ負け", NodeTimeUp, true},
            {"切れ負け", NodeTimeUp, true},   {"反則負け", NodeFoulLose, true}, {"反則勝ち", NodeFoulWin, true},
            {"負け", NodeLose, true},         {"勝ち", NodeWin, true},          {"千日手", NodeSennichite, false},
            {"引き分け", NodeJishogi, false}, {"持将棋", NodeJishogi, false},   {"詰み", NodeTsumi, true},
        };
        bool ended = false;
        for (const Result& r : ResultWords) {
            if (!HasAt(line, 5, r.word)) continue;
            KifuMove m;
            m.Set(0, 0, 0, 0, r.sided ? stm * 16 + 8 : 0, 0, 0, r.type);
            record->Append(m, *pos, 0);
            ended = true;
            break;
        }
        if (ended) break;

        KifuMove m;
        size_t p = 5;
        if (HasAt(line, p, "同")) {
            if (!have_previous) break;
            p += 2;
            if (HasAt(line, p, "　")) p += 2;
            m.to_file = previous.to_file;
            m.to_rank = previous.to_rank;
        } else {
            const int f = ParseKanjiDigit(line.substr(p));
            const int r = p + 2 <= line.size() ? ParseKanjiDigit(line.substr(p + 2)) : 0;
            if (!f || !r) break;
            m.to_file = static_cast<std::uint8_t>(f);
            m.to_rank = static_cast<std::uint8_t>(r);
            p += 4;
        }
        int kind;
        const int len = p <= line.size() ? ParseKifKoma(line.substr(p), kind) : 0;
        if (len == 0 || kind <= 0 || kind == 13) break;
        p += static_cast<size_t>(len);
        if (HasAt(line, p, "成")) {
            m.promote = 1;
            p += 2;
        } else if (HasAt(line, p, "不成")) {
            p += 4;
        }
        m.piece = static_cast<std::uint8_t>(kind + stm * GoteBit);
        if (p < line.size() && line[p] == '(') {
            if (p + 3 >= line.size() || line[p + 3] != ')') break;
            const int ff = line[p + 1] - '0', fr = line[p + 2] - '0';
            if (ff < 1 || ff > 9 || fr < 1 || fr > 9) break;
            m.from_file = static_cast<std::uint8_t>(ff);
            m.from_rank = static_cast<std::uint8_t>(fr);
            p += 4;
            // The origin must hold the named piece.
            if (pos->square(ff, fr) != m.piece) break;
        } else if (HasAt(line, p, "打")) {
            if (kind > Hi || m.promote) break;
            m.from_file = static_cast<std::uint8_t>(11 + stm);
            m.from_rank = static_cast<std::uint8_t>(kind);
            p += 2;
            // A drop needs the piece in hand.
            if (pos->hand(stm, kind) == 0) break;
        } else {
            break;
        }
        while (p < line.size() && line[p] == ' ') ++p;
        long long seconds = 0;
        std::string_view minute_digits;
        if (p < line.size() && line[p] == '(') {
            auto at = [&](size_t k) { return p + k < line.size() ? DigitValue(line[p + k]) : 0; };
            seconds = at(1) * 600 + at(2) * 60 + at(4) * 10 + at(5);
            // A move of 100 minutes or more is written with more minute
            // digits ("(100:00/"): count the minutes up to the colon.
            size_t q = p + 1;
            while (q < line.size() && line[q] == ' ') ++q;
            const size_t first_digit = q;
            long long minutes = 0;
            for (; q < line.size() && line[q] >= '0' && line[q] <= '9'; ++q)
                if (minutes <= MaxMoveSeconds) minutes = minutes * 10 + (line[q] - '0');
            if (q - first_digit > 2 && q < line.size() && line[q] == ':') {
                auto sec = [&](size_t k) { return q + k < line.size() ? DigitValue(line[q + k]) : 0; };
                seconds = minutes * 60 + sec(1) * 10 + sec(2);
                minute_digits = line.substr(first_digit, q - first_digit);
            }
        }
        m.captured = pos->square(m.to_file, m.to_rank);
        m.type = NodeMove;
        if (!pos->IsLegalMove(m, 1) || CapturesKing(m)) break;
        if (seconds > MaxMoveSeconds)
            return refuse("a move time of " + ShortDigits(minute_digits) + " minutes is longer than a record keeps");
        record->Append(m, *pos, static_cast<int>(seconds));
        if (!pos->DoMove(m, 1)) {
            delete record->RemoveLast();
            break;
        }
        previous = m;
        have_previous = true;
        ++expected;
    }

    ReplaceGame(std::move(record), std::move(pos));
    for (int s = 0; s < 2; ++s) {
        player[s] = 0;
        level[s] = 0;
        name[s] = names[s];
    }
    return 1;
}
