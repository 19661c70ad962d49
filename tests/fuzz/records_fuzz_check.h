// The check shared by the record reader fuzz targets: a refused load must
// leave the block as it was and say why; an accepted one must leave record
// and position in step; the KIF and CSA targets also save an accepted record
// and read it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "records/game_data.h"

namespace recordsfuzz {

// A reader of one format.
using Reader = int (GameData::*)(KifuInStream&, RecordError*);

inline void Check(GameData& g, int result, const RecordError& error, const Banmen& before, int count_before) {
    if (!result) {
        if (!(g.position() == before) || g.record().count() != count_before) __builtin_trap();
        if (error.reason.empty() || error.line < 0) __builtin_trap();
        return;
    }
    // The shown position is the start position with every move replayed.
    Banmen replay = g.StartPosition();
    if (!RedoKifuMoves(replay, g.record().head(), g.record().count())) __builtin_trap();
    if (!(replay == g.position())) __builtin_trap();
}

// Feeds the bytes to one reader of a fresh block and checks the outcome.
inline int ReadAndCheck(const uint8_t* data, size_t size, Reader read) {
    GameData g;
    const Banmen before = g.position();
    KifuMemoryInStream in(std::string(reinterpret_cast<const char*>(data), size));
    RecordError error;
    const int result = (g.*read)(in, &error);
    Check(g, result, error, before, g.record().count());
    return 0;
}

// The moves of a record (result nodes left out) with their seconds.
inline std::string Moves(const GameData& g) {
    std::string s;
    for (const KifuNode* p = g.record().head()->next; p; p = p->next) {
        if (p->move.type != NodeMove) continue;
        s.append(reinterpret_cast<const char*>(&p->move), sizeof p->move);
        s += std::to_string(p->seconds) + ";";
    }
    return s;
}

inline bool SameBoard(Banmen a, const Banmen& b) {
    a.set_code(b.code());  // the readers detect the code afresh
    return a == b;
}

// An accepted record (read by `read`), saved in KIF and in CSA and read back
// by that format's reader, keeps its start position, its moves and their times.
inline void RoundTrip(const uint8_t* data, size_t size, Reader read) {
    GameData g;
    KifuMemoryInStream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!(g.*read)(in, nullptr)) return;
    struct Format {
        int (GameData::*write)(KifuOutStream&, int) const;
        Reader read;
    };
    for (const Format f :
         {Format{&GameData::WriteKif, &GameData::ReadKif}, Format{&GameData::WriteCsa, &GameData::ReadCsa}}) {
        KifuMemoryOutStream out;
        if (!(g.*f.write)(out, 0)) __builtin_trap();
        GameData back;
        KifuMemoryInStream again(out.data());
        if (!(back.*f.read)(again, nullptr)) __builtin_trap();
        if (!SameBoard(back.StartPosition(), g.StartPosition())) __builtin_trap();
        if (Moves(back) != Moves(g)) __builtin_trap();
        if (!SameBoard(back.position(), g.position())) __builtin_trap();
    }
}

}  // namespace recordsfuzz
