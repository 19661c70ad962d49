// Fuzz target: the CSA reader on arbitrary bytes.  A refused load must leave
// the block as it was; an accepted one must leave record and position in step
// and come back whole when saved in KIF or CSA and read again.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/records_fuzz_check.h"

namespace {

// The moves of a record (result nodes left out) with their seconds.
std::string Moves(const GameData& g) {
    std::string s;
    for (const KifuNode* p = g.record().head()->next; p; p = p->next) {
        if (p->move.type != kNodeMove) continue;
        s.append(reinterpret_cast<const char*>(&p->move), sizeof p->move);
        s += std::to_string(p->seconds) + ";";
    }
    return s;
}

bool SameBoard(Banmen a, const Banmen& b) {
    a.set_code(b.code());  // the readers detect the code afresh
    return a == b;
}

// An accepted record, saved in KIF and in CSA and read back by the same
// format's reader, keeps its start position, its moves and their times.
void RoundTrip(const uint8_t* data, size_t size) {
    GameData g;
    KifuMemoryInStream in(std::string(reinterpret_cast<const char*>(data), size));
    if (!g.ReadCsa(in)) return;
    struct Format {
        int (GameData::*write)(KifuOutStream&, int) const;
        int (GameData::*read)(KifuInStream&);
    };
    for (const Format f : {Format{&GameData::WriteKif, &GameData::ReadKif},
                           Format{&GameData::WriteCsa, &GameData::ReadCsa}}) {
        KifuMemoryOutStream out;
        if (!(g.*f.write)(out, 0)) __builtin_trap();
        GameData back;
        KifuMemoryInStream again(out.data());
        if (!(back.*f.read)(again)) __builtin_trap();
        if (!SameBoard(back.StartPosition(), g.StartPosition())) __builtin_trap();
        if (Moves(back) != Moves(g)) __builtin_trap();
        if (!SameBoard(back.position(), g.position())) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RoundTrip(data, size);
    return recordsfuzz::ReadAndCheck(data, size, &GameData::ReadCsa);
}
