// The generated opening books (data/r7n{1,2,3}{000,001}.jdb, compiled by
// mkbook from resources/books/): every authored line is walked through the
// engine's own lookup, every move is checked against an independent move
// generator, the smaller books are subsets of the larger ones, and every
// strategy can be reached from a book line or from the board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/board/sfen.h"
#include "engine/search/joseki.h"
#include "engine/search/koukan.h"
#include "engine/search/senkei.h"
#include "tools/refshogi/refshogi.h"

namespace {

const std::string DataDir = std::string(SR_BIN_DIR) + "/data/";
const std::string SourceDir = std::string(SR_SOURCE_DIR) + "/resources/books/";
const char* const StartSfen = "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 1";

std::string BookPath(int size, bool handicap) {
    return DataDir + "r7n" + std::to_string(size) + (handicap ? "001" : "000") + ".jdb";
}

bool BooksBuilt() {
    for (int size = 1; size <= 3; ++size)
        for (bool h : {false, true})
            if (!std::ifstream(BookPath(size, h)).good()) return false;
    return true;
}

#define REQUIRE_BOOKS()                                                                       \
    do {                                                                                      \
        if (!BooksBuilt()) GTEST_SKIP() << "opening books not generated (SR_BUILD_DATA=OFF)"; \
    } while (0)

// One authored line of resources/books/*.txt.
struct SourceLine {
    std::string where;  // file:line
    bool handicap = false;
    int size = 0;
    std::uint32_t bits = 0;
    std::string start;  // SFEN
    std::vector<std::string> moves;
    std::vector<int> levels;
};

std::uint32_t ParseStrategies(const std::string& s) {
    if (s == "*") return SenkeiAllBits;
    std::uint32_t bits = 0;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, ',')) {
        std::string::size_type dash = part.find('-');
        int a = std::stoi(part.substr(0, dash));
        int b = dash == std::string::npos ? a : std::stoi(part.substr(dash + 1));
        for (int k = a; k <= b; ++k) bits |= 1u << (k - 1);
    }
    return bits;
}

std::vector<SourceLine> ReadSources() {
    std::vector<std::filesystem::path> files;
    for (const auto& e : std::filesystem::directory_iterator(SourceDir))
        if (e.path().extension() == ".txt") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    std::vector<SourceLine> out;
    for (const auto& path : files) {
        const std::string name = path.filename().string();
        const bool handicap = name.rfind("handicap", 0) == 0;
        std::ifstream in(path);
        std::string raw, start;
        int number = 0;
        while (std::getline(in, raw)) {
            ++number;
            std::string s = raw;
            std::string::size_type c = s.find(" #");
            if (c != std::string::npos) s = s.substr(0, c);
            std::string::size_type first = s.find_first_not_of(" \t");
            if (first == std::string::npos || s[first] == '#') continue;
            s = s.substr(first);
            if (s.rfind("start ", 0) == 0) {
                std::string a = s.substr(6);
                start = a == "startpos" ? StartSfen : a.substr(a.find(' ') + 1);
                continue;
            }
            std::istringstream words(s);
            SourceLine line;
            line.where = name + ":" + std::to_string(number);
            line.handicap = handicap;
            line.start = start;
            std::string tags, colon, m;
            words >> line.size >> tags >> colon;
            line.bits = ParseStrategies(tags);
            while (words >> m) {
                std::string::size_type slash = m.find('/');
                line.moves.push_back(m.substr(0, slash));
                line.levels.push_back(slash == std::string::npos ? 0 : std::stoi(m.substr(slash + 1)));
            }
            out.push_back(line);
        }
    }
    return out;
}

struct BookSet {
    JosekiData* book[4][2] = {};  // [size][handicap]
    BookSet() {
        for (int size = 1; size <= 3; ++size)
            for (int h = 0; h < 2; ++h) JosekiInit(BookPath(size, h != 0).c_str(), &book[size][h]);
    }
    ~BookSet() {
        for (auto& row : book)
            for (JosekiData* b : row)
                if (b) JosekiFree(b);
    }
};

// The stored move of the position equal to s (level bits ignored); -1 when
// the position or the move is not in the book.
int FindStored(const JosekiData* book, const Kyokumen& k, const Sashite& s, std::uint32_t* bits, int* level) {
    const std::uint16_t* moves = nullptr;
    const std::uint32_t* move_bits = nullptr;
    const int n = JosekiLookup(book, k, &moves, &move_bits);
    const std::uint16_t want = JosekiMoveOfSashite(k, s, 0) & 0x3FFF;
    for (int i = 0; i < n; ++i)
        if ((moves[i] & 0x3FFF) == want) {
            *bits = move_bits[i];
            *level = moves[i] >> 14;
            return i;
        }
    return -1;
}

// Plays the first plies moves of a line on k.
bool PlayLine(const SourceLine& line, std::size_t plies, Kyokumen* k) {
    std::string error;
    if (!KyokumenFromSfen(line.start.c_str(), k, &error)) return false;
    for (std::size_t i = 0; i < plies && i < line.moves.size(); ++i) {
        Sashite s{};
        if (!UsiToSashite(*k, line.moves[i].c_str(), &s)) return false;
        DoSashite(k, s, 0);
    }
    return true;
}

class BookDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { sources_ = new std::vector<SourceLine>(ReadSources()); }
    static void TearDownTestSuite() {
        delete sources_;
        sources_ = nullptr;
    }
    static std::vector<SourceLine>* sources_;
};
std::vector<SourceLine>* BookDataTest::sources_ = nullptr;

TEST_F(BookDataTest, EveryBookLoads) {
    REQUIRE_BOOKS();
    BookSet books;
    for (int size = 1; size <= 3; ++size)
        for (int h = 0; h < 2; ++h) {
            ASSERT_NE(books.book[size][h], nullptr) << BookPath(size, h != 0);
            EXPECT_GT(books.book[size][h]->entries.size(), 10u) << BookPath(size, h != 0);
        }
    // The larger book holds more.
    for (int h = 0; h < 2; ++h) {
        EXPECT_LT(books.book[1][h]->moves.size(), books.book[2][h]->moves.size());
        EXPECT_LT(books.book[2][h]->moves.size(), books.book[3][h]->moves.size());
    }
}

TEST_F(BookDataTest, EveryLineIsFoundMoveByMoveAndEveryMoveIsLegal) {
    REQUIRE_BOOKS();
    BookSet books;
    ASSERT_FALSE(sources_->empty());
    int checked = 0;
    for (const SourceLine& line : *sources_) {
        SCOPED_TRACE(line.where);
        ASSERT_GE(line.moves.size(), 12u);
        ASSERT_LE(line.moves.size(), 30u);
        ASSERT_NE(line.bits, 0u);
        Kyokumen k;
        std::string error;
        ASSERT_TRUE(KyokumenFromSfen(line.start.c_str(), &k, &error)) << error;
        refshogi::Position ref;
        ASSERT_TRUE(ref.SetSfen(line.start, &error)) << error;
        for (std::size_t i = 0; i < line.moves.size(); ++i) {
            const std::string& usi = line.moves[i];
            SCOPED_TRACE("ply " + std::to_string(i + 1) + " " + usi);
            // Legal by the independent generator.
            std::vector<refshogi::Move> legal;
            ref.LegalMoves(&legal);
            auto it = std::find_if(legal.begin(), legal.end(),
                                   [&](const refshogi::Move& m) { return refshogi::Position::Usi(m) == usi; });
            ASSERT_NE(it, legal.end()) << "not a legal move";
            // And by the engine's own test.
            Sashite s{};
            ASSERT_TRUE(UsiToSashite(k, usi.c_str(), &s));
            ASSERT_EQ(IsSashiteLegal(k, s), 1);
            // Stored in its position in every book of the line's size and up.
            for (int size = line.size; size <= 3; ++size) {
                std::uint32_t bits = 0;
                int level = -1;
                ASSERT_GE(FindStored(books.book[size][line.handicap], k, s, &bits, &level), 0)
                    << "not in " << BookPath(size, line.handicap);
                EXPECT_EQ(bits & line.bits, line.bits);
                EXPECT_LE(level, line.levels[i]);
            }
            DoSashite(&k, s, 0);
            ref.Make(*it);
            ++checked;
        }
    }
    std::cout << "book moves walked: " << checked << " in " << sources_->size() << " lines\n";
}

// Book lines do not drop material: wherever the side to move can win
// something by a plain exchange (the engine's static exchange), the book's
// move there captures or promotes too, and no line ends by leaving a piece en prise.  The
// few declined offers that real openings play are listed by the moves that
// lead to them.
TEST_F(BookDataTest, NoLineLeavesMaterialToAnExchange) {
    ASSERT_FALSE(sources_->empty());
    const std::set<std::string> Declined = {
        // 横歩取り: after ▲3四飛 gote plays △3三角, not the 相横歩 △7六飛.
        "7g7f 3c3d 2g2f 8c8d 2f2e 8d8e 6i7h 4a3b 2e2d 2c2d 2h2d 8e8f 8g8f 8b8f 2d3d",
        // 四枚落ち: the edge pawn ▲1四歩 is given to open the file for the lance.
        "7a6b 7g7f 5c5d 2g2f 6b5c 2f2e 4a3b 2e2d 2c2d 2h2d P*2c 2d2h 3a4b 1g1f 4c4d 1f1e 6c6d 1e1d",
        // 十枚落ち: the giver's 3三 pawn is left; the rook goes for the 2筋.
        "5a5b 7g7f 5c5d",
        "5a5b 7g7f 5c5d 2g2f 5b5c",
    };
    int offers = 0;
    for (const SourceLine& line : *sources_) {
        SCOPED_TRACE(line.where);
        Kyokumen k;
        std::string error;
        ASSERT_TRUE(KyokumenFromSfen(line.start.c_str(), &k, &error)) << error;
        std::string played;
        for (std::size_t i = 0; i <= line.moves.size(); ++i) {
            Sashite gain{};
            if (MaxKoukanGain(k, &gain) && !Declined.count(played)) {
                ++offers;
                if (i == line.moves.size()) {
                    ADD_FAILURE() << "the line ends leaving " << SashiteToUsi(gain) << " to the opponent";
                    break;
                }
                Sashite s{};
                ASSERT_TRUE(UsiToSashite(k, line.moves[i].c_str(), &s));
                const bool captures = s.from_x != 0 && k.BanAt(s.to_x, s.to_y) != 40;
                const bool promotes = line.moves[i].back() == '+';
                EXPECT_TRUE(captures || promotes)
                    << "ply " << i + 1 << " " << line.moves[i] << " lets " << SashiteToUsi(gain) << " go";
            }
            if (i == line.moves.size()) break;
            Sashite s{};
            ASSERT_TRUE(UsiToSashite(k, line.moves[i].c_str(), &s));
            DoSashite(&k, s, 0);
            played += (played.empty() ? "" : " ") + line.moves[i];
        }
    }
    // The check has work to do: the exchanges of 角換わり and 筋違い角 are there.
    EXPECT_GT(offers, 10);
}

TEST_F(BookDataTest, SmallerBooksAreSubsetsOfLargerOnes) {
    REQUIRE_BOOKS();
    BookSet books;
    for (int h = 0; h < 2; ++h)
        for (int small = 1; small <= 2; ++small) {
            const JosekiData* a = books.book[small][h];
            const JosekiData* b = books.book[small + 1][h];
            std::map<std::pair<std::uint32_t, std::uint32_t>, const JosekiEntry*> index;
            for (const JosekiEntry& e : b->entries) index[{e.w0, e.w1}] = &e;
            for (const JosekiEntry& e : a->entries) {
                auto found = index.find({e.w0, e.w1});
                ASSERT_NE(found, index.end()) << "r7n" << small << " entry missing from the larger book";
                for (std::uint32_t i = 0; i < e.count; ++i) {
                    const std::uint16_t m = a->moves[e.first_move + i] & 0x3FFF;
                    bool present = false;
                    for (std::uint32_t j = 0; j < found->second->count; ++j)
                        present |= (b->moves[found->second->first_move + j] & 0x3FFF) == m;
                    EXPECT_TRUE(present);
                }
            }
        }
}

TEST_F(BookDataTest, StartPositionOffersSeveralStrategiesUnderEveryMask) {
    REQUIRE_BOOKS();
    BookSet books;
    Kyokumen k;
    InitKyokumen(&k);
    for (int size = 1; size <= 3; ++size) {
        const std::uint16_t* moves = nullptr;
        const std::uint32_t* bits = nullptr;
        const int n = JosekiLookup(books.book[size][0], k, &moves, &bits);
        ASSERT_GE(n, 2) << "size " << size;
        std::uint32_t all = 0;
        for (int i = 0; i < n; ++i) all |= bits[i];
        EXPECT_GE(__builtin_popcount(all), 8) << "size " << size;
        EXPECT_TRUE(all & SenkeiMaskIbisha);
        EXPECT_TRUE(all & SenkeiMaskFuribisha);
    }
    for (int mask : {SenkeiMaskIbisha, SenkeiMaskFuribisha, SenkeiAllBits}) {
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            SetRandomSeed(seed);
            Sashite s{};
            std::uint32_t chosen_bits = 0;
            ASSERT_EQ(JosekiSelectMove(books.book[3][0], k, JosekiLevelWeightsThink, &s, &chosen_bits, mask), 1);
            EXPECT_TRUE(chosen_bits & static_cast<std::uint32_t>(mask)) << "mask " << std::hex << mask;
        }
    }
}

TEST_F(BookDataTest, GoteIsServedTooAndItsMovesAreTurned) {
    REQUIRE_BOOKS();
    BookSet books;
    Kyokumen k;
    std::string error;
    // After ▲7六歩 the book answers for gote.
    ASSERT_TRUE(KyokumenFromSfen("lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2", &k, &error));
    std::set<std::string> replies;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        SetRandomSeed(seed);
        Sashite s{};
        std::uint32_t bits = 0;
        ASSERT_EQ(JosekiSelectMove(books.book[1][0], k, JosekiLevelWeightsThink, &s, &bits, SenkeiAllBits), 1);
        replies.insert(SashiteToUsi(s));
    }
    EXPECT_TRUE(replies.count("8c8d"));
    EXPECT_TRUE(replies.count("3c3d"));
}

TEST_F(BookDataTest, HandicapBookServesEveryHandicap) {
    REQUIRE_BOOKS();
    BookSet books;
    const char* const Handicaps[] = {
        "lnsgkgsn1/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",  // 香落ち
        "lnsgkgsnl/1r7/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",    // 角落ち
        "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",    // 飛車落ち
        "lnsgkgsn1/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",    // 飛香落ち
        "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",      // 二枚落ち
        "1nsgkgsn1/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",      // 四枚落ち
        "2sgkgs2/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",        // 六枚落ち
        "3gkg3/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",          // 八枚落ち
        "4k4/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",            // 十枚落ち
    };
    for (const char* sfen : Handicaps) {
        Kyokumen k;
        std::string error;
        ASSERT_TRUE(KyokumenFromSfen(sfen, &k, &error)) << error;
        for (int size = 1; size <= 3; ++size) {
            const std::uint16_t* moves = nullptr;
            const std::uint32_t* bits = nullptr;
            EXPECT_GE(JosekiLookup(books.book[size][1], k, &moves, &bits), 1) << sfen << " size " << size;
            // Not in the even-game book.
            EXPECT_EQ(JosekiLookup(books.book[size][0], k, &moves, &bits), 0) << sfen;
        }
    }
}

// Where each strategy comes from: a book line's last move for the side that
// played it, or the board tests of SelectSenkei.
TEST_F(BookDataTest, EveryStrategyIsReachable) {
    REQUIRE_BOOKS();
    BookSet books;
    std::map<int, std::string> reached;
    const int Masks[] = {SenkeiMaskIbisha, SenkeiMaskFuribisha, SenkeiAllBits};

    // Lines tagged with one strategy give it to the side that plays their
    // last move, whatever the user's strategy preference.
    for (const SourceLine& line : *sources_) {
        if (__builtin_popcount(line.bits) != 1) continue;
        const int strategy = __builtin_ctz(line.bits) + 1;
        Kyokumen k;
        ASSERT_TRUE(PlayLine(line, line.moves.size() - 1, &k)) << line.where;
        Sashite s{};
        ASSERT_TRUE(UsiToSashite(k, line.moves.back().c_str(), &s));
        std::uint32_t bits = 0;
        int level = 0;
        ASSERT_GE(FindStored(books.book[3][line.handicap], k, s, &bits, &level), 0) << line.where;
        for (int mask : Masks) {
            SetRandomSeed(7);
            EXPECT_EQ(SelectSenkei(k, static_cast<int>(bits), 0, mask), strategy) << line.where << " mask " << mask;
        }
        reached.emplace(strategy, "book line " + line.where);
    }

    // The board: positions named by SFEN or by a book line and ply; the bits
    // are those of the side's last book move (0x3FFFF: none).
    struct BoardCase {
        const char* what;
        const char* sfen;  // or nullptr: the line at `where`
        const char* where;
        int plies;
        bool book_bits;           // the side's last book move's bits, else 0x3FFFF
        std::vector<int> expect;  // every seed gives one of these; each one is seen
    };
    const BoardCase cases[] = {
        {"二枚落ち, the giver", "lnsgkgsnl/9/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1", nullptr, 0, false, {12}},
        {"二枚落ち, the receiver",
         "ln1gkgsnl/3s5/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 2",
         nullptr,
         0,
         false,
         {13}},
        {"飛車落ち, the giver",
         "lnsgkgsnl/7b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1",
         nullptr,
         0,
         false,
         {14}},
        {"飛車落ち, the receiver",
         "lnsgkgsnl/7b1/pppppp1pp/6p2/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 2",
         nullptr,
         0,
         false,
         {15}},
        {"飛香落ち, the receiver",
         "lnsgkgsn1/7b1/pppppp1pp/6p2/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL b - 2",
         nullptr,
         0,
         false,
         {1}},
        {"no rook on the board",
         "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B7/LNSGKGSNL b r 1",
         nullptr,
         0,
         false,
         {10}},
        {"矢倉 castle, both rooks home", nullptr, "even_ibisha.txt:13", 24, false, {1}},
        {"bishops exchanged, both rooks home", nullptr, "even_ibisha.txt:25", 24, false, {2}},
        {"gote's 四間飛車 in the 美濃", nullptr, "even_furibisha.txt:18", 25, true, {3, 4, 9}},
        {"sente's 舟囲い (silvers 6八, 4八) against it", nullptr, "even_furibisha.txt:18", 24, true, {5}},
        {"sente's 左美濃 (silver 7八) against it", nullptr, "even_furibisha.txt:25", 22, true, {7}},
        {"sente's 穴熊 dig against it", nullptr, "even_furibisha.txt:22", 24, true, {5, 7, 8}},
        {"both rooks swung", nullptr, "even_furibisha.txt:61", 20, false, {6}},
    };
    auto find_line = [&](const std::string& where) -> const SourceLine* {
        for (const SourceLine& l : *sources_)
            if (l.where == where) return &l;
        return nullptr;
    };
    for (const BoardCase& c : cases) {
        SCOPED_TRACE(c.what);
        Kyokumen k;
        std::string error;
        int bits = SenkeiAllBits;
        if (c.sfen) {
            ASSERT_TRUE(KyokumenFromSfen(c.sfen, &k, &error)) << error;
        } else {
            const SourceLine* line = find_line(c.where);
            ASSERT_NE(line, nullptr) << c.where;
            if (!c.book_bits) {
                ASSERT_TRUE(PlayLine(*line, c.plies, &k));
            } else {
                // The side to move's last book move is two plies back: its bits
                // hold both 1 and 3, so the board decides.
                ASSERT_TRUE(PlayLine(*line, c.plies - 2, &k));
                Sashite s{};
                ASSERT_TRUE(UsiToSashite(k, line->moves[c.plies - 2].c_str(), &s));
                std::uint32_t b = 0;
                int level = 0;
                ASSERT_GE(FindStored(books.book[3][line->handicap], k, s, &b, &level), 0);
                EXPECT_TRUE((b & 5u) == 5u) << "bits " << std::hex << b;
                bits = static_cast<int>(b);
                ASSERT_TRUE(PlayLine(*line, c.plies, &k));
            }
        }
        std::set<int> seen;
        for (std::uint32_t i = 1; i <= 200; ++i) {
            // Spread seeds: the generator's first draw from a small seed is
            // always the same modulo 5.
            SetRandomSeed(i * 0x9E3779B9u);
            const int r = SelectSenkei(k, bits, 0, SenkeiAllBits);
            EXPECT_NE(std::find(c.expect.begin(), c.expect.end(), r), c.expect.end()) << "got " << r;
            seen.insert(r);
        }
        for (int e : c.expect) {
            EXPECT_TRUE(seen.count(e)) << "never chose " << e;
            reached.emplace(e, std::string("board: ") + c.what);
        }
    }

    for (int s = 1; s <= 18; ++s) {
        EXPECT_TRUE(reached.count(s)) << "strategy " << s << " " << SenkeiName(s) << " is not reachable";
        if (reached.count(s)) std::cout << s << " " << SenkeiName(s) << ": " << reached[s] << "\n";
    }
}

}  // namespace
