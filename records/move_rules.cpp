// The rules of play on a Banmen: completing a move, the legality test with its
// promotion answer, the pseudo-legal generator, check, pawn-drop mate, the
// has-a-legal-move test and the validity of an edited position.
#include <cstdio>
#include <cstdlib>

#include "records/banmen.h"

namespace {

// GuiMovementTable: direction bits by kind (seen from the owner).
enum : int {
    ForwardStep = 0x001,
    DiagForwardStep = 0x002,
    SideStep = 0x004,
    BackStep = 0x008,
    DiagBackStep = 0x010,
    KnightJump = 0x020,
    LanceRay = 0x040,
    RookRay = 0x080,
    BishopRay = 0x100,
};
constexpr int GuiMovementTable[16] = {
    0, 0x01, 0x41, 0x20, 0x13, 0x0f, 0x112, 0x8d, 0x1f, 0x0f, 0x0f, 0x0f, 0x0f, 0, 0x11f, 0x9f,
};

struct Step {
    int bit, df, dr;  // rank step as for sente
};
constexpr Step Steps[10] = {
    {0x20, -1, -2}, {0x20, +1, -2}, {0x02, -1, -1}, {0x01, 0, -1}, {0x02, +1, -1},
    {0x04, -1, 0},  {0x04, +1, 0},  {0x10, -1, +1}, {0x08, 0, +1}, {0x10, +1, +1},
};

struct CheckStep {
    int df, dr, mask;
};
constexpr CheckStep CheckSteps[6] = {
    {1, -2, 0x0008}, {0, -1, 0xdfb6}, {1, -1, 0xdf70}, {1, 0, 0xdfa0}, {0, 1, 0xdfa0}, {1, 1, 0xc150},
};

bool InZone(int side, int rank) { return side == 0 ? rank <= 3 : rank >= 7; }
// Rank of a piece's last rank (1 for sente) and second-last rank.
int LastRank(int side) { return side == 0 ? 1 : 9; }
int SecondLastRank(int side) { return side == 0 ? 2 : 8; }

// A piece of this kind (unpromoted) could never move again from rank.
bool DeadRank(int kind, int side, int rank) {
    if ((kind == Fu || kind == Ky || kind == Ke) && rank == LastRank(side)) return true;
    if (kind == Ke && rank == SecondLastRank(side)) return true;
    return false;
}

bool Pass(int filter, int value) { return filter == 255 || filter == value; }

}  // namespace

int Banmen::CompleteMove(KifuMove& m) const {
    if (m.from_file <= 9) {
        if (!OnBoard(m.from_file, m.from_rank)) return 0;
        const int c = square(m.from_file, m.from_rank);
        if (c == 0 || c >= 32) return 0;
        m.piece = static_cast<std::uint8_t>(c);
    } else if (m.from_file >= 11 && m.from_file <= 13) {
        if (m.from_rank < 1 || m.from_rank > 8) return 0;
        if (cell(m.from_file, m.from_rank) == 0) return 0;
        m.piece = static_cast<std::uint8_t>(m.from_rank + (m.from_file == 12 ? GoteBit : 0));
    } else {
        return 0;
    }
    if (m.to_file <= 9) {
        if (!OnBoard(m.to_file, m.to_rank)) return 0;
        m.captured = square(m.to_file, m.to_rank);
    } else if (m.to_file >= 11 && m.to_file <= 13) {
        m.captured = 0;
        const int kind = m.piece & 0xf;
        m.to_rank = static_cast<std::uint8_t>(kind == Ou ? Ou : (kind > 8 ? (kind & 7) : kind));
    } else {
        return 0;
    }
    m.type = NodeMove;
    return 1;
}

int Banmen::IsLegalMove(const KifuMove& m, int strict) const {
    if (m.type != NodeMove) return 0;
    if (!IsPieceCode(m.piece)) return 0;
    const int side = OwnerOf(m.piece);
    if (side != side_) return 0;
    if (m.to_file > 10 || !OnBoard(m.to_file, m.to_rank)) return 0;
    const int kind = m.piece & 0xf;

    if (m.from_file > 10) {
        if (kind < 1 || kind > 8 || m.captured != 0) return 0;
        if (strict && m.promote) return 0;
        if (DeadRank(kind, side, m.to_rank)) return 0;
        if (kind == Fu) {
            for (int r = 1; r <= 9; ++r)
                if (r != m.to_rank && square(m.to_file, r) == m.piece) return 0;
        }
        return 1;
    }

    if (!OnBoard(m.from_file, m.from_rank)) return 0;
    if (kind == 0 || kind == 13) return 0;
    if (m.captured != 0 && OwnerOf(m.captured) == side) return 0;

    int answer;
    if ((!InZone(side, m.from_rank) && !InZone(side, m.to_rank)) || kind == Ki || (kind & 8)) {
        if (strict && m.promote) return 0;
        answer = 1;
    } else {
        answer = 3;
        if (DeadRank(kind, side, m.to_rank)) {
            if (strict && !m.promote) return 0;
            answer = 2;
        }
    }

    const int g = std::abs(m.to_file - m.from_file);
    const int h = side == 0 ? m.to_rank - m.from_rank : m.from_rank - m.to_rank;
    if (g == 0 && h == 0) return 0;
    const int bits = GuiMovementTable[kind];
    if ((bits & ForwardStep) && g == 0 && h == -1) return answer;
    if ((bits & DiagForwardStep) && g == 1 && h == -1) return answer;
    if ((bits & SideStep) && g == 1 && h == 0) return answer;
    if ((bits & BackStep) && g == 0 && h == 1) return answer;
    if ((bits & DiagBackStep) && g == 1 && h == 1) return answer;
    if ((bits & KnightJump) && g == 1 && h == -2) return answer;
    const bool ray = ((bits & LanceRay) && g == 0 && h <= -2) || ((bits & RookRay) && (g == 0 || h == 0)) ||
                     ((bits & BishopRay) && g == std::abs(h));
    if (!ray) return 0;
    const int sf = (m.to_file > m.from_file) - (m.to_file < m.from_file);
    const int sr = (m.to_rank > m.from_rank) - (m.to_rank < m.from_rank);
    for (int f = m.from_file + sf, r = m.from_rank + sr; f != m.to_file || r != m.to_rank; f += sf, r += sr)
        if (square(f, r) != 0) return 0;
    return answer;
}

int Banmen::GenerateMoves(KifuMove* out, int capacity, int ff, int fr, int tf, int tr, int pf, int cf, int prf) const {
    int n = 0;
    const int side = side_ & 1;
    const int rs = side == 0 ? 1 : -1;  // rank steps as seen from sente, times this
    auto add = [&](int a, int b, int c, int d, int piece, int cap, int pro) {
        if (n >= capacity) return;
        out[n++].Set(a, b, c, d, piece, cap, pro, NodeMove);
    };

    // 1. Drops.
    if ((ff == 255 || ff == 11 + side) && (cf == 255 || cf == 0) && (prf == 255 || prf == 0)) {
        const int f_lo = (tf >= 1 && tf <= 9) ? tf : 1, f_hi = (tf >= 1 && tf <= 9) ? tf : 9;
        const int r_lo = (tr >= 1 && tr <= 9) ? tr : 1, r_hi = (tr >= 1 && tr <= 9) ? tr : 9;
        bool pawn_on_file[10] = {};
        for (int f = 1; f <= 9; ++f)
            for (int r = 1; r <= 9; ++r)
                if (square(f, r) == Fu + side * GoteBit) pawn_on_file[f] = true;
        for (int kind = Fu; kind <= Hi; ++kind) {
            if (!Pass(pf, kind) || hand(side, kind) == 0) continue;
            for (int r = r_lo; r <= r_hi; ++r) {
                if (DeadRank(kind, side, r)) continue;
                for (int f = f_lo; f <= f_hi; ++f) {
                    if (square(f, r) != 0) continue;
                    if (kind == Fu && pawn_on_file[f]) continue;
                    add(11 + side, kind, f, r, kind + GoteBit * side, 0, 0);
                }
            }
        }
    }
    // 2. The hand filter yields drops only.
    if (ff == 0 || (ff >= 10 && ff <= 254)) return n;

    // 3. Board moves.
    const int or_lo = (fr >= 1 && fr <= 9) ? fr : 1, or_hi = (fr >= 1 && fr <= 9) ? fr : 9;
    const int of_lo = (ff >= 1 && ff <= 9) ? ff : 1, of_hi = (ff >= 1 && ff <= 9) ? ff : 9;
    for (int r0 = or_lo; r0 <= or_hi; ++r0) {
        for (int f0 = of_lo; f0 <= of_hi; ++f0) {
            const int code = square(f0, r0);
            if (!IsPieceCode(code) || OwnerOf(code) != side) continue;
            const int kind = code & 0xf;
            if (!Pass(pf, kind)) continue;
            const int bits = GuiMovementTable[kind];
            const bool can_promote_kind = kind < 8 && kind != Ki;
            for (const Step& s : Steps) {
                if (!(bits & s.bit)) continue;
                const int f1 = f0 + s.df, r1 = r0 + s.dr * rs;
                if (!OnBoard(f1, r1) || !Pass(tf, f1) || !Pass(tr, r1)) continue;
                const int target = square(f1, r1);
                if (target != 0 && OwnerOf(target) == side) continue;
                const int cap_kind = target & 0xf;
                if (!Pass(cf, cap_kind)) continue;
                // A pawn, lance or knight may not stop where it could never
                // move again: only the rank of the next step matters (a
                // knight's file shift must not hide jumps to files 1 and 9).
                const int r2 = r1 + s.dr * rs;
                if ((prf == 255 || prf == 0) && (kind >= 4 || (r2 >= 1 && r2 <= 9)))
                    add(f0, r0, f1, r1, code, target, 0);
                if ((prf == 255 || prf == 1) && can_promote_kind && (InZone(side, r0) || InZone(side, r1)))
                    add(f0, r0, f1, r1, code, target, 1);
            }
            struct Dir {
                int df, dr;
            };
            constexpr Dir Dirs[8] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
            for (const Dir& d : Dirs) {
                const bool orth = d.df == 0 || d.dr == 0;
                const bool use = (orth && (bits & RookRay)) || (!orth && (bits & BishopRay)) ||
                                 ((bits & LanceRay) && d.df == 0 && d.dr == -1);
                if (!use) continue;
                const int dr = d.dr * rs;
                int f1 = f0 + d.df, r1 = r0 + dr;
                if (!OnBoard(f1, r1) || square(f1, r1) != 0) continue;
                for (f1 += d.df, r1 += dr; OnBoard(f1, r1); f1 += d.df, r1 += dr) {
                    const int target = square(f1, r1);
                    if (target != 0 && OwnerOf(target) == side) break;
                    if (Pass(tf, f1) && Pass(tr, r1) && Pass(cf, target & 0xf)) {
                        if ((prf == 255 || prf == 0) && (kind >= 4 || OnBoard(f1 + d.df, r1 + dr)))
                            add(f0, r0, f1, r1, code, target, 0);
                        if ((prf == 255 || prf == 1) && kind < 8 && (InZone(side, r0) || InZone(side, r1)))
                            add(f0, r0, f1, r1, code, target, 1);
                    }
                    if (target != 0) break;
                }
            }
        }
    }
    return n;
}

int Banmen::IsInCheck(int side) const {
    side &= 1;
    int kf = 0, kr = 0;
    for (int r = 1; r <= 9 && !kf; ++r)
        for (int f = 1; f <= 9; ++f)
            if (square(f, r) == side * 16 + 8) {
                kf = f;
                kr = r;
                break;
            }
    if (!kf) return 0;
    const int enemy = 1 - side;
    const int rs = side == 0 ? 1 : -1;
    for (const CheckStep& s : CheckSteps) {
        for (int mirror = 0; mirror < (s.df ? 2 : 1); ++mirror) {
            const int f = kf + (mirror ? -s.df : s.df), r = kr + s.dr * rs;
            if (!OnBoard(f, r)) continue;
            const int c = square(f, r);
            if (IsPieceCode(c) && OwnerOf(c) == enemy && (s.mask & (1 << (c & 0xf)))) return 1;
        }
    }
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (!df && !dr) continue;
            int f = kf + df, r = kr + dr;
            while (OnBoard(f, r) && square(f, r) == 0) {
                f += df;
                r += dr;
            }
            if (!OnBoard(f, r)) continue;
            const int c = square(f, r);
            if (!IsPieceCode(c) || OwnerOf(c) != enemy) continue;
            const bool orth = df == 0 || dr == 0;
            if (orth && (c & 7) == Hi) return 1;
            if (!orth && (c & 7) == Ka) return 1;
            // An unpromoted lance straight in front of the king.
            if ((c & 0xf) == Ky && df == 0 && dr == -rs) return 1;
        }
    return 0;
}

int Banmen::IsUchifuzume(const KifuMove& drop) const {
    if (drop.type != NodeMove) return 0;
    const bool sente_pawn = drop.from_file == 11 && drop.piece == Fu;
    const bool gote_pawn = drop.from_file == 12 && drop.piece == Fu + GoteBit;
    if (!sente_pawn && !gote_pawn) return 0;
    const int attacker = sente_pawn ? 0 : 1;
    const int fr = drop.to_rank + (attacker == 0 ? -1 : 1);
    if (!OnBoard(drop.to_file, fr) || square(drop.to_file, fr) != (1 - attacker) * 16 + 8) return 0;
    KifuMove moves[MoveBufferSize] = {};
    const int n = GenerateMoves(moves);
    for (int i = 0; i < n; ++i) {
        Banmen copy = *this;
        if (!copy.DoMove(moves[i], 1)) continue;
        if (!copy.IsInCheck(1 - attacker)) return 0;
    }
    return 1;
}

int Banmen::HasLegalMove() const {
    KifuMove moves[MoveBufferSize] = {};
    const int n = GenerateMoves(moves);
    const int mover = side_ & 1;
    for (int i = 0; i < n; ++i) {
        Banmen copy = *this;
        if (!copy.DoMove(moves[i], 1)) continue;
        if (!copy.IsInCheck(mover)) return 1;
    }
    return 0;
}

int Banmen::IsValidForPlay() const {
    int total[8] = {};
    for (int k = 1; k <= 7; ++k) {
        total[k] = hand(0, k) + hand(1, k) + box(k);
        if (total[k] > MaxKomaCount[k]) return 0;
    }
    if (hand(0, 8) != 0 || hand(1, 8) != 0) return 0;
    int kings[2] = {};
    for (int r = 1; r <= 9; ++r) {
        for (int f = 1; f <= 9; ++f) {
            const int c = square(f, r);
            if (c == 0) continue;
            if (!IsPieceCode(c)) return 0;
            const int side = OwnerOf(c), kind = c & 0xf;
            if (kind == Ou) {
                if (++kings[side] > 1) return 0;
                continue;
            }
            if (kind == Fu)
                for (int r2 = 1; r2 <= 9; ++r2)
                    if (r2 != r && square(f, r2) == c) return 0;
            if (DeadRank(kind, side, r)) return 0;
            if (++total[c & 7] > MaxKomaCount[c & 7]) return 0;
        }
    }
    if (code_ == TsumeShogi) return 1;
    if (kings[0] != 1 || kings[1] != 1) return 0;
    KifuMove moves[MoveBufferSize] = {};
    Banmen other = *this;
    other.side_ = 1 - (side_ & 1);
    const int captures_by_other = other.GenerateMoves(moves, 255, 255, 255, 255, 255, Ou, 255);
    const int captures_by_mover = GenerateMoves(moves, 255, 255, 255, 255, 255, Ou, 255);
    if (captures_by_other > 0 && captures_by_mover > 0) return 0;
    return 1;
}

std::string Banmen::Dump() const {
    std::string s = "手番:";
    s += side_ ? "後手\n" : "先手\n";
    const char* names[] = {"", "歩", "香", "桂", "銀", "金", "角", "飛", "玉"};
    for (int side : {1, 0}) {
        s += side ? "後手持駒:" : "先手持駒:";
        for (int k = 7; k >= 1; --k)
            if (hand(side, k)) s += std::string(names[k]) + std::to_string(hand(side, k)) + " ";
        s += "\n";
    }
    for (int r = 1; r <= 9; ++r) {
        for (int f = 1; f <= 9; ++f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "%3d", square(f, r));
            s += buf;
        }
        s += "\n";
    }
    return s;
}
