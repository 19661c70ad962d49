// The evaluation table file and its cache.
#include "engine/search/sdb.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

SdbCacheSlot SdbCache[2][2] = {{{-1, -1, {}}, {-1, -1, {}}}, {{-1, -1, {}}, {-1, -1, {}}}};
int SdbFileOpenCount = 0;

namespace {

char g_sdb_path[SdbPathMax + 1] = "";

bool ValidKey(int stage, int strategy) {
    return stage >= 0 && stage < StageCount && strategy >= 0 && strategy < SenkeiCount;
}

void EmptySlot(SdbCacheSlot* slot) {
    slot->stage = -1;
    slot->strategy = -1;
}

// Byte offset of block b in the file.
long BlockOffset(int block) { return 3L + static_cast<long>(block) * SdbBlockBytes; }

// Reads block b into raw (729 ints, little-endian); -1 when the file cannot
// be positioned there, else the number of the block's bytes the file holds
// (SdbBlockBytes when the block is whole; raw is filled only then).
int ReadBlock(std::FILE* f, int block, int raw[SdbBlockInts]) {
    if (std::fseek(f, BlockOffset(block), SEEK_SET) != 0) return -1;
    unsigned char bytes[SdbBlockBytes];
    const std::size_t got = std::fread(bytes, 1, SdbBlockBytes, f);
    if (got != static_cast<std::size_t>(SdbBlockBytes)) return static_cast<int>(got);
    for (int i = 0; i < SdbBlockInts; ++i) {
        const unsigned char* p = bytes + 4 * i;
        const std::uint32_t u = static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        raw[i] = static_cast<int>(u);
    }
    return SdbBlockBytes;
}

// A refusal of LoadSdbTables: result 1.
int Refuse(ReadRefusal* why, std::string where, std::int64_t offset, std::string what) {
    return RefuseRead(why, 1, std::move(where), offset, std::move(what));
}

std::string BlockName(int block, int strategy, int stage) {
    return "block " + std::to_string(block) + " (strategy " + std::to_string(strategy) + " " + SenkeiName(strategy) +
           ", stage " + std::to_string(stage) + ")";
}

// Puts a raw block into side's memory order.  Sente's entry for (x, y) is
// row y - 1, column 9 - x; gote's is the half-turned square: row 9 - y,
// column x - 1.
void ToMemoryOrder(const int raw[SdbBlockInts], int side, int table[SdbClassCount][10][10]) {
    std::memset(table, 0, sizeof(int) * SdbClassCount * 100);
    for (int c = 0; c < SdbClassCount; ++c) {
        for (int x = 1; x <= 9; ++x) {
            for (int y = 1; y <= 9; ++y) {
                const int row = side == 0 ? y - 1 : 9 - y;
                const int col = side == 0 ? 9 - x : x - 1;
                table[c][x][y] = raw[c * 81 + row * 9 + col];
            }
        }
    }
}

}  // namespace

bool SetSdbFilePath(const char* path) {
    if (!path) return false;
    const std::size_t n = std::strlen(path);
    if (n > static_cast<std::size_t>(SdbPathMax)) return false;
    std::memcpy(g_sdb_path, path, n + 1);
    return true;
}

const char* GetSdbFilePath() { return g_sdb_path; }

void ResetSdbCache() {
    for (auto& side : SdbCache)
        for (auto& slot : side) EmptySlot(&slot);
}

int FindSdbCache(int stage, const int strategy[2]) {
    int misses = 0;
    for (int s = 0; s < 2; ++s) {
        bool hit = false;
        for (int slot = 0; slot < 2 && !hit; ++slot) {
            const SdbCacheSlot& c = SdbCache[s][slot];
            if (c.strategy >= 0 && c.stage == stage && c.strategy == strategy[s]) {
                std::memcpy(SdbTable[s], c.table, sizeof(c.table));
                hit = true;
            }
        }
        if (!hit) misses |= 1 << s;
    }
    return misses;
}

int UpdateSdbCache(int side, int stage, int strategy) {
    SdbCacheSlot* slots = SdbCache[side & 1];
    int chosen;
    if (slots[0].strategy < 0)
        chosen = 0;
    else if (slots[1].strategy < 0)
        chosen = 1;
    else if (slots[0].stage < stage)
        chosen = 0;
    else
        chosen = 1;
    slots[chosen].stage = stage;
    slots[chosen].strategy = strategy;
    return chosen;
}

int LoadSdbTables(int stage, const int strategy[2], ReadRefusal* why) {
    // Step 1. Both sides' blocks from the cache, when it holds them.
    const int misses = FindSdbCache(stage, strategy);
    if (misses == 0) return 0;
    // A stage or strategy outside the file's layout would seek to a block that
    // does not belong to it.
    if (stage < 0 || stage >= StageCount)
        return Refuse(why, "", -1,
                      "stage " + std::to_string(stage) + " is outside 0.." + std::to_string(StageCount - 1));
    for (int s = 0; s < 2; ++s)
        if ((misses & (1 << s)) && !ValidKey(stage, strategy[s]))
            return Refuse(why, "", -1,
                          std::string(s == 0 ? "sente" : "gote") + "'s strategy " + std::to_string(strategy[s]) +
                              " is outside 0.." + std::to_string(SenkeiCount - 1));
    // Step 2. The file and its magic.
    std::FILE* f = std::fopen(g_sdb_path, "rb");
    if (!f) return Refuse(why, "", -1, std::string("cannot open ") + g_sdb_path + ": " + std::strerror(errno));
    ++SdbFileOpenCount;
    char magic[3];
    const std::size_t magic_bytes = std::fread(magic, 1, 3, f);
    if (magic_bytes != 3 || std::memcmp(magic, "SDB", 3) != 0) {
        std::fclose(f);
        if (magic_bytes != 3)
            return Refuse(why, "header", 0,
                          "the file is " + std::to_string(magic_bytes) + " bytes, shorter than the magic \"SDB\"");
        return Refuse(why, "header", 0, "the file does not start with the magic \"SDB\"");
    }
    // Steps 3 to 5. The missing blocks of sente, then gote, each into the slot
    // chosen for it and put into the side's memory order.
    int raw[SdbBlockInts];
    for (int s = 0; s < 2; ++s) {
        if (!(misses & (1 << s))) continue;
        const int slot = UpdateSdbCache(s, stage, strategy[s]);
        SdbCacheSlot& c = SdbCache[s][slot];
        const int block = strategy[s] * 3 + stage;
        const int got = ReadBlock(f, block, raw);
        if (got != SdbBlockBytes) {
            // Step 6. Never serve an incomplete block later.
            EmptySlot(&c);
            std::fclose(f);
            const std::string where = BlockName(block, strategy[s], stage);
            if (got < 0) return Refuse(why, where, BlockOffset(block), "cannot seek to the block");
            if (got == 0) return Refuse(why, where, BlockOffset(block), "the file ends before the block");
            return Refuse(
                why, where, BlockOffset(block) + got,
                "the file ends " + std::to_string(got) + " bytes into the block of " + std::to_string(SdbBlockBytes));
        }
        ToMemoryOrder(raw, s, c.table);
        std::memcpy(SdbTable[s], c.table, sizeof(c.table));
    }
    std::fclose(f);
    return 0;
}
