// The king-attack stage at depth 0: whole ordered lists on small positions,
// the thresholds by stage, the capacity, colour symmetry, and on random
// positions moves the position allows with records that match the board.
#include "engine/search/stage_yose.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/board/square_rules.h"
#include "engine/search/koukan.h"
#include "tests/search/search_groundwork_util.h"

namespace {

using groundwork::FromSfen;

class StageYoseTest : public groundwork::ExchangeStateTest {};

std::vector<std::string> YoseList(const Kyokumen& k, int stage, int depth = 0, const Sashite& last = Sashite{}) {
    EvalStage = stage;
    Sashite buf[YoseListCapacity];
    int n = -1;
    std::vector<std::string> out;
    for (const Sashite* m = GenYoseSashite(k, last, &n, depth, buf); m; m = m->next) out.push_back(SashiteToUsi(*m));
    EXPECT_EQ(int(out.size()), n);
    return out;
}

// The list without the quiet promotions of a bishop in the zone, whose
// square is the first of equal values in direction order.
std::vector<std::string> WithoutBishopTies(const Kyokumen& k, int stage) {
    EvalStage = stage;
    Sashite buf[YoseListCapacity];
    int n = 0;
    std::vector<std::string> out;
    for (const Sashite* m = GenYoseSashite(k, Sashite{}, &n, 0, buf); m; m = m->next) {
        const bool tie = m->from_x != 0 && KomaNoOwner(m->my_koma) == KomaKAKU && squares::InCamp(k.teban, m->from_y) &&
                         m->his_koma == KomaNASHI;
        if (!tie) out.push_back(SashiteToUsi(*m));
    }
    return out;
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

std::string Joined(const std::vector<std::string>& v) {
    std::string s;
    for (const std::string& m : v) s += (s.empty() ? "" : " ") + m;
    return s;
}

// A USI move text turned by 180 degrees.
std::string MirrorUsi(std::string m) {
    for (std::size_t i = 0; i + 1 < m.size(); ++i) {
        if (m[i] >= '1' && m[i] <= '9' && m[i + 1] >= 'a' && m[i + 1] <= 'i') {
            m[i] = char('1' + '9' - m[i]);
            m[i + 1] = char('a' + 'i' - m[i + 1]);
            ++i;
        }
    }
    return m;
}

struct YoseCase {
    const char* what;
    const char* sfen;
    int stage;
    const char* list;  // the whole list in order
    // The order follows piece slots and directions, which turning the board
    // does not keep; the turned twin gives the same moves, except where a
    // choice between equal values goes to the first direction.
    bool turned_same = true;
};

// Stage 0 values are KomaValueTable values with hands; in the later stages
// the tests' king-relative tables are empty, which shifts the values.
const YoseCase YoseCases[] = {
    {"rook captures the one piece between it and K", "4k4/9/9/9/4p4/9/9/4R4/8K b - 1", 0, "5h5e"},
    {"the same capture below the stage 2 margin is a line check", "4k4/9/9/9/4p4/9/9/4R4/8K b - 1", 2, "5h5e"},
    {"at stage 0 the capture is material, a second piece behind or not", "4k4/9/4s4/9/4p4/9/9/4R4/8K b - 1", 0, "5h5e"},
    {"two pieces between rook and K: no line check", "4k4/9/4s4/9/4p4/9/9/4R4/8K b - 1", 2, ""},
    {"pawn promotion losing 169 is below the margin", "4k4/9/4P4/9/9/9/9/9/8K b G 1", 0, "G*5b"},
    {"pawn promotion losing 91 is above it", "4k4/9/4P4/9/9/9/9/9/8K b G 1", 1, "5c5b+ G*5b"},
    {"promotion next to a gold, stage 0", "3gk4/9/2P6/9/9/9/9/9/K8 b - 1", 0, ""},
    {"promotion next to a gold, stage 1", "3gk4/9/2P6/9/9/9/9/9/K8 b - 1", 1, "7c7b+"},
    {"bishop in the zone; K in the corner puts a crossing off the board", "8k/9/B8/9/9/9/9/9/K8 b - 1", 0,
     "9c3i+ 9c6f+", false},
    {"rook drop without a second target", "8k/9/9/9/9/9/9/9/K8 b R 1", 0, ""},
    {"rook drops checking and hitting a bishop", "4k4/9/9/1b7/9/9/9/9/K8 b R 1", 0, "R*5d R*8a"},
    {"knight short of the zone", "4k4/9/9/9/9/9/2N6/9/K8 b - 1", 0, ""},
    {"lance on an open file promotes on the zone's first rank", "4k4/9/9/9/9/9/9/L8/K8 b - 1", 0, "9h9c+"},
    {"lance promotion below the stage 2 margin", "4k4/9/9/9/9/9/9/L8/K8 b - 1", 2, ""},
    {"rook promotes on an open file and checks along K's rank and file", "4k4/9/9/9/9/9/9/8R/K8 b - 1", 0,
     "1h1a+ 1h5h"},
    {"bishop promotes and checks from a crossing", "4k4/9/9/9/9/9/9/1B7/K8 b - 1", 0, "8h1a+ 8h3c+"},
};

TEST_F(StageYoseTest, WholeListsOnSmallPositions) {
    for (const YoseCase& c : YoseCases) {
        const Kyokumen k = FromSfen(c.sfen);
        EXPECT_EQ(Joined(YoseList(k, c.stage)), c.list) << c.what << ": " << c.sfen;
        // The colour-turned twin gives the same list, turned.
        const Kyokumen t = FromSfen(srtest::Mirror(k));
        std::vector<std::string> turned;
        for (const std::string& m : YoseList(t, c.stage)) turned.push_back(MirrorUsi(m));
        if (c.turned_same) {
            EXPECT_EQ(Joined(Sorted(turned)), Joined(Sorted(YoseList(k, c.stage)))) << c.what << " (turned)";
        }
    }
}

// Kings on the edge put a bishop's crossing squares off the board, on the
// frame or past it; nothing is read or written there.
TEST_F(StageYoseTest, CrossingsOffTheBoardGiveNothing) {
    const YoseCase cases[] = {
        {"crossing on file 11", "k8/9/9/9/B8/9/9/9/8K b - 1", 0, "9e5a+ 9e7c+"},
        {"crossing on file -1", "8k/9/9/9/8B/9/9/9/K8 b - 1", 0, "1e5a+ 1e3c+"},
        {"crossing on rank -2", "8k/9/B8/9/9/9/9/9/K8 b - 1", 0, "9c3i+ 9c6f+"},
        {"gote's bishop, a crossing on the frame, the other defended", "4K4/9/9/9/9/9/b8/9/8k w - 1", 0, "9g7i+"},
    };
    for (const YoseCase& c : cases)
        EXPECT_EQ(Joined(YoseList(FromSfen(c.sfen), c.stage)), c.list) << c.what << ": " << c.sfen;
}

// A positive depth: whether one move is in the list.
struct ListedCase {
    const char* what;
    const char* sfen;
    const char* drop;
    int depth;
    bool listed;
};

const ListedCase DropCases[] = {
    {"rook in the zone on a bishop and a loose gold (score 6), depth 1", "2g5k/9/5b3/9/9/9/9/9/K8 b R 1", "R*7c", 1,
     true},
    {"the same at depth 8", "2g5k/9/5b3/9/9/9/9/9/K8 b R 1", "R*7c", 8, true},
    {"rook in the zone on a bishop only (score 3), depth 5", "8k/9/4b4/9/9/9/9/9/K8 b R 1", "R*7c", 5, true},
    {"the same at depth 4: the square beside is empty", "8k/9/4b4/9/9/9/9/9/K8 b R 1", "R*7c", 4, false},
    {"depth 4 with the square beside occupied", "8k/9/1p2b4/9/9/9/9/9/K8 b R 1", "R*7c", 4, true},
    {"bishop outside the zone on a rook, depth 4", "8k/9/6r2/9/9/9/9/9/K8 b B 1", "B*5e", 4, true},
    {"the same where a gold wins the bishop", "8k/9/6r2/4g4/9/9/9/9/K8 b B 1", "B*5e", 4, false},
    {"gold in front of a tokin only, depth 4", "8k/9/9/4+p4/9/9/9/9/K8 b G 1", "G*5e", 4, false},
    {"gold in front of a tokin only, depth 5", "8k/9/9/4+p4/9/9/9/9/K8 b G 1", "G*5e", 5, true},
    {"pawn in front of a knight, depth 2", "8k/9/9/4n4/9/9/9/9/K8 b P 1", "P*5e", 2, true},
    {"pawn in front of a pawn, depth 2", "8k/9/9/4p4/9/9/9/9/K8 b P 1", "P*5e", 2, false},
    {"pawn in front of a pawn, depth 3", "8k/9/9/4p4/9/9/9/9/K8 b P 1", "P*5e", 3, true},
    {"pawn on a square the opponent attacks, depth 1", "8k/9/9/4n4/9/9/9/9/K8 b P 1", "P*5g", 1, false},
};

void ExpectListed(const ListedCase& c) {
    for (int turned = 0; turned < 2; ++turned) {
        Kyokumen k = FromSfen(c.sfen);
        if (turned) k = FromSfen(srtest::Mirror(k));
        const std::string move = turned ? MirrorUsi(c.drop) : c.drop;
        const std::vector<std::string> list = YoseList(k, 0, c.depth);
        const bool listed = std::find(list.begin(), list.end(), move) != list.end();
        EXPECT_EQ(listed, c.listed) << c.what << (turned ? " (turned)" : "") << ": " << Joined(list);
    }
}

const ListedCase BoardMoveCases[] = {
    {"pawn to sente's rank 6 with a lance behind, depth 5", "8k/9/9/9/9/9/4P4/4L4/K8 b - 1", "5g5f", 5, false},
    {"pawn to sente's rank 6 with a lance behind, depth 6", "8k/9/9/9/9/9/4P4/4L4/K8 b - 1", "5g5f", 6, true},
    {"pawn to sente's rank 6 alone, depth 8", "8k/9/9/9/9/9/4P4/9/K8 b - 1", "5g5f", 8, false},
    {"pawn to rank 4, depth 1", "8k/9/9/9/4P4/9/9/9/K8 b - 1", "5e5d", 1, false},
    {"pawn to rank 4, depth 2", "8k/9/9/9/4P4/9/9/9/K8 b - 1", "5e5d", 2, true},
    {"king next to an opponent piece on a free square", "8k/9/9/9/9/9/6p2/9/4K4 b - 1", "5i4h", 1, true},
    {"king onto a square the opponent attacks", "8k/9/9/9/9/9/6p2/9/4K4 b - 1", "5i3h", 1, false},
    {"knight to rank 3 promoting", "8k/9/9/9/4N4/9/9/9/K8 b - 1", "5e4c+", 1, true},
    {"knight to rank 3 not promoting", "8k/9/9/9/4N4/9/9/9/K8 b - 1", "5e4c", 1, true},
    {"knight to rank 2 promoting", "8k/9/9/4N4/9/9/9/9/K8 b - 1", "5d4b+", 1, true},
    {"knight to rank 2 not promoting", "8k/9/9/4N4/9/9/9/9/K8 b - 1", "5d4b", 1, false},
    {"quiet rook move on one loose gold, depth 2", "8k/9/9/9/4g4/9/9/R8/8K b - 1", "9h9e", 2, false},
    {"quiet rook move on one loose gold, depth 4", "8k/9/9/9/4g4/9/9/R8/8K b - 1", "9h9e", 4, true},
    {"bishop move with the opponent's rook on a new diagonal, depth 1", "8k/9/9/9/r8/9/9/9/B7K b - 1", "9i7g", 1, true},
    {"the same at depth 6", "8k/9/9/9/r8/9/9/9/B7K b - 1", "9i7g", 6, true},
    {"the bishop's other square next to it, depth 1", "8k/9/9/9/r8/9/9/9/B7K b - 1", "9i8h", 1, false},
};

TEST_F(StageYoseTest, BoardMovesAtPositiveDepth) {
    for (const ListedCase& c : BoardMoveCases) ExpectListed(c);
}

TEST_F(StageYoseTest, DropsAtPositiveDepth) {
    for (const ListedCase& c : DropCases) ExpectListed(c);
}

TEST_F(StageYoseTest, LanceCaptureRefusedAfterALanceMoveOnItsFileDuringAnExchange) {
    // Gote's lance went 5a-5b; sente's lance on 5i may take the pawn on 5e
    // unless an exchange is in progress.
    const Kyokumen k = FromSfen("3k5/4l4/4n4/9/4p4/9/9/9/K3L4 b - 1");
    const Sashite last = groundwork::MoveRecord(5, 1, 5, 2, KomaKYOU | KomaGOTE);
    EXPECT_EQ(Joined(YoseList(k, 0, 0, last)), "5i5e");
    groundwork::SetTargets({{5, 5}, {5, 6}, {5, 7}, {5, 8}});
    ExchangeKey = ExchangeKeyAnswer(5, 1, 5, 3);
    EXPECT_EQ(Joined(YoseList(k, 0, 0, last)), "");
    // A lance move ending on the capture square does not refuse it.
    EXPECT_EQ(Joined(YoseList(k, 0, 0, groundwork::MoveRecord(5, 1, 5, 5, KomaKYOU | KomaGOTE))), "5i5e");
}

TEST_F(StageYoseTest, StopsAtItsCapacityWithTheListsFirstMoves) {
    const Kyokumen k = FromSfen("4k4/9/4P4/9/9/9/9/9/8K b G 1");
    EvalStage = 1;
    for (int capacity = 0; capacity <= 2; ++capacity) {
        Sashite buf[3] = {};
        buf[capacity].to_x = 77;  // a guard record just past the capacity
        int n = -1;
        const Sashite* head = GenYoseSashite(k, Sashite{}, &n, 0, buf, capacity);
        EXPECT_EQ(n, capacity);
        EXPECT_EQ(head == nullptr, capacity == 0);
        EXPECT_EQ(buf[capacity].to_x, 77);
        if (capacity >= 1) {
            EXPECT_EQ(SashiteToUsi(buf[0]), "5c5b+");
        }
        if (capacity == 2) {
            EXPECT_EQ(SashiteToUsi(buf[1]), "G*5b");
        }
    }
}

// Whether a promoted piece stands on the board.  Attacker lists order the
// pieces of one slot group by slot number, which turning the board changes,
// so exchange values (and the list) can differ from the turned twin's when a
// promoted and an unpromoted piece of one group attack the same square.
bool HasPromotedPiece(const Kyokumen& k) {
    for (int i = 0; i < KomaCount; ++i)
        if (squares::OnBoard(k.koma[i].x, k.koma[i].y) && IsKomaPromoted(k.koma[i].code)) return true;
    return false;
}

TEST_F(StageYoseTest, PositiveDepthStopsAtItsCapacityWithTheListsFirstMoves) {
    const Kyokumen k = FromSfen("4k4/9/4p4/9/9/9/9/9/4K4 b RBGSNLPrb3g3s3n3l16p 1");
    EvalStage = 0;
    Sashite full[YoseListCapacity];
    int n_full = 0;
    GenYoseSashite(k, Sashite{}, &n_full, 8, full);
    ASSERT_GT(n_full, 8);
    for (int capacity : {1, 8, n_full - 1}) {
        std::vector<Sashite> buf(capacity + 1);
        buf[capacity].to_x = 77;  // a guard record just past the capacity
        int n = -1;
        GenYoseSashite(k, Sashite{}, &n, 8, buf.data(), capacity);
        EXPECT_EQ(n, capacity);
        EXPECT_EQ(buf[capacity].to_x, 77);
        for (int i = 0; i < n; ++i) EXPECT_TRUE(SameSashite(buf[i], full[i])) << i;
    }
}

// On random positions: every move is one the position allows, with records
// that match the board, and the turned position gives the turned list.
TEST_F(StageYoseTest, RandomPositionsGiveMovesThePositionAllowsAndTurnedLists) {
    std::mt19937 rng(12);
    int seen = 0, turned_checks = 0;
    for (int game = 0; game < groundwork::PlayoutCount; ++game) {
        const std::string& start = groundwork::StartSfens()[game % groundwork::StartSfens().size()];
        Kyokumen k = FromSfen(start);
        for (int ply = 0; ply < groundwork::PlayoutLength; ++ply) {
            std::vector<Sashite> legal = groundwork::LegalMoves(&k);
            if (legal.empty()) break;
            if (ply % 4 == 0) {
                std::multiset<std::string> allowed;
                static Sashite all[SashiteBufferSize];
                int na = 0;
                GenAllSashite(k, &na, all);
                for (int i = 0; i < na; ++i) allowed.insert(SashiteToUsi(all[i]));
                const Kyokumen t = FromSfen(srtest::Mirror(k));
                for (int stage = 0; stage < 3; ++stage) {
                    const Kyokumen before = k;
                    EvalStage = stage;
                    Sashite buf[YoseListCapacity];
                    int n = 0;
                    std::vector<std::string> got, turned;
                    for (const Sashite* m = GenYoseSashite(k, Sashite{}, &n, 0, buf); m; m = m->next) {
                        got.push_back(SashiteToUsi(*m));
                        Sashite expect{};
                        ASSERT_TRUE(UsiToSashite(k, got.back().c_str(), &expect)) << got.back();
                        EXPECT_TRUE(SameSashite(*m, expect)) << got.back();
                        EXPECT_EQ(m->my_number, expect.my_number) << got.back();
                        EXPECT_EQ(m->his_number, expect.his_number) << got.back();
                        EXPECT_EQ(m->flags, 0);
                        // No self-check test: a king may step onto a defended square.
                        const bool king_move = KomaKind(m->my_koma) == KomaOU && CheckSashite(k, *m) == 0;
                        EXPECT_TRUE(allowed.count(got.back()) || king_move) << KyokumenToSfen(k) << ": " << got.back();
                        ++seen;
                    }
                    for (int depth = 1; depth <= 8; ++depth)
                        for (const Sashite* m = GenYoseSashite(k, Sashite{}, &n, depth, buf); m; m = m->next) {
                            const std::string usi = SashiteToUsi(*m);
                            EXPECT_TRUE(allowed.count(usi)) << KyokumenToSfen(k) << " depth " << depth << ": " << usi;
                            const EffectEntry& e = k.KikiAt(m->to_x, m->to_y);
                            if (depth == 1 && m->from_x == 0) {
                                EXPECT_FALSE(e.total[k.teban] == 0 && e.total[k.teban ^ 1] > 0) << usi;
                            }
                        }
                    EXPECT_EQ(KyokumenDifference(before, k), "");
                    if (HasPromotedPiece(k)) continue;
                    ++turned_checks;
                    for (const std::string& m : WithoutBishopTies(t, stage)) turned.push_back(MirrorUsi(m));
                    EXPECT_EQ(Joined(Sorted(turned)), Joined(Sorted(WithoutBishopTies(k, stage))))
                        << KyokumenToSfen(k) << " stage " << stage;
                }
            }
            const Sashite m = groundwork::RandomMovePreferringChecks(k, legal, &rng);
            DoSashite(&k, m, 0);
        }
    }
    EXPECT_GT(seen, 0);
    EXPECT_GT(turned_checks, 0);
}

}  // namespace
