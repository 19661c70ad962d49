// Set-up by handicap, played and edited moves, turning round, the piece box
// and handicap detection.
#include <gtest/gtest.h>

#include <cstring>

#include "record_test_util.h"

namespace {

using rt::Sfen;
using rt::Usi;

TEST(Banmen, EvenStartLayout) {
    Banmen b;
    EXPECT_EQ(b.side(), 0);
    EXPECT_EQ(b.code(), 0);
    EXPECT_EQ(ToSfen(b), "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1");
    // Borders, hands and box.
    for (int c = 0; c < 16; ++c) {
        EXPECT_EQ(b.board()[c], 0xff);
        EXPECT_EQ(b.board()[160 + c], 0xff);
    }
    for (int r = 1; r <= 9; ++r)
        for (int c : {0, 10, 14, 15}) EXPECT_EQ(b.board()[r * 16 + c], 0xff);
    for (int c : {11, 12, 13}) EXPECT_EQ(b.board()[9 * 16 + c], 0xff);
    for (int k = 1; k <= 8; ++k) {
        EXPECT_EQ(b.hand(0, k), 0);
        EXPECT_EQ(b.hand(1, k), 0);
        EXPECT_EQ(b.box(k), 0);
    }
    EXPECT_EQ(b, HirateBanmen());
}

TEST(Banmen, HandicapSetUpsAndDetection) {
    struct Case {
        int code;
        const char* sfen;
    };
    const Case cases[] = {
        {1, "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {256, "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {512, "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {513, "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {768, "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {771, "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {783, "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {831, "3gkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {1023, "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"},
        {1024, "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSG1GSNL b - 1"},
    };
    for (const Case& c : cases) {
        Banmen b;
        b.Init(c.code);
        EXPECT_EQ(ToSfen(b), c.sfen) << c.code;
        Banmen d = b;
        d.set_code(12345);
        EXPECT_EQ(d.DetectHandicap(), 1);
        EXPECT_EQ(d.code(), c.code);
    }
    Banmen r;
    r.Init(783);
    EXPECT_EQ(r.box(Hi), 1);
    EXPECT_EQ(r.box(Ka), 1);
    EXPECT_EQ(r.box(Ky), 2);
    EXPECT_EQ(r.box(Ke), 2);
    EXPECT_EQ(r.box(Gi), 0);
    Banmen t;
    t.Init(1024);
    EXPECT_EQ(t.box(Ou), 1);
    // One gote knight missing, or a pawn in the box: no named handicap.
    Banmen k;
    k.square(2, 1) = 0;
    EXPECT_EQ(k.DetectHandicap(), 1);
    EXPECT_EQ(k.code(), OtherPosition);
    Banmen p;
    p.square(5, 7) = 0;
    EXPECT_EQ(p.DetectHandicap(), 1);
    EXPECT_EQ(p.code(), OtherPosition);
    // Only the box counts: gote's 1a lance back, sente's missing is still 香落ち.
    Banmen l;
    l.square(1, 9) = 0;
    EXPECT_EQ(l.DetectHandicap(), 1);
    EXPECT_EQ(l.code(), 1);
}

// A handicap takes knights, silvers and golds two at a time: one more in
// the box than a handicap has (one where it has none, three where it has
// two) is an edited position.
TEST(Banmen, OneMoreMinorPieceInTheBoxIsNoHandicap) {
    const struct {
        int kind, file;  // sente's piece taken off rank 9
    } pieces[] = {{Ke, 8}, {Gi, 7}, {Ki, 6}};
    for (int handicap : {NimaiOchi, JumaiOchi}) {
        for (const auto& p : pieces) {
            Banmen b;
            b.Init(handicap);
            const int had = b.box(p.kind);
            ASSERT_EQ(b.square(p.file, 9), p.kind);
            b.square(p.file, 9) = 0;
            EXPECT_EQ(b.DetectHandicap(), 1);
            EXPECT_EQ(b.box(p.kind), had + 1);
            EXPECT_EQ(b.code(), OtherPosition) << handicap << " less the piece on " << p.file << "i";
            // Put back, the handicap is found again.
            b.square(p.file, 9) = static_cast<std::uint8_t>(p.kind);
            EXPECT_EQ(b.DetectHandicap(), 1);
            EXPECT_EQ(b.code(), handicap);
        }
    }
}

TEST(Banmen, PlayedMovesAndCaptures) {
    // A rook on 5h takes gote's horse.
    Banmen c = Sfen("4k4/9/9/9/4+b4/9/9/4R4/4K4 b - 1");
    KifuMove m = Usi(c, "5h5e");
    ASSERT_EQ(c.DoMove(m, 1), 1);
    EXPECT_EQ(c.hand(0, Ka), 1) << "a horse goes to the hand as a bishop";
    EXPECT_EQ(c.side(), 1);
    ASSERT_EQ(c.UndoMove(m), 1);
    EXPECT_EQ(c.hand(0, Ka), 0);
    EXPECT_EQ(c.square(5, 5), 0x1e);
    // Capturing a king adds nothing to a hand; taking it back restores it.
    Banmen k = Sfen("4k4/4R4/9/9/9/9/9/9/4K4 b - 1");
    m = Usi(k, "5b5a");
    ASSERT_EQ(k.DoMove(m, 1), 1);
    for (int kind = 1; kind <= 8; ++kind) EXPECT_EQ(k.hand(0, kind), 0);
    ASSERT_EQ(k.UndoMove(m), 1);
    EXPECT_EQ(k.square(5, 1), 0x18);
    EXPECT_EQ(k.side(), 0);
    // A gote move when sente is to move is refused, nothing changed.
    Banmen e;
    KifuMove g;
    g.Set(3, 3, 3, 4, 0x11, 0, 0, 0);
    Banmen before = e;
    EXPECT_EQ(e.DoMove(g, 1), 0);
    EXPECT_EQ(e, before);
    // The side to move becomes the opponent of the moved piece's owner.
    e.set_side(1);
    ASSERT_EQ(e.DoMove(g, 1), 1);
    EXPECT_EQ(e.side(), 0);
}

TEST(Banmen, StrictMoveMustAgreeWithTheBoard) {
    Banmen b;
    KifuMove m = Usi(b, "7g7f");
    m.piece = Ki;  // the square holds a pawn
    Banmen before = b;
    EXPECT_EQ(b.DoMove(m, 1), 0);
    EXPECT_EQ(b, before);
    // A drop of a kind not in hand never lowers a count below zero.
    KifuMove d;
    d.Set(11, Ki, 5, 5, Ki, 0, 0, 0);
    EXPECT_EQ(b.DoMove(d, 1), 0);
    EXPECT_EQ(b, before);
    // A drop whose hand row is not the dropped kind takes nothing.
    Banmen h = rt::Sfen("4k4/9/9/9/9/9/9/9/4K4 b P 1");
    const Banmen h0 = h;
    d.Set(11, Fu, 5, 5, Ki, 0, 0, 0);
    EXPECT_EQ(h.DoMove(d, 1), 0);
    EXPECT_EQ(h, h0);
}

TEST(Banmen, UndoRefusals) {
    Banmen b;
    KifuMove m = Usi(b, "7g7f");
    EXPECT_EQ(b.UndoMove(m), 0) << "the target does not hold the piece";
    ASSERT_EQ(b.DoMove(m, 1), 1);
    KifuMove bad = m;
    bad.type = NodeToryo;
    EXPECT_EQ(b.UndoMove(bad), 0);
    bad = m;
    bad.captured = 0x11;  // no pawn in sente's hand
    EXPECT_EQ(b.UndoMove(bad), 0);
    EXPECT_EQ(b.UndoMove(m), 1);
    EXPECT_EQ(b, HirateBanmen());
}

TEST(Banmen, BoardEditing) {
    // A box pawn onto gote's silver: the silver goes to the box.
    Banmen b = Sfen("4k4/9/9/9/4s4/9/9/9/4K4 b - 1");
    ASSERT_EQ(b.FillKomaBox(), 1);
    const int pawns = b.box(Fu), silvers = b.box(Gi);
    KifuMove m;
    m.Set(13, Fu, 5, 5, 0, 0, 0, 0);
    ASSERT_EQ(b.CompleteMove(m), 1);
    ASSERT_EQ(b.DoMove(m, 0), 1);
    EXPECT_EQ(b.square(5, 5), Fu);
    EXPECT_EQ(b.box(Fu), pawns - 1);
    EXPECT_EQ(b.box(Gi), silvers + 1);
    EXPECT_EQ(b.side(), 0);
    // A board piece onto another: they exchange.
    Banmen x = Sfen("4k4/9/9/9/4s4/9/9/4G4/4K4 b - 1");
    m.Set(5, 8, 5, 5, 0, 0, 0, 0);
    ASSERT_EQ(x.CompleteMove(m), 1);
    ASSERT_EQ(x.DoMove(m, 0), 1);
    EXPECT_EQ(x.square(5, 5), Ki);
    EXPECT_EQ(x.square(5, 8), 0x14);
    // A click with the promote flag cycles a pawn through four states.
    Banmen c = Sfen("4k4/9/9/9/4P4/9/9/9/4K4 b - 1");
    m.Set(5, 5, 5, 5, 0, 0, 1, 0);
    ASSERT_EQ(c.CompleteMove(m), 1);
    m.promote = 1;
    const int expected[4] = {9, 0x11, 0x19, 1};
    for (int e : expected) {
        ASSERT_EQ(c.DoMove(m, 0), 1);
        EXPECT_EQ(c.square(5, 5), e);
    }
    // A gold only changes colour; a king may not go to a hand.
    Banmen g = Sfen("4k4/9/9/9/4G4/9/9/9/4K4 b - 1");
    ASSERT_EQ(g.DoMove(m, 0), 1);
    EXPECT_EQ(g.square(5, 5), 0x15);
    KifuMove k;
    k.Set(5, 9, 11, 8, 8, 0, 0, 0);
    EXPECT_EQ(g.DoMove(k, 0), 0);
}

TEST(Banmen, SwapSidesAndHands) {
    Banmen b = Sfen("4k4/9/9/9/9/9/9/9/4K3R b 2Pb 1");
    b.SwapSides();
    EXPECT_EQ(ToSfen(b), "r3k4/9/9/9/9/9/9/9/4K4 b B2p 1");
    Banmen h = Sfen("4k4/9/9/9/9/9/9/9/4K3R b 2Pb 1");
    h.BoardToHand(1);
    EXPECT_EQ(ToSfen(h), "4k4/9/9/9/9/9/9/9/4K4 b 2Prb 1");
    EXPECT_EQ(h.hand(1, Hi), 1);
    EXPECT_EQ(h.hand(1, Ka), 1);
    EXPECT_EQ(h.square(5, 9), Ou);
    h.HandToHand(0);
    EXPECT_EQ(h.hand(0, Hi), 1);
    EXPECT_EQ(h.hand(0, Fu), 2);
    EXPECT_EQ(h.hand(1, Hi), 0);
}

TEST(Banmen, FillKomaBoxRefusesTooManyPieces) {
    Banmen b;
    b.hand(0, Fu) = 1;  // 19 pawns in play
    b.box(Fu) = 7;
    EXPECT_EQ(b.FillKomaBox(), 0);
    EXPECT_EQ(b.box(Fu), 7);
    EXPECT_EQ(b.DetectHandicap(), 0);
    EXPECT_FALSE(b.IsPlausible());
}

TEST(Banmen, ImageRoundTrip) {
    Banmen b;
    b.Init(771);
    unsigned char image[BanmenImageBytes];
    b.Get(image);
    EXPECT_EQ(image[0], 1);  // gote moves first
    EXPECT_EQ(image[4], 771 & 0xff);
    EXPECT_EQ(image[5], 771 >> 8);
    Banmen c;
    c.Set(image);
    EXPECT_EQ(c, b);
}

}  // namespace
