/*
 * Turns USI position words into a checked game, and that game into the engine's think request.
 * ParseUsiPosition plays each move on a reference position and an engine position side by side,
 * building everything in a local game that replaces the caller's at the end. BuildUsiThinkRequest
 * then reads that game's current board and moves, while the functions at the end translate the
 * engine's packed replies back into USI text.
 */
#include "tools/srtool/usi_game.h"

#include <cstdlib>

#include "engine/board/board.h"
#include "engine/board/sfen.h"
#include "tools/refshogi/refshogi.h"
#include "tools/srtool/usi_line.h"

bool ParseUsiPosition(const std::vector<std::string>& words, UsiGame* game, std::string* error) {
    if (words.empty()) {
        *error = "position needs 'startpos' or 'sfen'";
        return false;
    }
    size_t next = 0;
    std::string sfen;
    if (words[0] == "startpos") {
        sfen = "startpos";
        next = 1;
    } else if (words[0] == "sfen") {
        if (words.size() < 4) {
            *error = "sfen needs a board, a side and hands";
            return false;
        }
        // The move number is optional: four fields, or three before "moves"
        // or the end.
        const size_t fields = words.size() >= 5 && words[4] != "moves" ? 4 : 3;
        // Joins the fields with single spaces again, since the SFEN reader takes one string.
        for (size_t i = 1; i <= fields; ++i) sfen += (i > 1 ? " " : "") + words[i];
        next = 1 + fields;
    } else {
        *error = "position needs 'startpos' or 'sfen', not '" + words[0] + "'";
        return false;
    }
    if (next < words.size() && words[next] != "moves") {
        *error = "'moves' or the end of the command expected, not '" + words[next] + "'";
        return false;
    }
    UsiGame g;
    if (!KyokumenFromSfen(sfen.c_str(), &g.start, error)) return false;
    if (sfen != "startpos") {
        const std::string& number = words[next - 1];
        char* end = nullptr;
        const long n = std::strtol(number.c_str(), &end, 10);
        // next - 1 is 4 just when a fourth field was read, so words[4] is the move number; with
        // three fields, words[next - 1] is the hands and the number falls back to 1. Text such as
        // "12x", or a number outside 1 to 100000, also gives 1.
        g.start_move_number = next - 1 == 4 && *end == 0 && n >= 1 && n <= 100000 ? static_cast<int>(n) : 1;
    }
    refshogi::Position ref;
    if (!ref.SetSfen(KyokumenToSfen(g.start), error)) return false;
    g.now = g.start;
    // Starts after the word "moves". Without that word next equals words.size(), so the loop does
    // not run.
    for (size_t i = next + 1; i < words.size(); ++i) {
        const std::string& usi = words[i];
        Sashite s{};
        if (!PlayCheckedUsiMove(&ref, &g.now, usi, &s)) {
            *error = "move " + std::to_string(i - next) + " '" + usi + "' is not legal";
            return false;
        }
        // The moves are stored as separate copies in a vector, so they carry no list links.
        s.prev = s.next = nullptr;
        g.moves.push_back(s);
        g.usi_moves.push_back(usi);
    }
    *game = std::move(g);
    return true;
}

int UsiPreviousSenkei(const UsiGame& game, int ply, const std::string& move, int senkei) {
    const int n = static_cast<int>(game.usi_moves.size());
    // With n moves played, n - 1 is the opponent's latest and n - 2 the computer's own: after 6
    // moves, ply must be 4. Comparing the text as well rejects a game that went another way at the
    // same length.
    return n >= 2 && ply == n - 2 && game.usi_moves[n - 2] == move ? senkei : 0;
}

int UsiMoveCount(const UsiGame& game) { return game.start_move_number + static_cast<int>(game.moves.size()); }

void BuildUsiThinkRequest(const UsiGame& game, const UsiClock& clock, int level, int senkei, bool think_ahead,
                          std::vector<GuiMove>* history, EngineRequest* r) {
    *r = EngineRequest{};
    history->clear();
    // The test decrements i before the body uses it, so the unsigned index runs from the last move
    // to 0 and an empty game adds nothing.
    for (size_t i = game.moves.size(); i-- > 0;) history->push_back(SashiteToGuiMove(game.moves[i]));
    history->push_back(GuiMove{});  // valid 0 ends the list
    SetEngineRequestPosition(r, game.now);
    r->mochi = clock.mochi;
    r->byou = clock.byou;
    r->periods = clock.periods;
    r->tesuu = UsiMoveCount(game);
    r->level = level;
    r->senkei = senkei;
    r->yosoku = think_ahead ? 1 : 0;
    r->kifu_count = static_cast<int>(game.moves.size());
    // Taken after the last push_back, because a growing vector may move its buffer.
    r->kifu = history->data();
}

namespace {

const char HandLetters[] = " PLNSGBR";  // by GuiKoma kind 1..7

std::string UsiMove(int from_x, int from_y, int to_x, int to_y, bool promote) {
    if (to_x < 1 || to_x > 9 || to_y < 1 || to_y > 9) return "";
    std::string text;
    // A from_x of 11 or more marks a drop, and from_y is then the piece kind: 11, 1 to 5, 5 gives
    // "P*5e". A board move 7, 7 to 7, 6 gives "7g7f".
    if (from_x >= 11) {
        if (from_y < 1 || from_y > 7) return "";
        text = std::string(1, HandLetters[from_y]) + "*";
    } else {
        if (from_x < 1 || from_x > 9 || from_y < 1 || from_y > 9) return "";
        text = std::string(1, static_cast<char>('0' + from_x)) + static_cast<char>('a' + from_y - 1);
    }
    text += std::string(1, static_cast<char>('0' + to_x)) + static_cast<char>('a' + to_y - 1);
    if (promote && from_x < 11) text += "+";
    return text;
}

}  // namespace

std::string UsiFromReply(const std::uint8_t* reply) {
    return UsiMove(reply[0], reply[1], reply[2], reply[3], reply[6] != 0);
}

std::string UsiFromYosoku(int yosoku) {
    if (yosoku == 0) return "";
    // Four bits each for from_x, from_y, to_x and to_y, lowest first, then the promotion bit:
    // 0x6777 unpacks to 7, 7, 7, 6, which is "7g7f".
    return UsiMove(yosoku & 0xf, (yosoku >> 4) & 0xf, (yosoku >> 8) & 0xf, (yosoku >> 12) & 0xf, (yosoku >> 16) & 1);
}
