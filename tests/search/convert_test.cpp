// Request conversion: piece codes, packed moves, board images, history moves
// and the reply encodings.
#include "engine/search/convert.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/search/search_groundwork_util.h"

using groundwork::FromSfen;

namespace {

// Board image of an SFEN position built cell by cell, independently of
// SetGuiFromKyokumen, from the reference generator's board.
void ImageFromReference(const std::string& sfen, std::uint8_t* ban) {
    refshogi::Position p;
    std::string error;
    // An ASSERT in a void helper returns from the helper alone. On a malformed SFEN the caller
    // runs on with ban untouched, since the image is cleared only after the parse succeeds.
    ASSERT_TRUE(p.SetSfen(sfen, &error)) << error;
    std::memset(ban, 0, GuiBanSize);
    for (int f = 1; f <= 9; ++f)
        for (int r = 1; r <= 9; ++r) {
            // The reference board signs its pieces, negative for gote. The start position's rook
            // on 8-2 is -7 and becomes 7 + 0x10 = 0x17 in cell 2 * 16 + 8 = 40.
            const int v = p.at(refshogi::Square(f, r));
            if (v == 0) continue;
            // refshogi types equal GuiKoma kinds (1 pawn .. 8 king, +8 promoted).
            ban[r * 16 + f] = std::uint8_t((v > 0 ? v : -v) + (v < 0 ? 0x10 : 0));
        }
    // Hand counts share the board's rows: the row is the piece kind and the column is 11 for
    // sente, 12 for gote. Sente's rooks are thus counted in cell 7 * 16 + 11 = 123.
    for (int side = 0; side < 2; ++side)
        for (int t = 1; t <= 7; ++t) ban[t * 16 + 11 + side] = std::uint8_t(p.hand(side, t));
}

// Compares what two positions must share even when their pieces are numbered differently: codes,
// attacker counts, hands and side to move. Piece indexes are left out because a converted board
// numbers its pieces by scan order, while a played position carries the numbers it started with.
// Stops at the first difference; *why is written only when the result is false.
bool SameCodesHandsCounts(const Kyokumen& a, const Kyokumen& b, std::string* why) {
    for (int x = 1; x <= 9; ++x)
        for (int y = 1; y <= 9; ++y) {
            if (a.CodeAt(x, y) != b.CodeAt(x, y)) {
                *why = "code at " + std::to_string(x) + std::to_string(y);
                return false;
            }
            const EffectEntry& ea = a.KikiAt(x, y);
            const EffectEntry& eb = b.KikiAt(x, y);
            for (int s = 0; s < 2; ++s)
                if (ea.direct[s] != eb.direct[s] || ea.total[s] != eb.total[s]) {
                    *why = "attackers at " + std::to_string(x) + std::to_string(y);
                    return false;
                }
        }
    if (std::memcmp(a.mochigoma, b.mochigoma, sizeof a.mochigoma) != 0) {
        *why = "hands";
        return false;
    }
    if (a.teban != b.teban) {
        *why = "side";
        return false;
    }
    return true;
}

}  // namespace

// For kinds 1 to 7 the engine's low digit runs the other way, 8 minus the kind. 0x19, gote's
// promoted pawn, is 0x40 for the side, 0x10 for the promotion and 8 - 1 = 7, giving 0x57. A king
// keeps its 8.
TEST(Convert, PieceCodeTablesBothWays) {
    struct Case {
        int gui;
        int engine;
    };
    const Case cases[] = {
        {0, 0},       {1, 0x27},    {2, 0x26},    {3, 0x25},    {4, 0x24},    {5, 0x23},    {6, 0x22},  {7, 0x21},
        {8, 0x28},    {9, 0x37},    {10, 0x36},   {11, 0x35},   {12, 0x34},   {13, 0},      {14, 0x32}, {15, 0x31},
        {0x11, 0x47}, {0x17, 0x41}, {0x18, 0x48}, {0x19, 0x57}, {0x1e, 0x52}, {0x1f, 0x51}, {0x1d, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GuiToEngineKoma(c.gui), c.engine) << c.gui;
        // Zero has no way back: the empty square and both promoted golds (13 and 0x1d) map to it,
        // so the reverse lookup is checked for real pieces only.
        if (c.engine != 0) {
            EXPECT_EQ(EngineToGuiKoma(c.engine), c.gui) << c.engine;
        }
    }
    // Codes without a GuiKoma.
    for (int c : {0, 0x69, 0x30, 0x38, 0x40, 0x33}) EXPECT_EQ(EngineToGuiKoma(c), 0) << c;
}

TEST(Convert, SpecifiedPackedValues) {
    Sashite gold_drop{};
    gold_drop.from_x = 0;
    gold_drop.from_y = 7;  // whatever the buffer held: not packed
    gold_drop.to_x = 5;
    gold_drop.to_y = 5;
    gold_drop.my_koma = KomaKIN | KomaSENTE;
    gold_drop.his_number = NumberNASHI;
    // Destination 5,5 fills bits 8 to 15 and the gold's 0x23 starts at bit 16. The low byte stays
    // 0 for a drop; packing the stale from_y of 7 would give 0x235570, and equal drops would then
    // compare as different.
    EXPECT_EQ(PackSashite(gold_drop), 0x235500u);
    EXPECT_EQ(PackSashite(MakePassSashite(0)), 0xFFFFFFFEu);
    EXPECT_EQ(PackSashite(MakePassSashite(1)), PackedMovePass);

    // 8h2b+ capturing gote's bishop: every field in its bits.
    Kyokumen k = FromSfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
    const Sashite m = groundwork::Usi(k, "8h2b+");
    const PackedMove p = PackSashite(m);
    // From and to take four nibbles, the moved piece's code seven bits from 16, the captured
    // piece's seven bits from 23, and promotion bit 30. The moved code is the unpromoted 0x22
    // although the bishop promotes.
    EXPECT_EQ(p, 0x8u | 8u << 4 | 2u << 8 | 2u << 12 | 0x22u << 16 | 0x42u << 23 | 1u << 30);

    Sashite u;
    UnpackSashite(k, PackedMovePass, &u);
    EXPECT_EQ(u.from_x, SashitePassX);
    // Fields that name no square of the board give no piece numbers.
    UnpackSashite(k, 0xF | 0xF << 4 | 0xF << 8 | 0xF << 12 | 0x21 << 16, &u);
    // A nibble can hold 15, outside the board's 1 to 9, so the squares have to be range-checked
    // before a piece number is looked up from them.
    EXPECT_EQ(u.my_number, NumberNASHI);
    EXPECT_EQ(u.his_number, NumberNASHI);
}

TEST(Convert, EveryGeneratedMovePacksAndUnpacksToItself) {
    std::mt19937 rng(1234);
    int checked = 0;
    for (const std::string& sfen : groundwork::StartSfens()) {
        // The + 1 keeps at least one playout per start position when PlayoutCount is below 4.
        for (int run = 0; run < groundwork::PlayoutCount / 4 + 1; ++run) {
            Kyokumen k = FromSfen(sfen);
            for (int ply = 0; ply < groundwork::PlayoutLength; ++ply) {
                static Sashite buf[SashiteBufferSize];
                int n = 0;
                GenAllSashite(k, &n, buf);
                for (int i = 0; i < n; ++i) {
                    Sashite u;
                    // A packed move carries no piece numbers, so unpacking reads them from the
                    // position. It has to be given k as it stood when the move was generated,
                    // before DoSashite below changes it.
                    UnpackSashite(k, PackSashite(buf[i]), &u);
                    ASSERT_TRUE(SameSashite(u, buf[i])) << SashiteToUsi(buf[i]) << " in " << KyokumenToSfen(k);
                    ASSERT_EQ(u.my_number, buf[i].my_number) << SashiteToUsi(buf[i]);
                    ASSERT_EQ(u.his_number, buf[i].his_number) << SashiteToUsi(buf[i]);
                    ++checked;
                }
                std::vector<Sashite> legal = groundwork::LegalMoves(&k);
                if (legal.empty()) break;
                DoSashite(&k, legal[rng() % legal.size()], 0);
            }
        }
    }
    // Guards against an empty pass: had the playouts ended at once, the assertions in the loop
    // would hardly have run.
    EXPECT_GT(checked, 10000);
}

TEST(Convert, StartImageGivesTheStartPositionUpToPieceIndexes) {
    Kyokumen start;
    InitKyokumen(&start);
    std::uint8_t ban[GuiBanSize];
    ImageFromReference("startpos", ban);
    Kyokumen k;
    ASSERT_EQ(SetKyokumenFromGui(&k, ban, 0), 0);
    std::string why;
    EXPECT_TRUE(SameCodesHandsCounts(k, start, &why)) << why;
    EXPECT_EQ(KyokumenToSfen(k), KyokumenToSfen(start));
    // Piece indexes follow the scan, rank by rank: gote's lance on 1-1 is the
    // first lance, sente's lance on 9-9 the last one.
    EXPECT_EQ(k.BanAt(1, 1), KomaSlotTable.first[KomaKYOU]);
    // The four lances are met in the order 1-1, 9-1, 1-9, 9-9 and so get offsets 0 to 3.
    EXPECT_EQ(k.BanAt(9, 9), KomaSlotTable.first[KomaKYOU] + 3);
    // Kings are exempt from the scan order. Gote's king on 5-1 is met first, yet index 0 stays
    // sente's and index 1 gote's.
    EXPECT_EQ(k.BanAt(5, 9), 0);
    EXPECT_EQ(k.BanAt(5, 1), 1);
}

TEST(Convert, RandomPositionsThroughTheImageEqualThePlayedPositions) {
    std::mt19937 rng(99);
    int positions = 0;
    for (const std::string& sfen : groundwork::StartSfens()) {
        for (int run = 0; run < groundwork::PlayoutCount / 4 + 1; ++run) {
            Kyokumen k = FromSfen(sfen);
            std::vector<Sashite> moves;
            const int length = 1 + int(rng() % groundwork::PlayoutLength);
            groundwork::Playout(&k, &rng, length, &moves);
            // Two images: ours, and one made from the reference generator's board.
            std::uint8_t ours[GuiBanSize], ref[GuiBanSize];
            SetGuiFromKyokumen(k, ours);
            ImageFromReference(KyokumenToSfen(k), ref);
            for (int y = 1; y <= 9; ++y)
                for (int c = 1; c <= 12; ++c)
                    if (c <= 9 || (c >= 11 && y <= 7)) {
                        // Only board cells and hand counts are compared. The reference image
                        // leaves border and piece box at zero, where SetGuiFromKyokumen writes
                        // 0xff and the unused pieces.
                        ASSERT_EQ(ours[y * 16 + c], ref[y * 16 + c]) << y << "," << c;
                    }
            Kyokumen g;
            ASSERT_EQ(SetKyokumenFromGui(&g, ours, k.teban), 0) << KyokumenToSfen(k);
            std::string why;
            ASSERT_TRUE(SameCodesHandsCounts(g, k, &why)) << why << " " << KyokumenToSfen(k);
            ASSERT_EQ(KyokumenToSfen(g), KyokumenToSfen(k));
            // The converted position is consistent: it equals its own rebuild,
            // and the same moves are legal in it.
            Kyokumen r = g;
            // The three Init calls recompute the derived tables of the copy from its pieces, so a
            // table the conversion filled wrongly shows up as a difference between g and r.
            InitFuFiles(&r);
            InitMochiList(&r);
            InitEffects(&r);
            ASSERT_EQ(KyokumenDifference(g, r), "");
            EXPECT_EQ(groundwork::LegalMoves(&g).size(), groundwork::LegalMoves(&k).size());
            ++positions;
        }
    }
    EXPECT_GE(positions, 10);
}

TEST(Convert, ImageBorderAndPieceBox) {
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/9 b 2P 1");  // no sente king, 2 pawns in hand
    std::uint8_t ban[GuiBanSize];
    SetGuiFromKyokumen(k, ban);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(ban[c], 0xff) << c;
    for (int c = 0; c < 16; ++c) EXPECT_EQ(ban[160 + c], 0xff) << c;
    for (int r = 1; r <= 9; ++r)
        for (int c : {0, 10, 14, 15}) EXPECT_EQ(ban[r * 16 + c], 0xff) << r << "," << c;
    // The hand columns are used for kinds 1 to 7 only, so on rank 9 column 11 belongs to the
    // border.
    EXPECT_EQ(ban[9 * 16 + 11], 0xff);
    EXPECT_EQ(ban[GuiHandCell(0, 1)], 2);
    EXPECT_EQ(ban[GuiBoxCell(1)], 16);  // 18 pawns, 2 in hand
    EXPECT_EQ(ban[GuiBoxCell(7)], 2);   // both rooks
    EXPECT_EQ(ban[GuiBoxCell(8)], 1);   // sente's king
    EXPECT_EQ(ban[GuiBanCell(5, 1)], 0x18);
}

TEST(Convert, BoardWithoutSenteKing) {
    std::uint8_t ban[GuiBanSize];
    ImageFromReference("4k4/9/9/9/9/9/9/9/9 b R 1", ban);
    Kyokumen k;
    ASSERT_EQ(SetKyokumenFromGui(&k, ban, 0), 0);
    // An absent king keeps its reserved slot and its code. Only x tells that it is not on the
    // board, so code reading slot 0 must look at x first.
    EXPECT_EQ(k.koma[0].x, KomaNotInPlay);
    EXPECT_EQ(k.koma[0].code, 0x28);
    EXPECT_EQ(k.koma[1].x, 5);
    EXPECT_EQ(k.koma[1].code, 0x48);
    EXPECT_EQ(k.mochigoma[0][KomaHISHA], 1);
    // With no rook on the board, the one in hand takes the first rook slot.
    EXPECT_EQ(KomaSlotTable.first[KomaHISHA], MochiTop(k, KomaHISHA));
}

TEST(Convert, BoardsThatDoNotFitAreRefusedAndLeaveThePositionAlone) {
    struct Case {
        const char* name;
        const char* sfen;
        int extra_cell;  // a cell to set after the image is built (-1 none)
        std::uint8_t value;
    };
    // Each board breaks one limit. In the pawn case 9 + 9 on the board and 1 in hand make 19; the
    // rook case sets a hand count of 3 where the set has 2. The last three hold pieces that could
    // not move from where they stand.
    const Case cases[] = {
        {"three bishops", "4k4/9/9/9/9/9/9/1B1B1B3/4K4 b - 1", -1, 0},
        {"two sente kings", "4k4/9/9/9/9/9/9/9/3K1K3 b - 1", -1, 0},
        {"two gote kings", "3k1k3/9/9/9/9/9/9/9/4K4 b - 1", -1, 0},
        {"five golds on the board", "4k4/9/9/9/9/9/9/GGGGG4/4K4 b - 1", -1, 0},
        {"pawns on board and in hand over 18", "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/9/4K4 b P 1", -1, 0},
        {"too many rooks in the hands", "4k4/9/9/9/9/9/9/9/4K4 b - 1", GuiHandCell(0, 7), 3},
        {"sente knight on rank 2", "4k4/1N7/9/9/9/9/9/9/4K4 b - 1", -1, 0},
        {"gote lance on rank 9", "4k4/9/9/9/9/9/9/9/l3K4 b - 1", -1, 0},
        {"sente pawn on rank 1", "P3k4/9/9/9/9/9/9/9/4K4 b - 1", -1, 0},
    };
    for (const Case& c : cases) {
        std::uint8_t ban[GuiBanSize];
        if (std::string(c.name) == "three bishops" || std::string(c.name) == "two sente kings" ||
            std::string(c.name) == "two gote kings" || std::string(c.name) == "five golds on the board") {
            // The reference generator refuses such boards; write the image by hand.
            std::memset(ban, 0, sizeof ban);
            ImageFromReference("4k4/9/9/9/9/9/9/9/4K4 b - 1", ban);
            // Clears ranks 1 to 9 across all 16 columns, hands included, so that the base
            // position's kings do not add to those of the case.
            std::memset(ban + 16, 0, 16 * 9);
            std::string rows = c.sfen;
            int r = 1, f = 9;
            // Reads the board field only, up to the first space. In "1B1B1B3" the digits skip
            // files, which puts the bishops on files 8, 6 and 4.
            for (size_t i = 0; i < rows.size() && rows[i] != ' '; ++i) {
                const char ch = rows[i];
                if (ch == '/') {
                    ++r;
                    f = 9;
                } else if (ch >= '1' && ch <= '9') {
                    f -= ch - '0';
                } else {
                    const bool gote = ch >= 'a';
                    const char u = char(gote ? ch - 32 : ch);
                    // Just the three letters these four boards use are known here; another letter
                    // would leave an empty cell, so a new hand-written case may need its kind
                    // added.
                    const int kind = u == 'B' ? 6 : u == 'K' ? 8 : u == 'G' ? 5 : 0;
                    ban[r * 16 + f] = std::uint8_t(kind + (gote ? 0x10 : 0));
                    --f;
                }
            }
        } else {
            ImageFromReference(c.sfen, ban);
        }
        if (c.extra_cell >= 0) ban[c.extra_cell] = c.value;
        Kyokumen k;
        // A non-zero fill makes even a write of zeros visible. Copy and comparison go by raw
        // bytes, so a single byte changed before the refusal fails the test.
        std::memset(&k, 0x3c, sizeof k);
        Kyokumen before;
        std::memcpy(&before, &k, sizeof k);
        EXPECT_EQ(SetKyokumenFromGui(&k, ban, 0), -1) << c.name;
        EXPECT_EQ(std::memcmp(&k, &before, sizeof k), 0) << c.name << ": position was touched";
    }
}

TEST(Convert, RecordedGameWalksBackToItsStart) {
    std::mt19937 rng(7);
    for (const std::string& sfen : groundwork::StartSfens()) {
        Kyokumen k = FromSfen(sfen);
        std::vector<Kyokumen> before;
        std::vector<Sashite> moves;
        for (int i = 0; i < groundwork::PlayoutLength; ++i) {
            std::vector<Sashite> legal = groundwork::LegalMoves(&k);
            if (legal.empty()) break;
            // before[i] is the position in which moves[i] was played; the index arithmetic of both
            // walks below rests on this pairing.
            before.push_back(k);
            Sashite m = legal[rng() % legal.size()];
            DoSashite(&k, m, 0);
            moves.push_back(m);
        }
        // The history as the interface sends it: newest first, ended by valid 0.
        std::vector<GuiMove> kifu;
        // The decrement sits in the condition because i is unsigned: it runs from size - 1 down to
        // 0 and stops without wrapping.
        for (size_t i = moves.size(); i-- > 0;) kifu.push_back(SashiteToGuiMove(moves[i]));
        kifu.push_back(GuiMove{});

        // Walk back on the board image's conversion, as the think entry does.
        std::uint8_t ban[GuiBanSize];
        SetGuiFromKyokumen(k, ban);
        Kyokumen g;
        ASSERT_EQ(SetKyokumenFromGui(&g, ban, k.teban), 0);
        for (size_t i = 0; kifu[i].valid; ++i) {
            Sashite s;
            // A record is converted on the position after its move, since the moved piece is
            // looked for on its destination. Converting must therefore come before UndoSashite in
            // each round.
            ASSERT_EQ(SetSashiteFromGui(g, kifu[i], &s), 0);
            UndoSashite(&g, s, 0);
            EXPECT_EQ(CheckSashite(g, s), 0);
            // With three moves, the first undo (i = 0) must give before[2]. Only the SFEN is
            // compared, because g was numbered by the image scan and its indexes may differ from
            // the played position's.
            ASSERT_EQ(KyokumenToSfen(g), KyokumenToSfen(before[before.size() - 1 - i]))
                << "after taking back " << i + 1 << " moves from " << sfen;
        }
        // And on the played position itself every field comes back exactly.
        for (size_t i = 0; kifu[i].valid; ++i) {
            Sashite s;
            ASSERT_EQ(SetSashiteFromGui(k, kifu[i], &s), 0);
            UndoSashite(&k, s, 0);
            ASSERT_EQ(KyokumenDifference(k, before[before.size() - 1 - i]), "");
        }
    }
}

TEST(Convert, CaptureOfADragonTakesBackTheDragon) {
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/4+r4/4G4/4K4 b - 1");
    const Kyokumen before = k;
    const Sashite cap = groundwork::Usi(k, "5h5g");
    DoSashite(&k, cap, 0);
    const GuiMove g = SashiteToGuiMove(cap);
    // 0x1f is gote's 0x10 plus rook 7 plus 8 for promoted. In hand the rook has lost side and
    // promotion, so the record is the only source from which the undo can restore the dragon.
    EXPECT_EQ(g.captured, 0x1f);
    Sashite s;
    ASSERT_EQ(SetSashiteFromGui(k, g, &s), 0);
    EXPECT_EQ(s.his_koma, 0x51);
    // The piece just captured is the top of the hand list for its kind, which is how the number is
    // found without being in the record.
    EXPECT_EQ(s.his_number, MochiTop(k, KomaHISHA));
    EXPECT_EQ(s.his_number, cap.his_number);
    UndoSashite(&k, s, 0);
    EXPECT_EQ(k.CodeAt(5, 7), 0x51);
    EXPECT_EQ(KyokumenDifference(k, before), "");
}

TEST(Convert, HistoryRecordOffTheBoardIsRefused) {
    // The position after 7g7f, on which that record is taken back.
    Kyokumen k = FromSfen("startpos");
    DoSashite(&k, groundwork::Usi(k, "7g7f"), 0);
    GuiMove g{7, 7, 7, 6, 1, 0, 0, 1};
    Sashite s;
    EXPECT_EQ(SetSashiteFromGui(k, g, &s), 0);
    // One bad coordinate each: to-file 10, to-rank 0, from-file 12, from-rank 0. File 12 marks a
    // gote drop in replies, but a history record does not accept it.
    for (GuiMove bad : {GuiMove{7, 7, 10, 6, 1, 0, 0, 1}, GuiMove{7, 7, 7, 0, 1, 0, 0, 1},
                        GuiMove{12, 7, 7, 6, 1, 0, 0, 1}, GuiMove{7, 0, 7, 6, 1, 0, 0, 1}}) {
        EXPECT_EQ(SetSashiteFromGui(k, bad, &s), -1);
        EXPECT_EQ(s.from_x, SashitePassX);
    }
}

TEST(Convert, Replies) {
    // A gote drop: from-file 12, from-rank the GuiKoma kind; bytes 4 and 5 kept.
    Kyokumen k = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w s 1");
    const Sashite drop = groundwork::Usi(k, "S*5e");
    std::uint8_t reply[8] = {9, 9, 9, 9, 0xAB, 0xCD, 9, 9};
    SetReplyFromSashite(drop, 1, reply);
    const std::uint8_t want[8] = {12, 4, 5, 5, 0xAB, 0xCD, 0, 0};
    // Byte 1 holds the kind without the side, 4 for silver. Bytes 6 and 7 must be overwritten with
    // 0, the former being the promotion flag.
    EXPECT_EQ(std::memcmp(reply, want, 8), 0);

    Kyokumen k2 = FromSfen("lnsgkgsnl/1r5b1/pppppp1pp/6p2/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL b - 1");
    const Sashite board = groundwork::Usi(k2, "8h2b+");
    SetReplyFromSashite(board, 0, reply);
    const std::uint8_t want2[8] = {8, 8, 2, 2, 0xAB, 0xCD, 1, 0};
    EXPECT_EQ(std::memcmp(reply, want2, 8), 0);

    // Predicted replies: gote's drop after sente's move, a promotion, a pass.
    Kyokumen after = FromSfen("4k4/9/9/9/9/9/9/9/4K4 w g 1");
    Sashite gdrop = groundwork::Usi(after, "G*4b");
    // From-file, from-rank, to-file and to-rank take a nibble each from the low end, with
    // promotion at bit 16. This drop gives 0x245C.
    EXPECT_EQ(EncodeYosoku(after, PackSashite(gdrop)), 12 | 5 << 4 | 4 << 8 | 2 << 12);
    // The recapture is a reply to this move, so k2 has to be advanced before it can be parsed and
    // encoded.
    DoSashite(&k2, board, 0);
    Sashite recapture = groundwork::Usi(k2, "3a2b");
    EXPECT_EQ(EncodeYosoku(k2, PackSashite(recapture)), 3 | 1 << 4 | 2 << 8 | 2 << 12);
    Kyokumen k3 = FromSfen("4k4/9/4P4/9/9/9/9/9/4K4 b - 1");
    Sashite promo = groundwork::Usi(k3, "5c5b+");
    EXPECT_EQ(EncodeYosoku(k3, PackSashite(promo)), 5 | 3 << 4 | 5 << 8 | 2 << 12 | 1 << 16);
    // Zero stands for no prediction; a real move cannot give it, as its destination nibbles are at
    // least 1.
    EXPECT_EQ(EncodeYosoku(k3, PackedMovePass), 0);
}

TEST(Convert, FailuresAreLoggedWithTheirCheck) {
    struct Case {
        const char* sfen;
        const char* line;
    };
    const Case cases[] = {
        {"4k4/9/9/9/9/9/9/9/4K4 b 3R 1", "(ent3)\n"},
        {"4k4/1N7/9/9/9/9/9/9/4K4 b - 1", "koma without a move at (8,2)(ent4)\n"},
    };
    for (const Case& c : cases) {
        std::uint8_t ban[GuiBanSize];
        ImageFromReference("4k4/9/9/9/9/9/9/9/4K4 b - 1", ban);
        // The case's SFEN only selects which cell is spoiled; both cases start from the same board
        // with two kings.
        if (std::string(c.sfen).find("3R") != std::string::npos) {
            ban[GuiHandCell(0, 7)] = 3;
        } else {
            ban[GuiBanCell(8, 2)] = 3;
        }
        DebugCapture capture;
        Kyokumen k;
        EXPECT_EQ(SetKyokumenFromGui(&k, ban, 0), -1);
        EXPECT_EQ(capture.text(), c.line);
    }
    std::uint8_t ban[GuiBanSize];
    ImageFromReference("4k4/9/9/9/9/9/9/9/4K4 b - 1", ban);
    ban[GuiBanCell(1, 9)] = 8;
    DebugCapture capture;
    Kyokumen k;
    EXPECT_EQ(SetKyokumenFromGui(&k, ban, 0), -1);
    EXPECT_EQ(capture.text(), "two kings at one side(ent1)\n");
    // The extra king has to go, or the king check would report again before the side to move is
    // looked at.
    ban[GuiBanCell(1, 9)] = 0;
    capture.clear();
    EXPECT_EQ(SetKyokumenFromGui(&k, ban, 2), -1);
    EXPECT_EQ(capture.text(), "side to move 2(ent5)\n");
    // Three rooks on the board log ent2, while the same excess in the hand logged ent3 above.
    for (int x = 1; x <= 3; ++x) ban[GuiBanCell(x, 8)] = 7;
    capture.clear();
    EXPECT_EQ(SetKyokumenFromGui(&k, ban, 0), -1);
    EXPECT_EQ(capture.text(), "(ent2)\n");
}

TEST(Convert, RequestPositionHelper) {
    // Needs at least five start positions in StartSfens.
    const Kyokumen k = FromSfen(groundwork::StartSfens()[4]);
    EngineRequest r{};
    SetEngineRequestPosition(&r, k);
    EXPECT_EQ(r.teban, k.teban);
    Kyokumen back;
    ASSERT_EQ(SetKyokumenFromGui(&back, r.ban, r.teban), 0);
    EXPECT_EQ(KyokumenToSfen(back), KyokumenToSfen(k));
}

TEST(Convert, EngineRequestLayout) {
    EngineRequest r{};
    // Eleven rows of 16 cells: ranks 1 to 9 and a border row on either side.
    EXPECT_EQ(sizeof r.ban, 176u);
    EXPECT_EQ(sizeof r.reply, 8u);
    EXPECT_EQ(sizeof(GuiMove), 8u);
    // The ints come first, in the interface's order.
    EXPECT_EQ(reinterpret_cast<char*>(&r.kifu_count) - reinterpret_cast<char*>(&r), 40);
}
