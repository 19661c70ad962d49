// Banmen: set-up, played and edited moves, turning round, the piece box and
// handicap detection.
#include "records/banmen.h"

#include "records/record_reading.h"

#include <cstring>

namespace {

// A position is one 176-byte image copied from a start board that is built once, so squares, hands
// and piece box are all cells reached by row and column. Played moves go forward through DoMove in
// strict mode and back through UndoMove; with strict 0, DoMove edits the board without the rules
// of play and leaves the side to move alone. Both finish their tests before the first write, so a
// result of 0 leaves the position as it was. DetectHandicap first has FillKomaBox recount the box,
// then reads the handicap code from the pieces found there.
struct HirateImage {
    std::uint8_t p[BoardBytes];
    HirateImage() {
        std::memset(p, 0xff, BoardBytes);
        for (int r = 1; r <= 9; ++r)
            for (int f = 1; f <= 9; ++f) p[r * 16 + f] = 0;
        for (int r = 1; r <= 8; ++r) p[r * 16 + 11] = p[r * 16 + 12] = p[r * 16 + 13] = 0;
        const std::uint8_t back[9] = {2, 3, 4, 5, 8, 5, 4, 3, 2};  // symmetric
        for (int f = 1; f <= 9; ++f) {
            p[1 * 16 + f] = static_cast<std::uint8_t>(back[f - 1] | GoteBit);
            p[3 * 16 + f] = 0x11;
            p[7 * 16 + f] = 1;
            p[9 * 16 + f] = back[f - 1];
        }
        p[2 * 16 + 8] = 0x17;
        p[2 * 16 + 2] = 0x16;
        p[8 * 16 + 8] = 6;
        p[8 * 16 + 2] = 7;
    }
};

// Built on first use, so a Banmen constructed during static initialization elsewhere still finds a
// finished board.
const HirateImage& HirateBoard() {
    static const HirateImage image;
    return image;
}

struct RemovedPiece {
    int bit, file, rank;
};
// Gives each handicap bit the start square it empties. They are gote's pieces except for 0x400,
// which takes the sente king from file 5, rank 9.
constexpr RemovedPiece RemovedPieces[] = {
    {0x001, 1, 1}, {0x002, 9, 1}, {0x004, 2, 1}, {0x008, 8, 1}, {0x010, 3, 1}, {0x020, 7, 1},
    {0x040, 4, 1}, {0x080, 6, 1}, {0x100, 2, 2}, {0x200, 8, 2}, {0x400, 5, 9},
};

// Only these sums count as named: 771 is 0x303, both lances with bishop and rook, while 3, the two
// lances alone, is not listed.
constexpr int NamedCodes[] = {0, 1, 256, 512, 513, 768, 771, 783, 831, 1023, 1024};

}  // namespace

bool IsNamedHandicap(int code) {
    for (int c : NamedCodes)
        if (c == code) return true;
    return false;
}

const Banmen& HirateBanmen() {
    static const Banmen hirate;
    return hirate;
}

int Banmen::Init(int code) {
    std::memcpy(board_, HirateBoard().p, BoardBytes);
    code_ = code;
    // In a handicap game gote moves first; the even start and TsumeShogi begin with sente.
    side_ = (code != 0 && code != TsumeShogi) ? 1 : 0;
    for (const RemovedPiece& r : RemovedPieces) {
        if (!(code & r.bit)) continue;
        std::uint8_t& sq = square(r.file, r.rank);
        if (sq == 0) continue;
        // sq & 7 drops owner and promotion. A king, 8 or 0x18, gives 0 and is counted in row 8
        // instead.
        ++box(sq & 7 ? sq & 7 : 8);
        sq = 0;
    }
    return 1;
}

// Needs 184 readable bytes and does not judge them; whether the position makes sense is for
// IsPlausible to say.
void Banmen::Set(const void* image) {
    const std::uint8_t* p = static_cast<const std::uint8_t*>(image);
    auto le32 = [](const std::uint8_t* q) {
        // Put together byte by byte, so neither the alignment of the image nor the byte order of
        // the machine matters.
        return static_cast<int>(static_cast<std::uint32_t>(q[0]) | (static_cast<std::uint32_t>(q[1]) << 8) |
                                (static_cast<std::uint32_t>(q[2]) << 16) | (static_cast<std::uint32_t>(q[3]) << 24));
    };
    side_ = le32(p);
    code_ = le32(p + 4);
    std::memcpy(board_, p + 8, BoardBytes);
}

void Banmen::Get(void* image) const {
    std::uint8_t* p = static_cast<std::uint8_t*>(image);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(side_) >> (8 * i));
        p[4 + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(code_) >> (8 * i));
    }
    std::memcpy(p + 8, board_, BoardBytes);
}

int Banmen::DoMove(const KifuMove& m, int strict) {
    if (strict) {
        if (m.type != NodeMove || !IsLegalMove(m, 1)) return 0;
        if (!OnBoard(m.to_file, m.to_rank)) return 0;
        const int owner = OwnerOf(m.piece);
        // captured has to equal what stands on the target, 0 for an empty square, because UndoMove
        // puts this value back.
        if (square(m.to_file, m.to_rank) != m.captured) return 0;
        if (m.IsDrop()) {
            if (m.from_file != 11 + owner || m.from_rank != (m.piece & 0xf) || m.from_rank > 7) return 0;
            std::uint8_t& n = hand(owner, m.from_rank);
            if (n == 0) return 0;  // a hand never goes below zero
            --n;
        } else {
            if (!OnBoard(m.from_file, m.from_rank)) return 0;
            // The record must agree with the board: the origin holds the piece.
            if (square(m.from_file, m.from_rank) != m.piece) return 0;
            square(m.from_file, m.from_rank) = 0;
        }
        square(m.to_file, m.to_rank) = static_cast<std::uint8_t>(m.piece + (m.promote ? PromoteStep : 0));
        // Masking with 7 drops the owner and turns a promoted piece back into its plain kind: 0x19
        // goes to hand as kind 1. A king masks to 0 and is not counted.
        if (m.captured != 0 && (m.captured & 7) != 0) ++hand(owner, m.captured & 7);
        side_ = 1 - owner;
        return 1;
    }

    // Board editing.
    if (m.type != NodeMove) return 0;
    const bool to_square = OnBoard(m.to_file, m.to_rank);
    const bool from_square = OnBoard(m.from_file, m.from_rank);
    // When editing, a stand is either hand (files 11 and 12) or the piece box (13), with the kind
    // as its rank.
    auto is_stand = [](int file, int rank) { return file >= 11 && file <= 13 && rank >= 1 && rank <= 8; };
    if (!from_square && !is_stand(m.from_file, m.from_rank)) return 0;
    if (!to_square && !is_stand(m.to_file, m.to_rank)) return 0;
    if ((m.piece & 0xf) == Ou && m.to_file > 10) return 0;
    if (from_square && m.from_file == m.to_file && m.from_rank == m.to_rank) {
        if (!m.promote) return 0;
        std::uint8_t& sq = square(m.from_file, m.from_rank);
        if (sq == 0) return 0;
        const int kind = sq & 7;
        // Repeated turning walks a piece through its four states: 1, 9, 0x11, 0x19 and back to 1.
        // Gold and king have no promoted side, so they step by 16 and only change owner.
        const int step = (kind == Ki || kind == 0) ? 16 : 8;
        sq = static_cast<std::uint8_t>((sq + step) & 0x1f);
        return 1;
    }
    if (!from_square && m.from_file == m.to_file) return 0;
    if (!from_square) {
        std::uint8_t& count = cell(m.from_file, m.from_rank);
        if (count == 0) return 0;
        if (to_square) {
            const std::uint8_t target = square(m.to_file, m.to_rank);
            // For a king target & 7 would be 0, and the count below would land in the border row.
            if ((target & 0xf) == Ou) return 0;
            --count;
            // The piece replaced goes to the stand the new one came from: a pawn from the box put
            // on a silver lowers box(1) and raises box(4).
            if (target != 0) ++cell(m.from_file, target & 7);
        } else {
            --count;
        }
    } else {
        std::uint8_t& origin = square(m.from_file, m.from_rank);
        if (origin == 0) return 0;
        if (to_square) {
            // The two squares trade contents, so a piece on the target moves to the origin; an
            // empty target clears it.
            origin = square(m.to_file, m.to_rank);
        } else {
            origin = 0;
        }
    }
    if (to_square) {
        square(m.to_file, m.to_rank) = m.piece;
    } else {
        ++cell(m.to_file, m.to_rank);
    }
    return 1;
}

int Banmen::UndoMove(const KifuMove& m) {
    if (m.type != NodeMove || m.to_file >= 10 || !OnBoard(m.to_file, m.to_rank)) return 0;
    if (!IsPieceCode(m.piece)) return 0;
    const int owner = OwnerOf(m.piece);
    if (m.IsDrop()) {
        if (m.from_file != 11 + owner || m.from_rank != (m.piece & 0xf) || m.from_rank > 7) return 0;
    } else if (!OnBoard(m.from_file, m.from_rank)) {
        return 0;
    }
    const int placed = m.piece + (m.promote ? PromoteStep : 0);
    if (square(m.to_file, m.to_rank) != placed) return 0;
    const int cap_kind = m.captured & 7;
    if (m.captured != 0 && cap_kind != 0 && hand(owner, cap_kind) == 0) return 0;
    // The origin is empty after a played board move; anything else would be
    // overwritten below.
    if (!m.IsDrop() && !(m.from_file == m.to_file && m.from_rank == m.to_rank) && square(m.from_file, m.from_rank) != 0)
        return 0;
    // Written before the origin, so that if both squares are the same the moved piece is the one
    // left standing.
    square(m.to_file, m.to_rank) = m.captured;
    if (m.captured != 0 && cap_kind != 0) --hand(owner, cap_kind);
    if (m.IsDrop()) {
        ++hand(owner, m.from_rank);
    } else {
        // m.piece is the code before promotion, so this also turns a promoted piece back.
        square(m.from_file, m.from_rank) = m.piece;
    }
    side_ = 1 - side_;
    return 1;
}

void Banmen::SwapSides() {
    // The loops below would otherwise read squares and hands they have already overwritten.
    std::uint8_t old[BoardBytes];
    std::memcpy(old, board_, BoardBytes);
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) {
            // A half turn of the board: the rook 7 on file 2, rank 8 reappears as 0x17 on file 8,
            // rank 2.
            std::uint8_t c = old[(10 - r) * 16 + (10 - f)];
            square(f, r) = c ? static_cast<std::uint8_t>(c ^ GoteBit) : 0;
        }
    for (int k = 1; k <= 8; ++k) {
        hand(0, k) = old[k * 16 + 12];
        hand(1, k) = old[k * 16 + 11];
    }
}

// Gathers the pieces of both owners into one hand, promoted ones as their plain kind. Kings stay
// on the board.
void Banmen::BoardToHand(int side) {
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) {
            std::uint8_t& c = square(f, r);
            if (c == 0 || (c & 0xf) == Ou) continue;
            if (c & 7) ++hand(side, c & 7);
            c = 0;
        }
}

void Banmen::HandToHand(int side) {
    for (int k = 1; k <= 7; ++k) {
        hand(side, k) = static_cast<std::uint8_t>(hand(side, k) + hand(1 - side, k));
        hand(1 - side, k) = 0;
    }
}

int Banmen::FillKomaBox() {
    int count[9] = {};
    for (int k = 1; k <= 8; ++k) count[k] += hand(0, k) + hand(1, k);
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) {
            const int c = square(f, r);
            if (c == 0) continue;
            const int k = (c & 7) ? (c & 7) : 8;
            ++count[k];
        }
    // The kinds are all checked before the box is written, so a surplus leaves the old box in
    // place. With 17 pawns counted, box(1) becomes 1.
    for (int k = 1; k <= 8; ++k)
        if (count[k] > SetCount[k]) return 0;
    for (int k = 1; k <= 8; ++k) box(k) = static_cast<std::uint8_t>(SetCount[k] - count[k]);
    return 1;
}

// Judges by the counts in the box, not by where the remaining pieces stand. Returns 0 only when
// some kind exceeds the set; an unnamed combination still returns 1, with code_ left at
// OtherPosition.
int Banmen::DetectHandicap() {
    if (!FillKomaBox()) return 0;
    code_ = OtherPosition;
    if (box(Fu) != 0) return 1;
    int built = 0;
    switch (box(Ky)) {
    case 0: break;
    case 1: built |= 0x001; break;
    case 2: built |= 0x003; break;
    default: return 1;
    }
    struct Pair {
        int kind, two_bits;
    };
    // These kinds are given in pairs, so a single one missing ends the search as OtherPosition.
    for (Pair p : {Pair{Ke, 0x00c}, Pair{Gi, 0x030}, Pair{Ki, 0x0c0}}) {
        if (box(p.kind) == 2)
            built |= p.two_bits;
        else if (box(p.kind) != 0)
            return 1;
    }
    for (Pair p : {Pair{Ka, 0x100}, Pair{Hi, 0x200}, Pair{Ou, 0x400}}) {
        if (box(p.kind) == 1)
            built |= p.two_bits;
        else if (box(p.kind) != 0)
            return 1;
    }
    // Two lances, bishop and rook in the box give 0x003 | 0x100 | 0x200 = 771, a named code; an
    // empty box gives 0, the even start.
    if (IsNamedHandicap(built)) code_ = built;
    return 1;
}

bool Banmen::IsPlausible() const { return PositionFault(*this).empty(); }
