// The search's shared routines: value conventions, node depth, the list and
// sort routines, refutation codes, stored-move validity, the path repetition
// rule and the routines that value exchanges.
#include "engine/search/search_shared.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/search/search_hash.h"
#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;
using groundwork::Usi;

namespace {

std::vector<int> Values(const RootEntry* e) {
    std::vector<int> v;
    for (; e; e = e->next) v.push_back(e->value);
    return v;
}

std::vector<int> Ids(const RootEntry* e, const RootEntry* base) {
    std::vector<int> v;
    for (; e; e = e->next) v.push_back(int(e - base));
    return v;
}

// prev links mirror next links; the first has no prev.
bool LinksConsistent(const RootEntry* first) {
    const RootEntry* prev = nullptr;
    for (const RootEntry* e = first; e; e = e->next) {
        if (e->prev != prev) return false;
        prev = e;
    }
    return true;
}

}  // namespace

TEST(SearchRoutines, ValueConventions) {
    EXPECT_EQ(sgn(0), 1);
    EXPECT_EQ(sgn(1), -1);
    EXPECT_EQ(BestValue(0), 1000000);
    EXPECT_EQ(BestValue(1), -1000000);
    EXPECT_EQ(WorstValue(0), -1000000);
    EXPECT_EQ(WorstValue(1), 1000000);
    EXPECT_TRUE(IsBetterFor(0, 10, 5));
    EXPECT_TRUE(IsBetterFor(1, 5, 10));
    EXPECT_FALSE(IsBetterFor(1, 5, 5));
    EXPECT_EQ(NoValueMark, 9999999);
    EXPECT_EQ(FailLowMark, -9999999);
    EXPECT_EQ(DrawValueTable[3], -70);
    EXPECT_EQ(DrawValueTable[4], 0);
    EXPECT_EQ(FutilityMargin[2], 650);
    EXPECT_EQ(FutilityNear[1], 400);
    EXPECT_EQ(FutilityFar[0], 700);
    EXPECT_EQ(EscapeReturnMargin[1], 100);
    EXPECT_EQ(TempoBonus[2], 140);
}

TEST(SearchRoutines, NodeDepth) {
    IterationDepth = 5;
    struct Case {
        int adjust, extend, want;
    };
    const Case cases[] = {
        {2, 1, 7}, {1, 2, 7}, {-1, 1, 5}, {0, 0, 5}, {0, 2, 7}, {-2, 0, 3}, {3, 3, 8}, {1, 0, 6},
    };
    for (const Case& c : cases) EXPECT_EQ(NodeDepth(c.adjust, c.extend), c.want) << c.adjust << "," << c.extend;
}

TEST(SearchRoutines, MakeListsAndStableSorts) {
    Sashite moves[8] = {};
    LinkSashiteBuffer(moves, 8);
    RootEntry entries[8];
    RootEntry* first = MakeRootList(entries, moves, RootStageCode);
    ASSERT_EQ(first, &entries[0]);
    EXPECT_EQ(RootListLength(first), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(entries[i].move, &moves[i]);
        EXPECT_EQ(entries[i].stage, 5);
        EXPECT_EQ(entries[i].value, 0);
        EXPECT_EQ(entries[i].done, 0);
        EXPECT_EQ(entries[i].depth_adjust, 0);
    }
    EXPECT_TRUE(LinksConsistent(first));
    EXPECT_EQ(MakeRootList(entries, nullptr, 5), nullptr);
    EXPECT_EQ(MakeRootListFromArray(entries, moves, 0, 5), nullptr);

    const int values[8] = {3, 7, 3, -1, 7, 0, 3, -1};
    first = MakeRootListFromArray(entries, moves, 8, 9);
    for (int i = 0; i < 8; ++i) entries[i].value = values[i];
    first = SortRootListSente(first);
    EXPECT_EQ(Values(first), (std::vector<int>{7, 7, 3, 3, 3, 0, -1, -1}));
    EXPECT_EQ(Ids(first, entries), (std::vector<int>{1, 4, 0, 2, 6, 5, 3, 7}));
    EXPECT_TRUE(LinksConsistent(first));
    first = SortRootListGote(first);
    EXPECT_EQ(Values(first), (std::vector<int>{-1, -1, 0, 3, 3, 3, 7, 7}));
    // Equal values keep the order they had (the sente order above).
    EXPECT_EQ(Ids(first, entries), (std::vector<int>{3, 7, 5, 0, 2, 6, 1, 4}));
    EXPECT_TRUE(LinksConsistent(first));
    EXPECT_EQ(SortRootListSente(nullptr), nullptr);
}

TEST(SearchRoutines, UnlinkRemoveAndMoveToFront) {
    Sashite moves[5] = {};
    RootEntry entries[5];
    RootEntry* first = MakeRootListFromArray(entries, moves, 5, 5);
    entries[0].value = NoValueMark;
    entries[2].value = NoValueMark;
    entries[4].value = NoValueMark;
    first = RemoveValuedEntries(first);
    EXPECT_EQ(Ids(first, entries), (std::vector<int>{1, 3}));
    EXPECT_TRUE(LinksConsistent(first));
    first = UnlinkRootEntry(first, first);
    EXPECT_EQ(Ids(first, entries), (std::vector<int>{3}));
    first = UnlinkRootEntry(first, first);
    EXPECT_EQ(first, nullptr);

    first = MakeRootListFromArray(entries, moves, 5, 5);
    first = MoveEntryToFront(&entries[3], first);
    EXPECT_EQ(Ids(first, entries), (std::vector<int>{3, 0, 1, 2, 4}));
    EXPECT_TRUE(LinksConsistent(first));
    first = MoveEntryToFront(&entries[4], first);
    EXPECT_EQ(Ids(first, entries), (std::vector<int>{4, 3, 0, 1, 2}));
    first = MoveEntryToFront(first, first);
    EXPECT_EQ(Ids(first, entries), (std::vector<int>{4, 3, 0, 1, 2}));
    first = UnlinkRootEntry(&entries[1], first);
    EXPECT_EQ(Ids(first, entries), (std::vector<int>{4, 3, 0, 2}));
    EXPECT_TRUE(LinksConsistent(first));
    for (RootEntry* e = first; e; e = e->next) e->value = NoValueMark;
    EXPECT_EQ(RemoveValuedEntries(first), nullptr);
}

TEST(SearchRoutines, SnapshotKeepsTheLastCompletedValue) {
    Sashite moves[3] = {};
    RootEntry entries[3];
    RootEntry* first = MakeRootListFromArray(entries, moves, 3, 5);
    entries[0].value = 120;
    entries[1].value = 40;
    SaveRootSnapshot(first);
    EXPECT_EQ(RootSnapshotCount, 3);
    EXPECT_EQ(LastCompletedValue, 120);
    EXPECT_EQ(RootSnapshot[1].value, 40);
    EXPECT_EQ(RootSnapshot[1].move, &moves[1]);
    EXPECT_EQ(RootSnapshot[0].next, &RootSnapshot[1]);
    EXPECT_EQ(RootSnapshot[2].next, nullptr);
}

TEST(SearchRoutines, RefutationCodes) {
    Kyokumen k = FromSfen("startpos");
    const Sashite m = Usi(k, "7g7f");
    const int code = RefutationCode(m);
    EXPECT_EQ(code, ((7 * 10 + 7 + 128) << 8) + 7 * 10 + 6);
    EXPECT_NE(code & 0x8000, 0);
    int fx, fy, tx, ty;
    EXPECT_FALSE(DecodeRefutation(code, &fx, &fy, &tx, &ty));
    EXPECT_EQ(fx, 7);
    EXPECT_EQ(fy, 7);
    EXPECT_EQ(tx, 7);
    EXPECT_EQ(ty, 6);
    EXPECT_EQ(IsRefutationOf(code, m), 1);
    EXPECT_EQ(IsRefutationOf(code, Usi(k, "2g2f")), 0);
    EXPECT_EQ(RefutationCode(MakePassSashite(0)), 0xFFFF);
    EXPECT_TRUE(DecodeRefutation(0xFFFF, &fx, &fy, &tx, &ty));
    EXPECT_EQ(IsRefutationOf(0xFFFF, MakePassSashite(1)), 1);
    // The search hash's mate marker is not a refutation code (its bit 15 is
    // clear), and no refutation code reads as the marker.
    EXPECT_EQ(SearchHashMateMark & RefutationMark, 0);
    EXPECT_NE(RefutationCode(m), SearchHashMateMark);
    // Every board square pair round-trips.
    for (int a = 1; a <= 9; ++a)
        for (int b = 1; b <= 9; ++b) {
            Sashite s{};
            s.from_x = a;
            s.from_y = b;
            s.to_x = 10 - a;
            s.to_y = b;
            ASSERT_FALSE(DecodeRefutation(RefutationCode(s), &fx, &fy, &tx, &ty));
            ASSERT_EQ(fx * 1000 + fy * 100 + tx * 10 + ty, a * 1000 + b * 100 + (10 - a) * 10 + b);
        }
}

TEST(SearchRoutines, StoredMovesStayValidInTheirPositionOnly) {
    std::mt19937 rng(11);
    for (const std::string& sfen : groundwork::StartSfens()) {
        Kyokumen k = FromSfen(sfen);
        for (int i = 0; i < 40; ++i) {
            std::vector<Sashite> legal = groundwork::LegalMoves(&k);
            if (legal.empty()) break;
            for (const Sashite& m : legal) {
                Sashite u;
                UnpackSashite(k, PackSashite(m), &u);
                ASSERT_EQ(IsSashiteStillValid(k, u), 1) << SashiteToUsi(m) << " " << KyokumenToSfen(k);
            }
            DoSashite(&k, legal[rng() % legal.size()], 0);
        }
    }
    struct Case {
        const char* sfen;
        const char* usi;
        int want;
    };
    const Case cases[] = {
        {"4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*5e", 1},    {"4k4/9/9/9/9/9/4P4/9/4K4 b P 1", "P*5e", 0},  // two pawns
        {"4k4/9/9/9/9/9/4+P4/9/4K4 b P 1", "P*5e", 1},  // a promoted pawn does not count
        {"4k4/9/9/9/9/9/9/9/4K4 b P 1", "P*1a", 0},     // last rank
        {"4k4/9/9/9/9/9/9/9/4K4 b L 1", "L*1a", 0},    {"4k4/9/9/9/9/9/9/9/4K4 b L 1", "L*4b", 1},
        {"4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*5b", 0},    {"4k4/9/9/9/9/9/9/9/4K4 b N 1", "N*5c", 1},
        {"4k4/9/9/9/9/9/9/9/4K4 w n 1", "N*5h", 0},    {"4k4/9/9/9/9/9/9/9/4K4 w n 1", "N*5g", 1},
        {"4k4/9/9/9/9/9/9/9/4K4 w p 1", "P*1i", 0},    {"4k4/9/9/9/9/9/9/9/4K4 w p 1", "P*5h", 1},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        Sashite m{};
        ASSERT_TRUE(UsiToSashite(k, c.usi, &m)) << c.usi;
        EXPECT_EQ(IsSashiteStillValid(k, m), c.want) << c.sfen << " " << c.usi;
    }
    // A move of one position in another: wrong capture, missing piece, no
    // piece in hand, a blocked slider, an own piece on the destination.
    Kyokumen a = FromSfen("4k4/9/4p4/9/9/9/9/4R4/4K4 b G 1");
    const Sashite capture = Usi(a, "5h5c+");
    const Sashite drop = Usi(a, "G*1a");
    Kyokumen b = FromSfen("4k4/9/4s4/9/9/9/9/4R4/4K4 b - 1");
    EXPECT_EQ(IsSashiteStillValid(b, capture), 0);
    EXPECT_EQ(IsSashiteStillValid(b, drop), 0);
    Kyokumen c = FromSfen("4k4/9/4p4/9/4P4/9/9/4R4/4K4 b G 1");
    EXPECT_EQ(IsSashiteStillValid(c, capture), 0);
    Kyokumen d = FromSfen("4k4/9/4P4/9/9/9/9/4R4/4K4 b G 1");
    Sashite onto_own = capture;
    onto_own.his_koma = KomaFU | KomaSENTE;
    EXPECT_EQ(IsSashiteStillValid(d, onto_own), 0);
    Kyokumen e = FromSfen("4k4/9/9/9/9/9/9/4R4/4K4 b G 1");
    Sashite onto_king = Usi(e, "G*4a");
    EXPECT_EQ(IsSashiteStillValid(e, onto_king), 1);
    onto_king.to_x = 5;
    EXPECT_EQ(IsSashiteStillValid(e, onto_king), 0);  // occupied
    // Passes: only when the side to move is not in check (x-ray included).
    EXPECT_EQ(IsSashiteStillValid(FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1"), MakePassSashite(0)), 1);
    EXPECT_EQ(IsSashiteStillValid(FromSfen("4k4/9/9/9/4r4/9/9/9/4K4 b - 1"), MakePassSashite(0)), 0);
    // A move with squares off the board is never valid.
    Sashite off = capture;
    off.to_y = 12;
    EXPECT_EQ(IsSashiteStillValid(a, off), 0);
}

TEST(SearchRoutines, PathRepetitionRule) {
    // A repetition of the position r (pushed at ply 1, on the path or one
    // move away) by a move made at ply P, with passes and in_check marks on
    // the SearchLine entries between them.
    struct Case {
        const char* name;
        int flag;  // r on the path (1) or one move away (0)
        int ply;
        int gives_check, in_check;
        std::vector<int> passes, checks;  // plies of the marks
        PathRepetition want;
    };
    const Case cases[] = {
        {"distance 2 is no repetition", 1, 3, 0, 0, {}, {}, PathRepetitionNone},
        {"odd distance loses", 1, 4, 0, 0, {}, {}, PathRepetitionLost},
        {"odd distance loses one move away", 0, 4, 0, 0, {}, {}, PathRepetitionLost},
        {"even distance one move away goes on", 0, 5, 0, 0, {}, {}, PathRepetitionNone},
        {"even distance, no pass, no check: a draw", 1, 5, 0, 0, {}, {}, PathRepetitionDrawn},
        {"O passed inside the cycle", 1, 5, 0, 0, {2}, {}, PathRepetitionLost},
        {"S passed inside the cycle", 1, 5, 0, 0, {3}, {}, PathRepetitionWon},
        // m gives check and S checked at every move of the cycle (O in check
        // before its moves at plies 4, 6): perpetual check, lost.
        {"perpetual check by S", 1, 7, 1, 0, {}, {4, 6}, PathRepetitionLost},
        {"S checked at one move only", 1, 7, 1, 0, {}, {4}, PathRepetitionDrawn},
        // m gives no check, S is in check and O checked at every move (3, 5).
        {"perpetual check by O", 1, 7, 0, 1, {}, {3, 5}, PathRepetitionWon},
        {"O checked, S not in check now", 1, 7, 0, 0, {}, {3, 5}, PathRepetitionDrawn},
        {"O checked at one move only", 1, 7, 0, 1, {}, {5}, PathRepetitionDrawn},
    };
    for (const Case& c : cases) {
        for (int p = 0; p < SearchLineSize; ++p) SetSearchLine(p, groundwork::MoveRecord(5, 5, 5, 4, 0), 0, 0);
        for (int p : c.passes) SetSearchLine(p, MakePassSashite(p & 1), 0, 0);
        for (int p : c.checks) {
            const Sashite m = SearchLine[p];
            SetSearchLine(p, m, 1, 0);
        }
        const PathEntry r{0, 0, 1, c.flag, nullptr, nullptr};
        EXPECT_EQ(PathRepetitionOutcome(r, c.ply, c.gives_check, c.in_check), c.want) << c.name;
    }
}

TEST(SearchRoutines, SearchLineCopiesFieldsButNotLinks) {
    Kyokumen k = FromSfen("startpos");
    Sashite buf[SashiteBufferSize];
    int n = 0;
    Sashite* head = GenAllSashite(k, &n, buf);
    ASSERT_NE(head->next, nullptr);
    SetSearchLine(3, *head, 1, 1);
    EXPECT_TRUE(SameSashite(SearchLine[3], *head));
    EXPECT_EQ(SearchLine[3].my_number, head->my_number);
    EXPECT_EQ(SearchLine[3].next, nullptr);
    EXPECT_TRUE(SearchLineInCheckAt(3));
    EXPECT_EQ(SearchLine[3].offer, 1);
    SetSearchLine(3, *head, 0, 0);
    EXPECT_FALSE(SearchLineInCheckAt(3));
    EXPECT_EQ(SearchLine[3].offer, 0);
    SetSearchLine(SearchLineSize, *head, 0, 0);  // out of range: ignored
}

// ---------------------------------------------------------------------------
// The routines that value exchanges.

#include "engine/board/domove.h"
#include "engine/search/koukan.h"

namespace {

void NoLastMove() {
    Sashite none{};
    none.from_x = -1;
    none.to_x = -1;
    for (int p = 0; p < SearchLineSize; ++p) SetSearchLine(p, none, 0, 0);
    SearchLine[0].from_x = -1;
    SearchLine[0].to_x = -1;
}

}  // namespace

TEST(SearchExchangeRoutines, RootExchangeValuesAreTheMoversGain) {
    EvalStage = 0;
    // Sente's pawn and rook both attack gote's undefended silver on 5d; a
    // gold in hand; gote to move in the second position.
    Kyokumen k = FromSfen("4k4/9/9/4s4/4P4/9/9/4R4/4K4 b G 1");
    std::vector<Sashite> moves = {groundwork::Usi(k, "5e5d"), groundwork::Usi(k, "G*3c"), MakePassSashite(0)};
    Sashite rook_takes{};
    rook_takes.from_x = 5;
    rook_takes.from_y = 8;
    rook_takes.to_x = 5;
    rook_takes.to_y = 4;
    rook_takes.my_number = k.BanAt(5, 8);
    rook_takes.my_koma = KomaHISHA | KomaSENTE;
    rook_takes.his_number = k.BanAt(5, 4);
    rook_takes.his_koma = KomaGIN | KomaGOTE;
    moves.push_back(rook_takes);  // the rook's attack is an x-ray one (behind the pawn)
    LinkSashiteBuffer(moves.data(), int(moves.size()));
    RootEntry entries[8];
    RootEntry* first = MakeRootList(entries, moves.data(), RootStageCode);
    SetRootExchangeValues(k, first);
    const EffectEntry& e = k.KikiAt(5, 4);
    int rook_index = -1;
    for (int i = 0; i < e.total[0]; ++i)
        if (e.attackers[0][i] == rook_takes.my_number) rook_index = i;
    ASSERT_EQ(rook_index, 1);
    EXPECT_EQ(entries[0].value, CalcKoukanValue(k, 0, KomaGIN, 5, 4, 0, nullptr));
    EXPECT_GT(entries[0].value, 0);
    EXPECT_EQ(entries[1].value, CalcUchiValue(k, 0, KomaKIN, 3, 3));
    EXPECT_EQ(entries[2].value, 0);
    EXPECT_EQ(entries[3].value, CalcKoukanValue(k, 0, KomaGIN, 5, 4, 1, nullptr));
    // Sorted largest first for either side.
    first = SortRootListSente(first);
    EXPECT_EQ(first->move, &moves[0]);
}

TEST(SearchExchangeRoutines, BestCaptureEstimates) {
    EvalStage = 0;
    // No capture at all.
    Kyokumen none = FromSfen("4k4/9/9/9/9/9/9/9/4K4 b - 1");
    EXPECT_EQ(MaxCaptureGainBoard(none), -100000);
    // Only the king is attacked: kings are not counted.
    Kyokumen king = FromSfen("4k4/4R4/9/9/9/9/9/9/4K4 b - 1");
    EXPECT_EQ(MaxCaptureGainBoard(king), -100000);
    // A hanging silver and a defended pawn: the larger estimate.
    Kyokumen two = FromSfen("4k4/9/3p5/3P5/9/9/9/1s7/1G2K4 b - 1");
    const int silver = CalcKoukanValue(two, 0, KomaGIN, 8, 8, 0, nullptr);
    const int pawn = CalcKoukanValue(two, 0, KomaFU, 6, 3, 0, nullptr);
    EXPECT_EQ(MaxCaptureGainBoard(two), std::max(silver, pawn));

    // The estimate over the last recorded move's squares.
    InitChangedSquareLists();
    EXPECT_EQ(MaxCaptureGainPly(two), -10000);
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/2s6/9/1G2K4 w - 1");
    DoSashite(&k, groundwork::Usi(k, "7g8h"), 1);  // gote's silver walks into the gold
    int want = -10000;
    for (const ChangedSquare* r = ChangedSquareList.ply[ChangedSquarePly - 1].head; r; r = r->next) {
        const int code = k.CodeAt(r->x, r->y);
        if (code && IsKomaOf(code, 1) && k.KikiAt(r->x, r->y).direct[0] > 0)
            want = std::max(want, CalcKoukanValue(k, 0, KomaNoOwner(code), r->x, r->y, 0, nullptr));
    }
    ASSERT_GT(want, -10000);
    EXPECT_EQ(MaxCaptureGainPly(k), want);
    InitChangedSquareLists();
}

TEST(SearchExchangeRoutines, ExchangeOffers) {
    EvalStage = 0;
    NoLastMove();
    SearchPly = 1;
    struct Case {
        const char* name;
        const char* sfen;
        const char* usi;
        int want;
    };
    const Case cases[] = {
        // A gold onto a square gote's pawn attacks, from a quiet square.
        {"quiet gold", "4k4/9/9/4p4/9/3G5/9/9/4K4 b - 1", "6f5e", 1},
        // A pawn with no other defender of its square.
        {"lone pawn", "4k4/9/9/4p4/9/4P4/9/9/4K4 b - 1", "5f5e", 1},
        // A defended pawn; the rook behind the square looks on to the frame
        // outside sente's first three ranks, or into sente's own silver.
        {"defended pawn, rook to the side frame", "4k4/9/9/9/8r/3GP4/9/9/4K4 b - 1", "5f5e", 1},
        {"defended pawn, rook into an own piece", "4k4/9/9/9/2S5r/3GP4/9/9/4K4 b - 1", "5f5e", 0},
        // A pawn drop with gote's rook below: the line runs out at the frame
        // beyond rank 1.
        {"defended pawn drop, rook line to rank 0", "k8/9/9/9/9/5G3/8K/9/4r4 b P 1", "P*5e", 0},
        // A bishop's diagonal beyond the square ends on the frame of rank 10.
        {"defended pawn, bishop line", "b3k4/9/9/9/9/3GP4/9/9/4K4 b - 1", "5f5e", 1},
    };
    for (const Case& c : cases) {
        Kyokumen k = FromSfen(c.sfen);
        const Sashite m = groundwork::Usi(k, c.usi);
        ASSERT_GT(k.KikiAt(m.to_x, m.to_y).direct[1], 0) << c.name;
        EXPECT_EQ(IsExchangeOffer(k, m), c.want) << c.name;
    }

    // The opponent's last move went to this square: a recapture, not an
    // offer, unless that move was a pawn's.
    Kyokumen k = FromSfen("4k4/9/9/4s4/9/3G5/9/9/4K4 b - 1");
    const Sashite gold = groundwork::Usi(k, "6f5e");
    SetSearchLine(0, groundwork::MoveRecord(4, 4, 5, 5, KomaGIN | KomaGOTE), 0, 0);
    EXPECT_EQ(IsExchangeOffer(k, gold), 0);
    SetSearchLine(0, groundwork::MoveRecord(5, 4, 5, 5, KomaFU | KomaGOTE), 0, 0);
    EXPECT_EQ(IsExchangeOffer(k, gold), 1);
    NoLastMove();

    // A rook leaving 4f, which gote's pawn attacks: at ply 2 a quiet move
    // offers; a capture does not, gote winning more than 200 by taking the
    // rook where it stood, unless the rook had just arrived on 4f.
    Kyokumen r = FromSfen("4k4/9/9/5g3/5ps2/5R3/9/9/4K4 b - 1");
    SearchPly = 2;
    const Sashite quiet = groundwork::Usi(r, "4f3f");
    const Sashite takes = groundwork::Usi(r, "4f4e");
    ASSERT_GT(r.KikiAt(4, 6).direct[1], 0);
    ASSERT_GT(r.KikiAt(3, 6).direct[1], 0);
    ASSERT_GT(r.KikiAt(4, 5).direct[1], 0);
    ASSERT_GT(CalcKoukanValue(r, 1, KomaHISHA, 4, 6, 0, nullptr), 200);
    EXPECT_EQ(IsExchangeOffer(r, quiet), 1);
    EXPECT_EQ(IsExchangeOffer(r, takes), 0);
    SetSearchLine(0, groundwork::MoveRecord(4, 8, 4, 6, KomaHISHA | KomaSENTE), 0, 0);
    EXPECT_EQ(IsExchangeOffer(r, takes), 1);
    NoLastMove();
    SearchPly = 1;
}
