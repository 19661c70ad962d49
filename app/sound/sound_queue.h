// A locked first-in first-out queue of PCM buffers: a circular doubly linked
// list under a sentinel (its previous link the newest node, its next link the
// oldest).  Nodes own their buffers.
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/sync.h"

struct SoundNode {
    int size = 0;               // byte count
    uint8_t* buffer = nullptr;  // owned, from new[]
    SoundNode* prev = nullptr;
    SoundNode* next = nullptr;
};

class SoundQueue {
public:
    SoundQueue();
    ~SoundQueue();
    SoundQueue(const SoundQueue&) = delete;
    SoundQueue& operator=(const SoundQueue&) = delete;

    // Appends a new node taking the buffer; false (buffer freed) when the
    // node cannot be allocated.
    bool Push(int size, uint8_t* buffer);
    void PushNode(SoundNode* node);
    // Removes and returns the oldest node (the caller owns it), or null.
    SoundNode* Pop();
    // Frees every node and its buffer, newest first.
    void Clear();
    // Read without the lock by the read-out waiting thread.
    int Count() const { return count_.load(); }

    static void FreeNode(SoundNode* node);

private:
    platform::CriticalSection lock_;
    SoundNode sentinel_;
    std::atomic<int> count_{0};
};
