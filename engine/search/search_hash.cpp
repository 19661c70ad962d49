/*
 * Keeps a fixed pool of entries threaded into bucket chains, so storing never allocates. A store
 * first looks the position up and updates a match in place; otherwise it takes the next pool slot
 * and links it at the head of its bucket. Clearing resets only the heads and the count, which is
 * enough because lookups start from the heads.
 */
#include "engine/search/search_hash.h"

SearchHashType SearchHash;

void ClearSearchHash() {
    for (auto& h : SearchHash.heads) h = nullptr;
    SearchHash.count = 0;
}

SearchHashEntry* FindSearchHash(const SearchKey& key, int ply_key, int move_key) {
    for (SearchHashEntry* e = SearchHash.heads[SearchHashBucket(key.w0, key.w1)]; e; e = e->next) {
        if (e->w0 == key.w0 && e->w1 == key.w1 && e->move_key == move_key && e->ply_key == ply_key) return e;
    }
    return nullptr;
}

SearchHashEntry* StoreSearchHash(const SearchKey& key, int ply_key, int move_key, int value, int extension, int move,
                                 int kind) {
    if (SearchHashEntry* e = FindSearchHash(key, ply_key, move_key)) {
        // A zero leaves the stored field alone, so recording a best reply with value 0 does not
        // wipe an earlier mate mark.
        if (value != 0) e->value = std::uint16_t(value);
        if (extension != 0) e->extension = std::uint8_t(extension);
        e->move = move;
        e->kind = std::uint8_t(kind);
        return e;
    }
    if (SearchHash.count >= SearchHashCapacity) return nullptr;
    SearchHashEntry* e = &SearchHash.entries[SearchHash.count++];
    e->w0 = key.w0;
    e->w1 = key.w1;
    e->value = std::uint16_t(value);
    e->ply_key = std::int8_t(ply_key);
    e->move_key = std::int8_t(move_key);
    e->extension = std::uint8_t(extension);
    e->kind = std::uint8_t(kind);
    e->move = move;
    const int b = SearchHashBucket(key.w0, key.w1);
    e->next = SearchHash.heads[b];
    SearchHash.heads[b] = e;
    return e;
}
