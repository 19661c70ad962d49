// Start-up and the new game: the debug files, the depth setting, the book
// and what its refusals log, the tables' path, the rough strategy setting
// and the short-mate hash.
#include <gtest/gtest.h>

#include "engine/search/engine_log.h"
#include "engine/search/sdb.h"
#include "engine/search/search.h"
#include "engine/search/senkei.h"
#include "engine/search/think.h"
#include "engine/tsume/ttsume_internal.h"
#include "tests/search/engine_entry_test_util.h"

namespace {

// Drives engine start-up and game start with small tables of settings and checks the outcome in
// globals such as MaxSearchDepth, JosekiBook and SenkeiMask, and in the log text. EngineInit opens
// the files and sets the depth, then EngineGameInit sets up one game on top of it. The log is read
// back only after EngineExit has closed it. Because these globals outlive a test, the fixture
// undoes game, engine and search state in that order.
class EngineGameInitTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT or a skip too. StartUpFilesAndDepth starts no game, so
    // EngineGameExit must accept having nothing to release.
    void TearDown() override {
        EngineGameExit();
        EngineExit();
        SearchResetAll();
    }
    std::string log_ = testing::TempDir() + "/game_init.log";
};

TEST_F(EngineGameInitTest, StartUpFilesAndDepth) {
    const std::string tree = testing::TempDir() + "/tree.txt";
    // A depth below 2 falls back to 8, so 1 gives 8, while 2 is the smallest value kept as given.
    const struct { int depth, expected; } cases[] = {{-1, 8}, {0, 8}, {1, 8}, {2, 2}, {5, 5}, {9, 9}};
    for (const auto& c : cases) {
        ASSERT_EQ(EngineInit(EngineInitParams{tree, log_, c.depth}), 1);
        EXPECT_EQ(MaxSearchDepth, c.expected) << c.depth;
        EXPECT_NE(EngineTreeFile(), nullptr);
        EXPECT_TRUE(EngineLogIsOpen());
        EXPECT_EQ(EngineExit(), 1);
        EXPECT_EQ(EngineTreeFile(), nullptr);
        EXPECT_FALSE(EngineLogIsOpen());
        const std::string text = srtest::ReadText(log_);
        EXPECT_NE(text.find("TREE file:" + tree + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find("LOG file:" + log_ + "\n"), std::string::npos) << text;
    }
    // Without paths: no files, nothing written, success.
    ASSERT_EQ(EngineInit(EngineInitParams{}), 1);
    EXPECT_EQ(EngineTreeFile(), nullptr);
    EXPECT_FALSE(EngineLogIsOpen());
    EXPECT_EQ(EngineLog("nowhere\n"), 0);
    // A file that cannot be opened.
    EXPECT_EQ(EngineInit(EngineInitParams{"/nonexistent/dir/tree.txt", "", -1}), 0);
}

TEST_F(EngineGameInitTest, BookAndItsRefusals) {
    const struct {
        std::string path;
        bool loaded;
        std::string line;
    } cases[] = {
        {srtest::BookPath(), true, "load jouseki:" + srtest::BookPath() + "\n"},
        {"/nonexistent/book.jdb", false, "error: jouseki file:/nonexistent/book.jdb is not found\n"},
        {srtest::SdbPath(), false, "error: jouseki file:" + srtest::SdbPath() + " has illegal format\n"},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        if (!srtest::FileExists(srtest::BookPath())) GTEST_SKIP() << "books not generated";
        ASSERT_EQ(EngineInit(EngineInitParams{"", log_, -1}), 1);
        // The result is 0 for all four paths: a refused book does not stop the game from starting,
        // it only leaves JosekiBook null.
        EXPECT_EQ(EngineGameInit(EngineGameInitParams{srtest::SdbPath(), c.path, -1, 0, 0}), 0) << c.path;
        EXPECT_EQ(JosekiBook != nullptr, c.loaded) << c.path;
        EngineExit();
        const std::string text = srtest::ReadText(log_);
        if (!c.line.empty()) EXPECT_NE(text.find(c.line), std::string::npos) << text;
        // All cases share one log path, so the last case, with no book, passes only if EngineInit
        // starts the log afresh.
        EXPECT_EQ(text.find("jouseki") != std::string::npos, !c.path.empty()) << text;
        EXPECT_NE(text.find("SDBFILE <- " + srtest::SdbPath() + "\n"), std::string::npos);
        EXPECT_STREQ(GetSdbFilePath(), srtest::SdbPath().c_str());
    }
    // The next game frees the book before it loads one.
    EngineGameInit(EngineGameInitParams{srtest::SdbPath(), srtest::BookPath(), -1, 0, 0});
    // No EngineGameExit comes between the two calls, and an empty path loads nothing, so a null
    // book shows that EngineGameInit itself let go of the first.
    EngineGameInit(EngineGameInitParams{srtest::SdbPath(), "", -1, 0, 0});
    EXPECT_EQ(JosekiBook, nullptr);
}

TEST_F(EngineGameInitTest, RoughStrategySettingAndShortMateHash) {
    const struct {
        // Only rough 1 and 2 select a narrower mask; 0, 3 and -1 all give SenkeiAllBits.
        int rough, mask, hash;
    } cases[] = {{0, SenkeiAllBits, 0}, {1, 0xFAD3, 1}, {2, 0x1F92C, 0}, {3, SenkeiAllBits, 1}, {-1, SenkeiAllBits, 0}};
    for (const auto& c : cases) {
        // Set to true so that the false expected below proves the new game cleared it.
        RepeatedPosition = true;
        EngineGameInit(EngineGameInitParams{srtest::SdbPath(), "", 4, c.rough, c.hash});
        EXPECT_EQ(SenkeiMask, c.mask) << c.rough;
        EXPECT_EQ(TTsumeData.pool != nullptr, c.hash != 0) << c.rough;
        EXPECT_FALSE(RepeatedPosition);
        EXPECT_EQ(DrawValue, 0);
        EXPECT_EQ(EngineGameExit(), 1);
        EXPECT_EQ(TTsumeData.pool, nullptr);
    }
}

}  // namespace
