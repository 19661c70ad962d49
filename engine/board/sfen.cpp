// SFEN positions and USI move texts.
#include "engine/board/sfen.h"

#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

#include "engine/board/kyokumen.h"
#include "engine/board/oute.h"

namespace {

const char StartSfen[] = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";
// Indexed by piece kind, so 'N' at index 5 is kind 5; the blank fills index 0, which means no
// piece.
const char KindLetters[] = " RBGSNLPK";
// The largest count a hand may give for one kind (all 18 pawns).
constexpr int SfenHandCountMax = 18;

int KindOfLetter(char c) {
    const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The search starts past the blank, so a space is no piece. strchr also matches the
    // terminating zero, which is why u itself is tested.
    const char* p = std::strchr(KindLetters + 1, u);
    return (p && u) ? static_cast<int>(p - KindLetters) : 0;
}

// Returns false so that a caller can report and leave in one statement; a null error pointer drops
// the text.
bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

}  // namespace

// Works in three stages: the text is parsed into the local arrays placed and hand, those are
// checked against piece counts and placement rules, and only then is k filled. A syntax or rule
// error therefore leaves k untouched, whereas the final check test runs on a k that has already
// been overwritten.
bool KyokumenFromSfen(const char* sfen, Kyokumen* k, std::string* error, SfenOpponentInCheck opponent_in_check) {
    if (!sfen) return Fail(error, "no position given");
    std::string text(sfen);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    text = text.substr(start);
    // The short name is expanded first, so the start position goes through the same parser and
    // checks as other input.
    if (text == "startpos") text = StartSfen;
    if (text.rfind("sfen ", 0) == 0) text = text.substr(5);
    std::istringstream in(text);
    std::string board, side, hands, number, extra;
    in >> board >> side >> hands;
    if (board.empty() || side.empty() || hands.empty())
        return Fail(error, "position needs board, side to move and hands: \"" + std::string(sfen) + "\"");
    // The move number is optional. It must be all digits and be the last field, but its value is
    // not stored in k.
    if (in >> number) {
        for (char c : number)
            if (!std::isdigit(static_cast<unsigned char>(c))) return Fail(error, "bad move number \"" + number + "\"");
        if (in >> extra) return Fail(error, "unexpected text after the move number: \"" + extra + "\"");
    }

    // Board: placed[x][y] = code.
    int placed[10][10] = {};
    {
        // x is the file the next piece goes to, running from 9 down to 1, and 0 means the rank is
        // full. In "1r5b1" the rook lands on file 8 and the bishop on file 2.
        int y = 1, x = 9;
        bool promoted = false;
        for (size_t i = 0; i < board.size(); ++i) {
            const char c = board[i];
            if (c == '/') {
                // A pending '+' may not carry over into the next rank.
                if (x != 0 || promoted) return Fail(error, "rank " + std::to_string(y) + " does not have 9 squares");
                ++y;
                x = 9;
                if (y > 9) return Fail(error, "more than 9 ranks");
            } else if (c >= '1' && c <= '9') {
                if (promoted) return Fail(error, "'+' must be followed by a piece");
                x -= c - '0';
                // Reaching exactly 0 is a full rank; "55" would give 9 - 5 - 5 = -1 and is
                // refused.
                if (x < 0) return Fail(error, "rank " + std::to_string(y) + " has more than 9 squares");
            } else if (c == '+') {
                if (promoted) return Fail(error, "'++' in the board");
                promoted = true;
            } else {
                const int kind = KindOfLetter(c);
                if (kind == 0) return Fail(error, std::string("unknown piece letter '") + c + "'");
                // Keeps a tenth piece from being written to file 0.
                if (x < 1) return Fail(error, "rank " + std::to_string(y) + " has more than 9 squares");
                if (promoted && (kind == KomaKIN || kind == KomaOU))
                    return Fail(error, std::string("piece '") + c + "' cannot be promoted");
                const int owner = std::isupper(static_cast<unsigned char>(c)) ? KomaSENTE : KomaGOTE;
                placed[x][y] = kind | owner | (promoted ? KomaNARI : 0);
                promoted = false;
                --x;
            }
        }
        // The last rank has no '/' after it, so its width and a dangling '+' are tested here.
        if (y != 9 || x != 0 || promoted) return Fail(error, "board must have 9 ranks of 9 squares");
    }
    int teban;
    if (side == "b")
        teban = 0;
    else if (side == "w")
        teban = 1;
    else
        return Fail(error, "side to move must be 'b' or 'w', not \"" + side + "\"");

    int hand[2][8] = {};
    if (hands != "-") {
        int count = 0;
        bool have_count = false;
        for (char c : hands) {
            if (std::isdigit(static_cast<unsigned char>(c))) {
                count = count * 10 + (c - '0');
                have_count = true;
                // Tested after every digit, so count stays below 190 and a long run of digits
                // cannot overflow it.
                if (count > SfenHandCountMax) return Fail(error, "hand count too large in \"" + hands + "\"");
                continue;
            }
            const int kind = KindOfLetter(c);
            if (kind == 0 || kind == KomaOU) return Fail(error, std::string("bad piece in hand '") + c + "'");
            // have_count tells a written 0, which is an error, from a missing count, which means
            // one piece.
            if (have_count && count == 0) return Fail(error, "hand count 0 in \"" + hands + "\"");
            const int s = std::isupper(static_cast<unsigned char>(c)) ? 0 : 1;
            // Adds rather than assigns, so a repeated letter accumulates: "2PP" gives three pawns.
            hand[s][kind] += have_count ? count : 1;
            count = 0;
            have_count = false;
        }
        if (have_count) return Fail(error, "hand ends with a count: \"" + hands + "\"");
    }

    // Check the pieces against the slots and the rules that the board record relies on.
    int total[9] = {};
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y)
            if (placed[x][y]) ++total[KomaKind(placed[x][y])];
    for (int s = 0; s < 2; ++s)
        for (int kind = 1; kind <= 7; ++kind) total[kind] += hand[s][kind];
    static const char* const KindNames[9] = {"",        "rooks",  "bishops", "golds", "silvers",
                                             "knights", "lances", "pawns",   "kings"};
    // Board and hand together may not exceed the slots of a kind; the slot numbering further down
    // relies on this to stay inside each kind's range. Kings are limited per side instead.
    for (int kind = 1; kind <= 7; ++kind)
        if (total[kind] > KomaSlotTable.count[kind])
            return Fail(error, std::string("too many ") + KindNames[kind] + " (" + std::to_string(total[kind]) +
                                   ", at most " + std::to_string(KomaSlotTable.count[kind]) + ")");
    int kings[2] = {};
    for (int x = 1; x <= 9; ++x) {
        int pawns[2] = {};
        for (int y = 1; y <= 9; ++y) {
            const int c = placed[x][y];
            if (!c) continue;
            const int s = (c & KomaGOTE) ? 1 : 0;
            // Rank as seen by the piece's owner, with 1 the farthest. A gote pawn on y = 9 has far
            // = 10 - 9 = 1 and is refused.
            const int far = s == 0 ? y : 10 - y;
            const int nc = KomaNoOwner(c);
            if (KomaKind(c) == KomaOU) ++kings[s];
            if ((nc == KomaFU || nc == KomaKYOU) && far == 1)
                return Fail(error, "a pawn or lance on its last rank can never move");
            if (nc == KomaKEI && far <= 2) return Fail(error, "a knight on its last two ranks can never move");
            // pawns starts again at zero for each file, and promoted pawns do not count.
            if (nc == KomaFU && ++pawns[s] > 1) return Fail(error, "two unpromoted pawns of one side on a file");
        }
    }
    if (kings[0] > 1 || kings[1] > 1) return Fail(error, "more than one king of a side");

    // From here on k is written. Squares and slots are emptied first, so a slot that receives no
    // piece below stays KomaNotInPlay.
    InitKyokumen(k);
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) k->ban[BanCell(x, y)] = NumberNASHI;
    for (int i = 0; i < KomaCount; ++i) k->koma[i] = KomaEntry{KomaNotInPlay, 0, 0};
    std::memset(k->mochigoma, 0, sizeof k->mochigoma);
    int next[9];
    // next holds the first unused slot of each kind and moves on as board pieces are placed.
    for (int kind = 0; kind < 9; ++kind) next[kind] = KomaSlotTable.first[kind];
    for (int y = 1; y <= 9; ++y)
        for (int x = 9; x >= 1; --x) {
            const int c = placed[x][y];
            if (!c) continue;
            const int kind = KomaKind(c);
            // Kings have fixed slots, 0 for sente and 1 for gote, whatever order they appear in;
            // MakePassSashite uses the same numbering.
            const int n = kind == KomaOU ? ((c & KomaGOTE) ? 1 : 0) : next[kind]++;
            k->koma[n] =
                KomaEntry{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), static_cast<KomaCode>(c)};
            k->ban[BanCell(x, y)] = n;
        }
    for (int s = 0; s < 2; ++s)
        for (int kind = 1; kind <= 7; ++kind) k->mochigoma[s][kind] = static_cast<std::uint8_t>(hand[s][kind]);
    // Must follow the board slots and hand counts and precede the loop below, which reads
    // mochi_list to learn which slots the hand pieces take.
    InitMochiList(k);
    for (int kind = 1; kind <= 7; ++kind) {
        const int first = KomaSlotTable.first[kind];
        for (int i = 0; i < hand[0][kind] + hand[1][kind]; ++i) {
            // Sente's pieces come first in each kind's part of the list, then gote's. With two
            // sente pawns and one gote pawn, i = 0 and 1 go to sente and i = 2 to gote.
            const int owner = i < hand[0][kind] ? KomaSENTE : KomaGOTE;
            k->koma[k->mochi_list[first + i]] = KomaEntry{KomaInHand, 0, static_cast<KomaCode>(kind | owner)};
        }
    }
    k->teban = static_cast<std::uint8_t>(teban);
    InitFuFiles(k);
    InitEffects(k);
    // teban ^ 1 is the side that is not to move. The test comes last because it needs the finished
    // board.
    if (opponent_in_check == SfenOpponentInCheck::Refuse && IsOute(*k, teban ^ 1))
        return Fail(error, std::string(teban ? "sente" : "gote") + "'s king is in check with " +
                               (teban ? "gote" : "sente") + " to move");
    return true;
}

// Writes ranks from y = 1 and files from 9 down, the order KyokumenFromSfen reads. The move number
// is a constant 1, as the parser does not keep one.
std::string KyokumenToSfen(const Kyokumen& k) {
    std::string out;
    for (int y = 1; y <= 9; ++y) {
        int empty = 0;
        for (int x = 9; x >= 1; --x) {
            const int c = k.CodeAt(x, y);
            if (!c) {
                ++empty;
                continue;
            }
            // A run of empty squares is written when a piece ends it, and once more after the loop
            // for a run reaching file 1. An empty rank becomes "9".
            if (empty) out += static_cast<char>('0' + empty);
            empty = 0;
            if (c & KomaNARI) out += '+';
            char letter = KindLetters[KomaKind(c)];
            if (c & KomaGOTE) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            out += letter;
        }
        if (empty) out += static_cast<char>('0' + empty);
        if (y < 9) out += '/';
    }
    out += k.teban ? " w " : " b ";
    std::string hands;
    for (int s = 0; s < 2; ++s)
        for (int kind = 1; kind <= 7; ++kind) {
            const int n = k.mochigoma[s][kind];
            if (!n) continue;
            // A single piece is written without a count, so two pawns and a rook give "R2P".
            if (n > 1) hands += std::to_string(n);
            char letter = KindLetters[kind];
            if (s) letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
            hands += letter;
        }
    out += hands.empty() ? "-" : hands;
    out += " 1";
    return out;
}

std::string SashiteToUsi(const Sashite& s) {
    if (s.from_x == SashitePassX) return "pass";
    std::string out;
    if (s.from_x == 0) {
        out += KindLetters[KomaKind(s.my_koma) & 7];
        out += '*';
    } else {
        out += static_cast<char>('0' + s.from_x);
        // Rank 1 is 'a', so a move from (7,7) to (7,6) reads "7g7f".
        out += static_cast<char>('a' + s.from_y - 1);
    }
    out += static_cast<char>('0' + s.to_x);
    out += static_cast<char>('a' + s.to_y - 1);
    if (s.promote) out += '+';
    return out;
}

// Builds the record from the text and the current board, filling in the piece codes and slot
// numbers the text does not carry. It checks ownership, hand contents and promotion, but not
// whether the piece can reach the square or whether the king is left in check. *s is written only
// on success.
bool UsiToSashite(const Kyokumen& k, const char* usi, Sashite* s) {
    if (!usi) return false;
    const size_t len = std::strlen(usi);
    const int side = k.teban;
    Sashite m{};
    m.his_number = NumberNASHI;
    if (std::strcmp(usi, "pass") == 0) {
        *s = MakePassSashite(side);
        return true;
    }
    auto square = [](const char* p, int* x, int* y) {
        if (p[0] < '1' || p[0] > '9' || p[1] < 'a' || p[1] > 'i') return false;
        *x = p[0] - '0';
        *y = p[1] - 'a' + 1;
        return true;
    };
    if (len == 4 && usi[1] == '*') {
        const int kind = KindOfLetter(usi[0]);
        // Drop letters must be upper case for both sides; the owner comes from the side to move.
        if (kind < 1 || kind > 7 || !std::isupper(static_cast<unsigned char>(usi[0]))) return false;
        if (!square(usi + 2, &m.to_x, &m.to_y)) return false;
        if (k.mochigoma[side][kind] == 0) return false;
        if (k.CodeAt(m.to_x, m.to_y) != 0) return false;
        m.from_x = 0;
        m.from_y = 0;
        m.my_koma = static_cast<KomaCode>(kind | KomaOwnerBit(side));
        m.my_number = MochiTop(k, kind);
        if (m.my_number < 0) return false;
    } else if (len == 4 || (len == 5 && usi[4] == '+')) {
        if (!square(usi, &m.from_x, &m.from_y) || !square(usi + 2, &m.to_x, &m.to_y)) return false;
        if (m.from_x == m.to_x && m.from_y == m.to_y) return false;
        const int code = k.CodeAt(m.from_x, m.from_y);
        if (!code || !IsKomaOf(code, side)) return false;
        const int target = k.CodeAt(m.to_x, m.to_y);
        // An empty target passes, and the captured fields below are then filled from the empty
        // square.
        if (IsKomaOf(target, side)) return false;
        m.promote = len == 5;
        if (m.promote && ((code & KomaNARI) || KomaKind(code) == KomaKIN || KomaKind(code) == KomaOU)) return false;
        auto far = [side](int y) { return side == 0 ? y : 10 - y; };
        // Starting or ending in the last three ranks is enough. For gote, moving from y = 6 to y =
        // 7 gives far values 4 and 3, so promotion is allowed.
        if (m.promote && far(m.from_y) > 3 && far(m.to_y) > 3) return false;  // outside the camp
        const int plain = KomaNoOwner(code);
        // Here the promotion is compulsory, so the text without '+' is refused: a gote knight
        // reaching y = 8 has far = 2.
        if (!m.promote &&
            (((plain == KomaFU || plain == KomaKYOU) && far(m.to_y) <= 1) || (plain == KomaKEI && far(m.to_y) <= 2)))
            return false;  // could never move again
        m.my_koma = static_cast<KomaCode>(code);
        m.my_number = k.BanAt(m.from_x, m.from_y);
        m.his_koma = static_cast<KomaCode>(target);
        m.his_number = k.BanAt(m.to_x, m.to_y);
    } else {
        return false;
    }
    *s = m;
    return true;
}
