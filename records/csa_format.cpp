// CSA files: comments, names, position rows, hands, side and move tokens.
#include <cstring>
#include <memory>

#include "records/cp932.h"
#include "records/csa_format.h"
#include "records/game_data.h"
#include "records/notation.h"
#include "records/record_reading.h"
#include "records/record_text.h"

namespace {

const char* const CsaKomaNames[16] = {"* ", "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                      "OU", "TO", "NY", "NK", "NG", "* ", "UM", "RY"};

std::string CsaCell(int code) {
    code &= 0x1f;
    if (!IsPieceCode(code)) return " * ";
    return std::string(OwnerOf(code) ? "-" : "+") + CsaKomaNames[code & 0xf];
}

bool Digit19(char c) { return c >= '1' && c <= '9'; }

}  // namespace

int CsaKomaCode(const char* l) {
    if (!l || !l[0] || !l[1]) return 0;
    for (int k = 1; k < 16; ++k)
        if (k != 13 && l[0] == CsaKomaNames[k][0] && l[1] == CsaKomaNames[k][1]) return k;
    return 0;
}

int ParseCsaMove(const char* token, const Banmen& b, KifuMove& m) {
    m.Clear();
    const size_t len = std::strlen(token);
    if (token[0] == '%') {
        const int side = b.side() & 1;
        if (std::strncmp(token, "%CHUDAN", 7) == 0)
            m.Set(0, 0, 0, 0, side * 16 + 8, 0, 0, NodeChudan);
        else if (std::strncmp(token, "%TORYO", 6) == 0)
            m.Set(0, 0, 0, 0, side * 16 + 8, 0, 0, NodeToryo);
        else if (std::strncmp(token, "%SENNICHITE", 11) == 0)
            m.Set(0, 0, 0, 0, side * 16 + 8, 0, 0, NodeSennichite);
        else
            return 0;
        return 1;
    }
    if ((token[0] != '+' && token[0] != '-') || len < 7) return 0;
    const int side = token[0] == '-' ? 1 : 0;
    const char ff = token[1], fr = token[2], tf = token[3], tr = token[4];
    if (!Digit19(tf) || !Digit19(tr)) return 0;
    const int letters = CsaKomaCode(token + 5);
    if (letters == 0) return 0;
    int piece;
    if (ff == '0' && fr == '0') {
        if (letters < Fu || letters > Hi) return 0;
        m.from_file = static_cast<std::uint8_t>(11 + side);
        m.from_rank = static_cast<std::uint8_t>(letters);
        piece = letters + side * GoteBit;
    } else {
        if (!Digit19(ff) || !Digit19(fr)) return 0;
        m.from_file = static_cast<std::uint8_t>(ff - '0');
        m.from_rank = static_cast<std::uint8_t>(fr - '0');
        piece = b.square(m.from_file, m.from_rank);
    }
    if (!IsPieceCode(piece) || OwnerOf(piece) != side) return 0;
    const int kind = piece & 0xf;
    if (letters == kind) {
        m.promote = 0;
    } else if (letters >= 9 && (letters & 7) == kind && kind < 8 && !m.IsDrop()) {
        m.promote = 1;
    } else {
        return 0;
    }
    m.to_file = static_cast<std::uint8_t>(tf - '0');
    m.to_rank = static_cast<std::uint8_t>(tr - '0');
    const int target = b.square(m.to_file, m.to_rank);
    if (target != 0 && OwnerOf(target) == side) return 0;
    m.piece = static_cast<std::uint8_t>(piece);
    m.captured = static_cast<std::uint8_t>(target);
    m.type = NodeMove;
    return 1;
}

CsaStep TakeCsaRecordToken(const std::string& token, Banmen& b, KifuList& record, std::string& reason) {
    const char c = token.empty() ? 0 : token[0];
    KifuMove m;
    if (c == '+' || c == '-') {
        if (token.size() <= 1 || !ParseCsaMove(token.c_str(), b, m) || m.type != NodeMove) {
            reason = Cp932ToUtf8(Cp932Prefix(token, 24)) + " is no move of the position";
            return CsaNotTaken;
        }
        const bool in_hand = !m.IsDrop() || b.hand(OwnerOf(m.piece), m.from_rank) > 0;
        if (!in_hand || !b.IsLegalMove(m, 1) || CapturesKing(m)) {
            reason = Cp932ToUtf8(Cp932Prefix(token, 24)) + " is no legal move of the position";
            return CsaNotTaken;
        }
        record.Append(m, b, 0);
        if (!b.DoMove(m, 1)) {
            delete record.RemoveLast();
            reason = Cp932ToUtf8(Cp932Prefix(token, 24)) + " cannot be made on the position";
            return CsaNotTaken;
        }
        return CsaTaken;
    }
    if (c == '%') {
        if (!ParseCsaMove(token.c_str(), b, m)) {
            reason = Cp932ToUtf8(Cp932Prefix(token, 24)) + " is no result";
            return CsaNotTaken;
        }
        record.Append(m, b, 0);
        return CsaEnded;
    }
    if (c == 'T') {
        if (record.count() <= 1) {
            reason = "a move time before the first move";
            return CsaNotTaken;
        }
        long long secs = 0;
        for (size_t i = 1; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i)
            if (secs <= MaxMoveSeconds) secs = secs * 10 + (token[i] - '0');
        if (secs > MaxMoveSeconds) {
            reason = "a move time of " + Cp932ToUtf8(Cp932Prefix(token, 24)) + (token.size() > 24 ? "..." : "") +
                     " is longer than a record keeps";
            return CsaRefused;
        }
        record.tail()->seconds = static_cast<int>(secs);
        return CsaTaken;
    }
    reason = Cp932ToUtf8(Cp932Prefix(token, 24)) + " is no move, result or time";
    return CsaNotTaken;
}

std::string CsaNodeLine(const KifuNode& node) {
    const KifuMove& m = node.move;
    const bool gote = OwnerOf(m.piece) == 1;
    switch (m.type) {
    case NodeMove: {
        std::string s = gote ? "-" : "+";
        if (m.IsDrop()) {
            s += "00";
        } else {
            s += static_cast<char>('0' + m.from_file % 10);
            s += static_cast<char>('0' + m.from_rank % 10);
        }
        s += static_cast<char>('0' + m.to_file % 10);
        s += static_cast<char>('0' + m.to_rank % 10);
        s += CsaKomaNames[(m.piece + (m.promote ? PromoteStep : 0)) & 0xf];
        s += ",T" + std::to_string(node.seconds) + "\n";
        return s;
    }
    case NodeChudan: return "%CHUDAN\n";
    case NodeToryo: return "%TORYO\n";
    case NodeTimeUp: return std::string("%CHUDAN,'") + (gote ? "後" : "先") + "手 時間切れ\n";
    case NodeFoulLose: return std::string("%CHUDAN,'") + (gote ? "後" : "先") + "手 反則負け\n";
    case NodeFoulWin: return std::string("%CHUDAN,'") + (gote ? "後" : "先") + "手 反則勝ち\n";
    case NodeLose: return std::string("%CHUDAN,'") + (gote ? "後" : "先") + "手 負け\n";
    case NodeWin: return std::string("%CHUDAN,'") + (gote ? "後" : "先") + "手 勝ち\n";
    case NodeSennichite: return "%SENNICHITE,'引き分け\n";
    case NodeJishogi: return "'%CHUDAN,'持将棋\n";
    case NodeSenteOute: return "%SENNICHITE,'後手勝ち\n";
    case NodeGoteOute: return "%SENNICHITE,'先手勝ち\n";
    default: return "";
    }
}

void Banmen::WriteCsa(KifuOutStream& out) const {
    const Banmen& b = *this;
    for (int r = 1; r <= 9; ++r) {
        std::string line = "P" + std::to_string(r);
        for (int f = 9; f >= 1; --f) line += CsaCell(b.square(f, r));
        line += "\n";
        out.PutString(line.c_str());
    }
    for (int side = 0; side < 2; ++side)
        for (int k = Fu; k <= Hi; ++k) {
            const int n = b.hand(side, k);
            if (n <= 0) continue;
            std::string line = side ? "P-" : "P+";
            for (int i = 0; i < n; ++i) line += std::string("00") + CsaKomaNames[k];
            line += "\n";
            out.PutString(line.c_str());
        }
    out.PutString(b.side() ? "-\n" : "+\n");
}

int GameData::WriteCsa(KifuOutStream& out, int position_only) const {
    PutText(out, "'=== CSA形式 棋譜ファイル\n'===   saved by 翠嶺将棋２\n");
    PutText(out, "'=== 出力日 " + FormatDate(clock(), false) + "\n");
    PutText(out, "N+" + name[0] + "\n");
    PutText(out, "N-" + name[1] + "\n");
    if (position_only) {
        position().WriteCsa(out);
        return out.HasError() ? 0 : 1;
    }
    // The position lines close with the side to move, the side of the first
    // move: the moves follow without another side line.
    StartPosition().WriteCsa(out);
    for (const KifuNode* p = record().head()->next; p; p = p->next) PutText(out, CsaNodeLine(*p));
    return out.HasError() ? 0 : 1;
}

int GameData::ReadCsa(KifuInStream& in, RecordError* error) {
    auto record = std::make_unique<KifuList>();
    auto pos = std::make_unique<Banmen>();
    std::string names[2];
    int kinds[2] = {0, 0}, levels[2] = {0, 0};
    int phase = 0;
    bool checked = false;  // the position was checked before the first move
    CsaTokens tokens(in);
    std::string token;

    int position_line = 0;  // the last P line
    auto refuse_position = [&]() { return RefuseRecord(error, position_line, PositionFault(*pos)); };
    // A position read from P lines must be one the set can make before any
    // move is generated on it.
    auto check_position = [&]() {
        if (checked) return true;
        checked = true;
        return pos->IsPlausible();
    };

    while (phase <= 3 && tokens.Next(token)) {
        const char c = token[0];
        if (c == 'N' && phase == 0) {
            if (token.size() >= 2 && (token[1] == '+' || token[1] == '-')) {
                const int side = token[1] == '-' ? 1 : 0;
                std::string raw = token.substr(2);
                std::string n = Cp932ToUtf8(Cp932Prefix(raw, NameLimit));
                names[side] = n;
                if (raw.rfind("SRSHOGI-Lv", 0) == 0) {
                    kinds[side] = 1;
                    levels[side] = (raw.size() > 10 && raw[10] >= '0' && raw[10] <= '5') ? raw[10] - '0' : 0;
                } else {
                    kinds[side] = 0;
                    levels[side] = 0;
                }
            }
        } else if (c == 'P' && phase <= 1) {
            phase = 1;
            position_line = tokens.line();
            if (token.size() >= 2 && token[1] >= '1' && token[1] <= '9') {
                const int rank = token[1] - '0';
                for (int j = 0; j < 9; ++j) {
                    const size_t at = 2 + 3 * static_cast<size_t>(j);
                    int code = 0;
                    if (at + 3 <= token.size() && (token[at] == '+' || token[at] == '-')) {
                        const int kind = CsaKomaCode(token.c_str() + at + 1);
                        code = kind ? kind + (token[at] == '-' ? GoteBit : 0) : 0;
                    }
                    pos->square(9 - j, rank) = static_cast<std::uint8_t>(code);
                }
            } else if (token.size() >= 2 && (token[1] == '+' || token[1] == '-')) {
                const int side = token[1] == '-' ? 1 : 0;
                for (size_t at = 2; at + 4 <= token.size(); at += 4) {
                    const char f = token[at], r = token[at + 1];
                    const int kind = CsaKomaCode(token.c_str() + at + 2);
                    if (f == '0' && r == '0' && kind >= Fu && kind <= Hi) {
                        // More than the set holds cannot be in a hand.
                        if (pos->hand(side, kind) >= SetCount[kind]) {
                            std::string name;
                            KomaName(name, kind);
                            return RefuseRecord(
                                error, tokens.line(),
                                "more " + name + " in a hand than a set has (" + std::to_string(SetCount[kind]) + ")");
                        }
                        ++pos->hand(side, kind);
                    } else if (Digit19(f) && Digit19(r) && kind) {
                        pos->square(f - '0', r - '0') = static_cast<std::uint8_t>(kind + side * GoteBit);
                    } else {
                        break;
                    }
                }
            } else if (token.size() >= 2 && token[1] == 'I') {
                // "PI": the even start, less the pieces named after it.
                pos->Init(0);
                for (size_t at = 2; at + 4 <= token.size(); at += 4) {
                    const char f = token[at], r = token[at + 1];
                    if (!Digit19(f) || !Digit19(r)) break;
                    pos->square(f - '0', r - '0') = 0;
                }
            }
        } else if (c == '+' || c == '-') {
            if (phase <= 1) {
                pos->set_side(c == '-' ? 1 : 0);
                phase = 2;
                if (!check_position()) return refuse_position();
            }
            std::string reason;
            TakeCsaRecordToken(token, *pos, *record, reason);
        } else if (c == '%') {
            if (phase <= 1) {
                phase = 2;
                if (!check_position()) return refuse_position();
            }
            std::string reason;
            if (TakeCsaRecordToken(token, *pos, *record, reason) == CsaEnded) phase = 4;
        } else if (c == '/' && phase >= 1) {
            // The end of a game in a file of several: only the first is read.
            phase = 4;
        } else if (c == 'T' && phase == 2) {
            std::string reason;
            if (TakeCsaRecordToken(token, *pos, *record, reason) == CsaRefused)
                return RefuseRecord(error, tokens.line(), reason);
        }
    }
    if (!pos->IsPlausible()) return refuse_position();
    pos->DetectHandicap();
    ReplaceGame(std::move(record), std::move(pos));
    for (int s = 0; s < 2; ++s) {
        player[s] = kinds[s];
        level[s] = levels[s];
        name[s] = names[s];
    }
    return 1;
}
