// The short-mate solver's list helpers: the marks a refuted check leaves,
// the removal of same-square drops, the sorts, the refutation codes, the
// frontier's pruning of checks and the distance pruning of drops.
#include <set>

#include "engine/board/oute.h"
#include "tests/tsume/ttsume_test_util.h"

namespace {

Sashite Drop(int kind, int x, int y) {
    Sashite s{};
    s.from_x = 0;
    s.to_x = x;
    s.to_y = y;
    s.my_koma = static_cast<KomaCode>(kind | KomaSENTE);
    return s;
}

Sashite Board(int fx, int fy, int tx, int ty, int code, int promote = 0, int captured = 0) {
    Sashite s{};
    s.from_x = fx;
    s.from_y = fy;
    s.to_x = tx;
    s.to_y = ty;
    s.my_koma = static_cast<KomaCode>(code);
    s.his_koma = static_cast<KomaCode>(captured);
    s.promote = static_cast<std::uint8_t>(promote);
    return s;
}

std::vector<int> Flags(Sashite* head) {
    std::vector<int> out;
    for (Sashite* m = head; m; m = m->next) out.push_back(m->flags);
    return out;
}

TEST(TTsumeOrder, RefutedCheckMarksWhatItMakesPointless) {
    Sashite list[] = {Drop(KomaFU, 5, 3),  Drop(KomaKAKU, 5, 3),  Drop(KomaKEI, 5, 3),
                      Drop(KomaKIN, 5, 3), Drop(KomaHISHA, 5, 3), Drop(KomaKIN, 4, 3)};
    Sashite* head = LinkSashiteBuffer(list, 6);
    // A taken pawn drop: the later drops there are pointless, but a bishop
    // or a knight there still may work.
    TTsumeFlagDropsPawn(head);
    EXPECT_EQ(Flags(head), (std::vector<int>{0, 0, 0, TTsumeUndecided, TTsumeUndecided, 0}));
    Sashite lance[] = {Drop(KomaKYOU, 5, 3), Drop(KomaHISHA, 5, 3), Drop(KomaKIN, 5, 3), Drop(KomaHISHA, 5, 4)};
    head = LinkSashiteBuffer(lance, 4);
    TTsumeFlagDropsLance(head);
    EXPECT_EQ(Flags(head), (std::vector<int>{0, TTsumeUndecided, 0, 0}));
    Sashite twins[] = {Board(2, 4, 2, 2, KomaFU | KomaSENTE, 1), Board(3, 3, 2, 2, KomaGIN | KomaSENTE),
                       Board(2, 4, 2, 2, KomaFU | KomaSENTE, 0)};
    head = LinkSashiteBuffer(twins, 3);
    TTsumeFlagTwin(head);
    EXPECT_EQ(Flags(head), (std::vector<int>{0, 0, TTsumeUndecided}));
}

TEST(TTsumeOrder, RemoveSameSquareDropsKeepsTheRest) {
    Sashite list[] = {Drop(KomaFU, 5, 3), Drop(KomaKIN, 5, 3), Board(5, 1, 5, 3, KomaKIN | KomaGOTE),
                      Drop(KomaGIN, 4, 3), Drop(KomaHISHA, 5, 3)};
    Sashite* head = LinkSashiteBuffer(list, 5);
    int count = 5;
    head = TTsumeRemoveSameSquareDrops(head, head, &count);
    EXPECT_EQ(count, 3);
    std::vector<const Sashite*> left;
    for (Sashite* m = head; m; m = m->next) left.push_back(m);
    EXPECT_EQ(left, (std::vector<const Sashite*>{&list[0], &list[2], &list[3]}));
}

TEST(TTsumeOrder, SortByResultIsStable) {
    Sashite list[6];
    const int results[6] = {300, 9, 30000, 9, 3, 300};
    for (int i = 0; i < 6; ++i) {
        list[i] = Drop(KomaFU, i + 1, 5);
        list[i].flags = static_cast<std::uint16_t>(results[i]);
    }
    Sashite* head = TTsumeSortByResult(LinkSashiteBuffer(list, 6));
    std::vector<int> files;
    const Sashite* prev = nullptr;
    for (Sashite* m = head; m; m = m->next) {
        EXPECT_EQ(m->prev, prev);
        prev = m;
        files.push_back(m->to_x);
    }
    EXPECT_EQ(files, (std::vector<int>{5, 2, 4, 1, 6, 3}));
}

TEST(TTsumeOrder, SortCapturesFirstLastFoundFirst) {
    Sashite list[] = {Board(5, 1, 5, 2, KomaOU | KomaGOTE),
                      Board(6, 1, 5, 2, KomaKIN | KomaGOTE, 0, KomaKIN | KomaSENTE), Drop(KomaFU, 5, 3),
                      Board(4, 1, 4, 2, KomaGIN | KomaGOTE, 0, KomaFU | KomaSENTE)};
    Sashite* head = TTsumeSortCapturesFirst(LinkSashiteBuffer(list, 4));
    std::vector<const Sashite*> order;
    for (Sashite* m = head; m; m = m->next) order.push_back(m);
    EXPECT_EQ(order, (std::vector<const Sashite*>{&list[3], &list[1], &list[0], &list[2]}));
}

TEST(TTsumeOrder, RefutationCodesTellEveryMoveApart) {
    std::set<int> codes;
    int moves = 0;
    for (int tx = 1; tx <= 9; ++tx)
        for (int ty = 1; ty <= 9; ++ty) {
            for (int kind = KomaHISHA; kind <= KomaFU; ++kind) {
                const Sashite d = Drop(kind, tx, ty);
                codes.insert(TTsumeRefutationCode(&d));
                ++moves;
            }
            for (int fx = 1; fx <= 9; ++fx)
                for (int fy = 1; fy <= 9; ++fy)
                    for (int promote = 0; promote <= 1; ++promote) {
                        const Sashite b = Board(fx, fy, tx, ty, KomaKIN, promote);
                        const int code = TTsumeRefutationCode(&b);
                        ASSERT_LT(code, 65536);
                        codes.insert(code);
                        ++moves;
                    }
        }
    EXPECT_EQ(static_cast<int>(codes.size()), moves);
}

TEST(TTsumeOrder, FrontierKeepsOnlyChecksThatMayMateAtOnce) {
    ttsumetest::FreshSolver();
    // Gote's king on 5a with free flights 4a, 6a, 4b and 6b; the pawn on 5c
    // covers 5b.
    Kyokumen k = tsumetest::Position("4k4/9/4P4/9/9/9/9/9/4K4 b RBGNrb3g4s3n4l17p 1");
    TsumeSides.attacker = 0;
    TsumeSides.defender = 1;
    int n = 0;
    Sashite* checks = GenOuteSashite(k, &n, TTsumeData.root_moves);
    checks = TTsumePruneFrontierChecks(k, checks, &n);
    std::set<std::string> kept;
    int listed = 0;
    for (Sashite* m = checks; m; m = m->next, ++listed) kept.insert(SashiteToUsi(*m));
    EXPECT_EQ(listed, n);
    // The gold on 5b is supported by the pawn: it stays.  A knight drop with
    // flights, a bishop or a distant rook drop are cut; a rook next to the
    // king stays, unsupported or not.
    EXPECT_TRUE(kept.count("G*5b"));
    EXPECT_TRUE(kept.count("R*5b"));
    EXPECT_FALSE(kept.count("N*4c"));
    EXPECT_FALSE(kept.count("N*6c"));
    EXPECT_FALSE(kept.count("B*3c"));
    EXPECT_FALSE(kept.count("R*1a"));
    // A drop next to the king on a square the attacker does not cover.
    EXPECT_FALSE(kept.count("G*4b"));
    TTsumeResetAll();
}

TEST(TTsumeOrder, DistantLanceDropWaitsForTheRepeatedDepth) {
    // Gote's king on 1a, walled in by its lance and pawn, without a piece in
    // hand: a lance dropped on 1e, four ranks away, mates.  At the first
    // depth it is skipped and the node reports 29999; after a 29999 it is
    // tried.
    Kyokumen k = tsumetest::Position("7lk/7p1/9/9/9/9/9/9/4K4 b L 1");
    Sashite* checks = ttsumetest::RootChecks(&k);
    int t = 0, m = 0;
    Sashite* far = nullptr;
    for (Sashite* c = checks; c; c = c->next)
        if (SashiteToUsi(*c) == "L*1e") far = c;
    ASSERT_NE(far, nullptr);
    far->prev = far->next = nullptr;
    TTsumeData.max_depth = 0;
    TTsumeData.previous_result = TTsumeUndecided;
    EXPECT_EQ(TTsumeOrNode(0, far, &t, &m), TTsumeDistancePruned);
    TTsumeData.previous_result = TTsumeDistancePruned;
    EXPECT_EQ(TTsumeOrNode(0, far, &t, &m), TTsumeMate);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(SashiteToUsi(TTsumeData.line[0]), "L*1e");
    TTsumeResetAll();
}

}  // namespace
