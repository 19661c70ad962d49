// Helpers of the records tests: positions from SFEN, moves from USI, a
// recording sink and a fixed clock.
#pragma once

#include <gtest/gtest.h>

#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "records/banmen.h"
#include "records/game_data.h"
#include "records/kifu_list.h"
#include "records/usi.h"

namespace rt {

inline Banmen Sfen(const std::string& sfen) {
    Banmen b;
    EXPECT_TRUE(FromSfen(sfen, b)) << sfen;
    return b;
}

inline KifuMove Usi(const Banmen& b, const std::string& usi) {
    KifuMove m;
    EXPECT_TRUE(FromUsi(usi, b, m)) << usi;
    return m;
}

inline std::vector<std::string> Split(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// Appends and plays the moves on the game's record and position.
inline void Play(GameData& g, const std::string& moves) {
    for (const std::string& u : Split(moves)) {
        KifuMove m = Usi(g.position(), u);
        ASSERT_TRUE(g.position().IsLegalMove(m, 1)) << u;
        g.record().Append(m, g.position(), 0);
        ASSERT_TRUE(g.position().DoMove(m, 1)) << u;
    }
    g.GoToEnd();
}

// Plays moves on a list and position pair.
inline void Play(KifuList& list, Banmen& b, const std::string& moves) {
    for (const std::string& u : Split(moves)) {
        KifuMove m = Usi(b, u);
        ASSERT_TRUE(b.IsLegalMove(m, 1)) << u;
        list.Append(m, b, 0);
        ASSERT_TRUE(b.DoMove(m, 1)) << u;
    }
}

class RecordingSink : public KifuListSink {
public:
    int AddLine(const char* text) override {
        lines.emplace_back(text);
        return static_cast<int>(lines.size());
    }
    void RemoveLastLine() override {
        if (!lines.empty()) lines.pop_back();
    }
    void ClearLines() override { lines.clear(); }
    bool GetLine(int index, std::string& out) const override {
        if (index < 0 || index >= static_cast<int>(lines.size())) return false;
        out = lines[static_cast<size_t>(index)];
        return true;
    }
    void SelectLine(int index) override { selected = index; }
    std::vector<std::string> lines;
    int selected = -1;
};

// 2026/12/19 (Sat) 09:08:07.
inline std::tm FixedTime() {
    std::tm tm{};
    tm.tm_year = 126;
    tm.tm_mon = 11;
    tm.tm_mday = 19;
    tm.tm_wday = 6;
    tm.tm_hour = 9;
    tm.tm_min = 8;
    tm.tm_sec = 7;
    return tm;
}

inline std::string TempDir() {
    char buf[] = "/tmp/records_test.XXXXXX";
    const char* d = mkdtemp(buf);
    EXPECT_NE(d, nullptr);
    return d ? d : "/tmp";
}

}  // namespace rt
