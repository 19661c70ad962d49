// refcheck: the referee of tools/match/match.py.  It keeps one game on the
// reference rules generator (tools/refshogi) and answers one line per
// command on standard input:
//
//   position startpos|[sfen] <sfen>-> "ok" | "error <reason>"
//   move <usi>                 -> "ok <csa> <check> <replies> <key>"
//                                 | "illegal <usi>"
//                                 csa: the move in CSA form (+7776FU);
//                                 check: 1 when the move gives check;
//                                 replies: the opponent's legal moves
//                                 (0: the mover has won); key: the new
//                                 position without its move number
//   declare                    -> "yes" | "no <reason>"  (the side to move
//                                 may declare the entering-king win by the
//                                 27-point rule: king in the enemy camp and
//                                 not in check, 10 other pieces there, 28
//                                 points for sente, 27 for gote)
//   sfen                       -> the position's SFEN
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/refshogi/refshogi.h"

namespace {

using refshogi::Position;

const char* const CsaNames[16] = {"",   "FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                  "OU", "TO", "NY", "NK", "NG", "",   "UM", "RY"};

std::string Csa(const Position& p, const refshogi::Move& m) {
    std::string s = p.side() == 0 ? "+" : "-";
    if (m.from < 0) {
        s += "00";
    } else {
        s += std::to_string(refshogi::FileOf(m.from)) + std::to_string(refshogi::RankOf(m.from));
    }
    s += std::to_string(refshogi::FileOf(m.to)) + std::to_string(refshogi::RankOf(m.to));
    s += CsaNames[m.piece + (m.promote ? refshogi::Promote : 0)];
    return s;
}

std::string Key(const Position& p) {
    const std::string sfen = p.Sfen();
    return sfen.substr(0, sfen.rfind(' '));
}

// The 27-point declaration of the side to move.
std::string Declare(const Position& p) {
    const int s = p.side();
    const int sign = s == 0 ? 1 : -1;
    auto in_camp = [s](int sq) {
        const int rank = refshogi::RankOf(sq);
        return s == 0 ? rank <= 3 : rank >= 7;
    };
    if (p.InCheck()) return "no in check";
    int king = -1, pieces = 0, points = 0;
    for (int sq = 0; sq < 81; ++sq) {
        const int v = p.at(sq) * sign;
        if (v <= 0) continue;
        if (v == refshogi::King) {
            king = sq;
            continue;
        }
        if (!in_camp(sq)) continue;
        ++pieces;
        const int base = v > refshogi::King ? v - refshogi::Promote : v;
        points += base == refshogi::Rook || base == refshogi::Bishop ? 5 : 1;
    }
    if (king < 0 || !in_camp(king)) return "no king outside the camp";
    for (int t = refshogi::Pawn; t <= refshogi::Rook; ++t)
        points += p.hand(s, t) * (t == refshogi::Rook || t == refshogi::Bishop ? 5 : 1);
    if (pieces < 10) return "no " + std::to_string(pieces) + " pieces in the camp";
    if (points < (s == 0 ? 28 : 27)) return "no " + std::to_string(points) + " points";
    return "yes";
}

}  // namespace

int main() {
    Position pos;
    std::string error;
    pos.SetSfen("startpos", &error);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream in(line);
        std::string command, rest;
        in >> command;
        std::getline(in, rest);
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        std::string out;
        if (command == "position") {
            Position p;
            if (rest.compare(0, 5, "sfen ") == 0) rest.erase(0, 5);
            out = p.SetSfen(rest, &error) ? (pos = p, "ok") : "error " + error;
        } else if (command == "move") {
            std::vector<refshogi::Move> legal;
            pos.LegalMoves(&legal);
            const refshogi::Move* found = nullptr;
            for (const refshogi::Move& m : legal)
                if (Position::Usi(m) == rest) found = &m;
            if (!found) {
                out = "illegal " + rest;
            } else {
                const std::string csa = Csa(pos, *found);
                pos.Make(*found);
                std::vector<refshogi::Move> replies;
                pos.LegalMoves(&replies);
                out = "ok " + csa + " " + (pos.InCheck() ? "1" : "0") + " " + std::to_string(replies.size()) + " " +
                      Key(pos);
            }
        } else if (command == "declare") {
            out = Declare(pos);
        } else if (command == "sfen") {
            out = pos.Sfen();
        } else {
            out = "error unknown command '" + command + "'";
        }
        std::printf("%s\n", out.c_str());
        std::fflush(stdout);
    }
    return 0;
}
