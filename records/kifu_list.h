// The record of a game: a doubly linked list of nodes under a head node, one
// node per move or result, each with its notation text.
#pragma once

#include <string>

#include "records/banmen.h"
#include "records/kifu_list_sink.h"
#include "records/kifu_move.h"

struct KifuNode {
    KifuMove move;
    KifuNode* previous = nullptr;
    KifuNode* next = nullptr;
    int number = 0;     // the head 0, each node the one before it + 1
    int strategy = 0;   // Senkei the computer reported with the move
    int predicted = 0;  // predicted reply, yosoku encoding; 0 none
    int seconds = 0;    // time used, whole seconds
    std::string text;   // notation, UTF-8

    KifuNode() = default;
    KifuNode(const KifuMove& m, int secs) : move(m), seconds(secs) {}
    KifuNode(const KifuNode& o)
        : move(o.move),
          number(o.number),
          strategy(o.strategy),
          predicted(o.predicted),
          seconds(o.seconds),
          text(o.text) {}
    KifuNode& operator=(const KifuNode&) = delete;

    // Links node after this one, numbers it and builds its text against
    // position (the position before node's move).
    void SetNext(const Banmen& position, KifuNode* node);
};

class KifuList {
public:
    KifuList();
    KifuList(const KifuList& other);
    KifuList& operator=(const KifuList&) = delete;
    ~KifuList();

    void Clear();
    // Appends a node for move; position must be the one before the move.
    KifuNode* Append(const KifuMove& move, const Banmen& position, int seconds);
    // Unlinks the last node and hands it to the caller; null when empty.
    KifuNode* RemoveLast();
    KifuNode* GetNode(int n);
    const KifuNode* GetNode(int n) const { return const_cast<KifuList*>(this)->GetNode(n); }

    // 0, or 11, 13 or 14 for a repetition ending in current.
    int CheckSennichite(const Banmen& current) const;
    void WriteText(KifuListSink& sink) const;

    KifuNode* head() { return &head_; }
    const KifuNode* head() const { return &head_; }
    KifuNode* tail() { return tail_; }
    const KifuNode* tail() const { return tail_; }
    // Counts the head: 1 for an empty record.
    int count() const { return count_; }

private:
    KifuNode head_;
    KifuNode* tail_;
    int count_ = 1;
};

// Takes back up to n nodes, from `from` towards the head.  1, or 0 at the
// first refused move.
int UndoKifuMoves(Banmen& position, KifuNode* from, int n);
// Replays up to n nodes after `after`.  1, or 0 at the first refused move.
int RedoKifuMoves(Banmen& position, KifuNode* after, int n);
