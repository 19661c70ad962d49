// Helpers of the computer interface's tests: a window that records what is
// posted to it, a dialog seam that records the thread each box was shown on,
// a small game to think on, and time bounds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "app/computer/comp_call.h"
#include "platform/dialogs.h"
#include "platform/qt_app.h"
#include "platform/window.h"

namespace comp_test {

struct Posted {
    uint32_t message;
    uintptr_t wparam;
};

class Receiver : public platform::Window {
public:
    std::vector<Posted> posted;
    int Count(uint32_t message) const {
        int n = 0;
        for (const auto& p : posted) n += p.message == message;
        return n;
    }

protected:
    intptr_t OnMessage(uint32_t message, uintptr_t wparam, intptr_t) override {
        posted.push_back({message, wparam});
        return 0;
    }
};

class ThreadDialogs : public platform::DialogSeam {
public:
    struct Box {
        std::string text;
        unsigned flags;
        std::thread::id thread;
    };
    int MessageBox(QWidget*, const std::string& text, const std::string&, unsigned flags) override {
        std::lock_guard<std::mutex> hold(mutex_);
        boxes_.push_back({text, flags, std::this_thread::get_id()});
        return platform::IDOK;
    }
    bool AskFileName(QWidget*, const platform::FileDialogRequest&, std::string&) override { return false; }
    void Clear() {
        std::lock_guard<std::mutex> hold(mutex_);
        boxes_.clear();
    }
    std::vector<Box> Boxes() {
        std::lock_guard<std::mutex> hold(mutex_);
        return boxes_;
    }

private:
    std::mutex mutex_;
    std::vector<Box> boxes_;
};

inline int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds f took.
template <class F>
int64_t Timed(F f) {
    const int64_t start = NowMs();
    f();
    return NowMs() - start;
}

inline bool WaitForState(int state, int timeout_ms = 3000) {
    const int64_t end = NowMs() + timeout_ms;
    while (EngineState.load() != state) {
        if (NowMs() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs posted messages for ms.
inline void PumpFor(int ms) {
    const int64_t end = NowMs() + ms;
    while (NowMs() < end) platform::PumpEvents(5);
}

inline int Packed(int ff, int fr, int tf, int tr, int promote = 0) {
    return ff | fr << 4 | tf << 8 | tr << 12 | promote << 16;
}

// A game on the even start: moves played on the position and appended to
// the record.
struct Game {
    Banmen position;
    KifuList record;

    Game() { position.Init(Hirate); }
    // Plays a board move; false when it is refused.
    bool Play(int ff, int fr, int tf, int tr, int strategy = 0, int predicted = 0) {
        KifuMove m;
        m.Set(ff, fr, tf, tr, 0, 0, 0, NodeMove);
        if (!position.CompleteMove(m)) return false;
        const Banmen before = position;
        if (!position.DoMove(m, 1)) return false;
        KifuNode* n = record.Append(m, before, 0);
        n->strategy = strategy;
        n->predicted = predicted;
        return true;
    }
};

// The computer (sente) has played 7g7f and predicts 3c3d.
inline Game AfterComputerMove() {
    Game g;
    g.Play(7, 7, 7, 6, 2, Packed(3, 3, 3, 4));
    return g;
}

}  // namespace comp_test
