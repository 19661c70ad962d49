// Helpers of the search node tests: a root position prepared as the root
// search prepares it (fixed keys, cleared state, the root list of the legal
// moves sorted by exchange value), a run of the main node over that list,
// and the position's full state for the restore checks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/board/board.h"
#include "engine/search/convert.h"
#include "engine/search/evaluate.h"
#include "engine/search/search_shared.h"
#include "engine/tsume/ntsume.h"
#include "tests/common/engine_test_util.h"
#include "tests/common/packed_usi.h"

namespace nodetest {

constexpr std::uint32_t KeySeed = 20240601;
constexpr int NoLimit = 1000000;

// What one search call gave.
struct NodeResult {
    int value = 0;
    int line_length = 0;
    std::vector<std::string> line;  // USI, as far as the length goes
    int nodes = 0;
    bool operator==(const NodeResult&) const = default;
};

// A root position with everything the nodes read set as the root sets it.
class RootSetup {
public:
    // sfen: the position; depth: IterationDepth; stage: EvalStage.
    void Prepare(const std::string& sfen, int depth, int stage = 0) {
        SetRandomSeed(KeySeed);
        InitHashKeyTables();
        SearchResetAll();
        NTsumeResetAll();
        pos = srtest::FromSfen(sfen);
        EvalStage = stage;
        InitChangedSquareLists();
        MakeSearchKey(pos, &RootKey);
        SearchLine[0] = Sashite{};
        SearchLine[0].from_x = -1;
        SearchLine[0].to_x = -1;
        IterationDepth = depth;
        SearchPly = 1;
        RootSide = pos.teban;
        RunningBest = NoValueMark;
        LastCompletedValue = NoValueMark;
        SearchTimeLimit = NoLimit;
        node = SearchNode{&pos, EvaluateFull(pos), RootKey};
        InitPathTable(node);
        BuildList();
    }
    // The root list anew from the legal moves (values and order as the root
    // gives them).
    void BuildList() {
        const std::vector<Sashite> legal = srtest::LegalMoves(&pos);
        count = int(legal.size());
        for (int i = 0; i < count; ++i) moves[i] = legal[i];
        list = MakeRootListFromArray(entries, moves, count, RootStageCode);
        if (count > 1) {
            SetRootExchangeValues(pos, list);
            list = SortRootListSente(list);
        }
    }
    // Puts the move with this USI text first.
    void MoveToFront(const std::string& usi) {
        for (RootEntry* e = list; e; e = e->next)
            if (SashiteToUsi(*e->move) == usi) {
                list = MoveEntryToFront(e, list);
                return;
            }
        ADD_FAILURE() << usi << " is not a root move";
    }
    NodeResult Run(int alpha, int beta) {
        const int before = SearchNodeCount;
        ThreatRecord threats[2] = {};
        int length = 0;
        PackedMove line[SearchLineSize] = {};
        NodeResult r;
        SearchPly = 1;
        r.value = SearchMain(node, list, 0, 0, alpha, beta, &length, line, -1, -1, threats);
        r.line_length = length;
        for (int i = 0; i < length && i < SearchLineSize; ++i) r.line.push_back(srtest::PackedUsi(line[i]));
        r.nodes = SearchNodeCount - before;
        return r;
    }
    NodeResult RunFull() { return Run(WorstValue(pos.teban), BestValue(pos.teban)); }
    // The root entry of a move.
    const RootEntry* Entry(const std::string& usi) const {
        for (const RootEntry* e = list; e; e = e->next)
            if (SashiteToUsi(*e->move) == usi) return e;
        return nullptr;
    }

    Kyokumen pos;
    SearchNode node;
    Sashite moves[RootListCapacity];
    RootEntry entries[RootListCapacity];
    RootEntry* list = nullptr;
    int count = 0;
};

// The whole position must be what it was, and sound.
inline void ExpectRestored(const Kyokumen& before, const Kyokumen& after) {
    EXPECT_EQ(KyokumenDifference(before, after), "");
    std::string why;
    EXPECT_TRUE(KyokumenIsOk(after, &why)) << why;
}

}  // namespace nodetest
