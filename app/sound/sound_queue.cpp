#include "app/sound/sound_queue.h"

#include <mutex>
#include <new>

SoundQueue::SoundQueue() { sentinel_.prev = sentinel_.next = &sentinel_; }

SoundQueue::~SoundQueue() { Clear(); }

void SoundQueue::FreeNode(SoundNode* node) {
    if (!node) return;
    delete[] node->buffer;
    delete node;
}

bool SoundQueue::Push(int size, uint8_t* buffer) {
    auto* node = new (std::nothrow) SoundNode;
    if (!node) {
        delete[] buffer;
        return false;
    }
    node->size = size;
    node->buffer = buffer;
    PushNode(node);
    return true;
}

void SoundQueue::PushNode(SoundNode* node) {
    std::lock_guard<platform::CriticalSection> g(lock_);
    node->prev = sentinel_.prev;
    node->next = &sentinel_;
    sentinel_.prev->next = node;
    sentinel_.prev = node;
    count_.fetch_add(1);
}

SoundNode* SoundQueue::Pop() {
    if (count_.load() == 0) return nullptr;
    std::lock_guard<platform::CriticalSection> g(lock_);
    if (count_.load() == 0) return nullptr;
    SoundNode* node = sentinel_.next;
    sentinel_.next = node->next;
    node->next->prev = &sentinel_;
    node->prev = node->next = nullptr;
    count_.fetch_sub(1);
    return node;
}

void SoundQueue::Clear() {
    std::lock_guard<platform::CriticalSection> g(lock_);
    SoundNode* node = sentinel_.prev;
    while (node != &sentinel_) {
        SoundNode* prev = node->prev;
        FreeNode(node);
        node = prev;
    }
    sentinel_.prev = sentinel_.next = &sentinel_;
    count_.store(0);
}
