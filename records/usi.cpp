/*
 * Turns positions and moves into SFEN and USI text and back. Both directions share one letter
 * table indexed by piece kind, with upper case for sente and lower case for gote. A position is
 * written and read rank by rank from file 9 down to 1, then the side to move, then the hands.
 * Reading fills a local board that reaches the caller only after the last check. A USI move names
 * no moving piece unless it is a drop, so reading one needs the position to complete it.
 */
#include "records/usi.h"

#include <cctype>

namespace {

const char SfenLetters[9] = {0, 'P', 'L', 'N', 'S', 'G', 'B', 'R', 'K'};

int KindOfLetter(char c) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int k = 1; k <= 8; ++k)
        if (SfenLetters[k] == u) return k;
    return 0;
}

}  // namespace

std::string ToSfen(const Banmen& b, int move_number) {
    std::string s;
    for (int r = 1; r <= 9; ++r) {
        int empty = 0;
        for (int f = 9; f >= 1; --f) {
            const int c = b.square(f, r);
            if (!IsPieceCode(c)) {
                ++empty;
                continue;
            }
            if (empty) s += static_cast<char>('0' + empty);
            empty = 0;
            const int kind = c & 0xf;
            if (kind > 8) s += '+';
            // A promoted code is the plain one plus 8: 9 becomes '+' and the letter of 1, P. The
            // king is 8 itself and must skip the mask, which would turn it into 0.
            char letter = SfenLetters[kind > 8 ? kind & 7 : kind];
            if (OwnerOf(c)) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            s += letter;
        }
        if (empty) s += static_cast<char>('0' + empty);
        if (r < 9) s += '/';
    }
    s += b.side() ? " w " : " b ";
    std::string hands;
    static const int HandOrder[7] = {Hi, Ka, Ki, Gi, Ke, Ky, Fu};
    for (int side = 0; side < 2; ++side)
        for (int k : HandOrder) {
            const int n = b.hand(side, k);
            if (n <= 0) continue;
            // A single piece gets no number: two pawns of gote are 2p, one is p.
            if (n > 1) hands += std::to_string(n);
            char letter = SfenLetters[k];
            hands += side ? static_cast<char>(std::tolower(static_cast<unsigned char>(letter))) : letter;
        }
    s += hands.empty() ? "-" : hands;
    s += " " + std::to_string(move_number);
    return s;
}

bool FromSfen(const std::string& sfen, Banmen& out) {
    Banmen b;
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) b.square(f, r) = 0;
    size_t i = 0;
    int r = 1, f = 9;
    bool promoted = false;
    for (; i < sfen.size() && sfen[i] != ' '; ++i) {
        const char c = sfen[i];
        if (c == '/') {
            // f counts the files still to fill, so a rank must have reached 0 before the next:
            // 1r5b1 takes 1+1+5+1+1 = 9.
            if (f != 0 || r >= 9) return false;
            ++r;
            f = 9;
        } else if (c >= '1' && c <= '9') {
            f -= c - '0';
            if (f < 0) return false;
        } else if (c == '+') {
            promoted = true;
        } else {
            const int kind = KindOfLetter(c);
            if (!kind || f < 1) return false;
            // Gold and king have no promoted form.
            if (promoted && (kind == Ki || kind == Ou)) return false;
            const bool gote = std::islower(static_cast<unsigned char>(c));
            b.square(f, r) = static_cast<std::uint8_t>(kind + (promoted ? 8 : 0) + (gote ? GoteBit : 0));
            promoted = false;
            --f;
        }
    }
    // i is at the space after the board; a side letter and at least one more character must follow
    // it.
    if (r != 9 || f != 0 || i + 2 >= sfen.size()) return false;
    ++i;
    if (sfen[i] != 'b' && sfen[i] != 'w') return false;
    b.set_side(sfen[i] == 'w' ? 1 : 0);
    i += 2;
    if (i >= sfen.size()) return false;
    if (sfen[i] == '-') {
        ++i;
    } else {
        int n = 0;
        for (; i < sfen.size() && sfen[i] != ' '; ++i) {
            const char c = sfen[i];
            if (c >= '0' && c <= '9') {
                n = n * 10 + (c - '0');
                // No kind has more than 18 pieces, and stopping here also keeps a long run of
                // digits from overflowing n.
                if (n > 18) return false;
                continue;
            }
            const int kind = KindOfLetter(c);
            if (!kind || kind == Ou) return false;
            const int side = std::islower(static_cast<unsigned char>(c)) ? 1 : 0;
            b.hand(side, kind) = static_cast<std::uint8_t>(n ? n : 1);
            n = 0;
        }
    }
    // The text after the hands, the move number, is not read.
    if (!b.IsPlausible() || !b.DetectHandicap()) return false;
    out = b;
    return true;
}

std::string ToUsi(const KifuMove& m) {
    if (m.type != NodeMove || !OnBoard(m.to_file, m.to_rank)) return "";
    std::string s;
    if (m.IsDrop()) {
        s += SfenLetters[m.from_rank & 7];
        s += '*';
    } else {
        s += static_cast<char>('0' + m.from_file);
        s += static_cast<char>('a' + m.from_rank - 1);
    }
    s += static_cast<char>('0' + m.to_file);
    s += static_cast<char>('a' + m.to_rank - 1);
    if (m.promote) s += '+';
    return s;
}

bool FromUsi(const std::string& usi, const Banmen& b, KifuMove& m) {
    if (usi.size() < 4) return false;
    // The move is cleared and filled in place, so after a refusal its contents are not to be used.
    m.Clear();
    const int side = b.side() & 1;
    auto file = [](char c) { return c >= '1' && c <= '9' ? c - '0' : 0; };
    auto rank = [](char c) { return c >= 'a' && c <= 'i' ? c - 'a' + 1 : 0; };
    if (usi[1] == '*') {
        const int kind = KindOfLetter(usi[0]);
        if (!kind || kind == Ou || !file(usi[2]) || !rank(usi[3])) return false;
        // A drop has no origin square: from_file holds 11 for sente or 12 for gote, and from_rank
        // the piece kind.
        m.from_file = static_cast<std::uint8_t>(11 + side);
        m.from_rank = static_cast<std::uint8_t>(kind);
    } else {
        if (!file(usi[0]) || !rank(usi[1]) || !file(usi[2]) || !rank(usi[3])) return false;
        m.from_file = static_cast<std::uint8_t>(file(usi[0]));
        m.from_rank = static_cast<std::uint8_t>(rank(usi[1]));
    }
    m.to_file = static_cast<std::uint8_t>(file(usi[2]));
    m.to_rank = static_cast<std::uint8_t>(rank(usi[3]));
    m.promote = usi.size() > 4 && usi[4] == '+';
    // Owner comes last because the piece is known only once CompleteMove has filled it in.
    if (!b.CompleteMove(m)) return false;
    return OwnerOf(m.piece) == side;
}
