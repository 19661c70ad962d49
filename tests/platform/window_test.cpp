/*
 * Exercises a window layer on Qt that offers posted and sent messages, timers and window handles.
 * Posts wait in a queue until PumpUntil runs the event loop on the windows' thread, whereas a sent
 * message calls the handler directly and returns its result. The window subclasses here record
 * what their handlers receive, and the tests pump until a condition holds or a time limit passes,
 * then inspect the record. Handles matter most when a window closes: a post through an old handle
 * must fail and must not reach a later window.
 */
#include "platform/window.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QWidget>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/qt_app.h"

namespace {

struct Got {
    uint32_t message;
    uintptr_t w;
    intptr_t l;
};

// Keeps what arrives in order of arrival. The handlers run on the thread that pumps, so the
// vectors need no lock as long as that same thread reads them.
class Recorder : public platform::Window {
public:
    std::vector<Got> messages;
    std::vector<uintptr_t> ticks;
    // Zero means no timer is killed from its handler; the tests use nonzero ids.
    uintptr_t kill_on_tick = 0;

protected:
    intptr_t OnMessage(uint32_t m, uintptr_t w, intptr_t l) override {
        messages.push_back({m, w, l});
        // One post with w = 0 grows into four messages, w = 0, 1, 2 and 3, each posted while the
        // one before it is handled.
        if (m == platform::WM_USER + 1 && w < 3) PostMessage(m, w + 1, l);  // posts from a handler
        // A result that depends on w lets a sender check that the handler's own answer came back.
        return static_cast<intptr_t>(w) * 2;
    }
    void OnTimer(uintptr_t id) override {
        ticks.push_back(id);
        if (id == kill_on_tick) KillTimer(id);
    }
};

class WindowTest : public testing::Test {
protected:
    void SetUp() override { platform::EnsureApplication(); }
};

TEST_F(WindowTest, PostedMessagesArriveInOrderWithTheirParameters) {
    Recorder r;
    // The negative third argument checks that the sign survives the queue.
    for (int i = 0; i < 50; ++i) ASSERT_TRUE(r.PostMessage(platform::WM_USER + 0x85, i, -i));
    EXPECT_TRUE(r.messages.empty());  // nothing until the loop runs
    ASSERT_TRUE(platform::PumpUntil([&] { return r.messages.size() == 50; }, 2000));
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(r.messages[i].message, platform::WM_USER + 0x85);
        EXPECT_EQ(r.messages[i].w, static_cast<uintptr_t>(i));
        EXPECT_EQ(r.messages[i].l, -i);
    }
}

TEST_F(WindowTest, MessagesPostedFromAHandlerComeAfterThoseWaiting) {
    Recorder r;
    r.PostMessage(platform::WM_USER + 1, 0);
    r.PostMessage(platform::WM_USER + 2, 0);
    // Five in all: the two posted here and the three follow-ups from the handler. The first
    // follow-up is queued while message 2 is still waiting, so it comes after it.
    ASSERT_TRUE(platform::PumpUntil([&] { return r.messages.size() == 5; }, 2000));
    std::vector<std::pair<uint32_t, uintptr_t>> seen;
    for (const Got& g : r.messages) seen.emplace_back(g.message - platform::WM_USER, g.w);
    EXPECT_EQ(seen, (std::vector<std::pair<uint32_t, uintptr_t>>{{1, 0}, {2, 0}, {1, 1}, {1, 2}, {1, 3}}));
}

TEST_F(WindowTest, PostsFromAnotherThreadArriveOnTheWindowsThreadInOrder) {
    Recorder r;
    std::thread t([&] {
        for (int i = 0; i < 100; ++i) r.PostMessage(platform::WM_USER + 0x86, i);
    });
    // Joining first means the whole hundred is queued before the loop runs, so the order seen is
    // the order of posting.
    t.join();
    ASSERT_TRUE(platform::PumpUntil([&] { return r.messages.size() == 100; }, 2000));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.messages[i].w, static_cast<uintptr_t>(i));
}

TEST_F(WindowTest, SendMessageRunsAtOnce) {
    Recorder r;
    // No pumping takes place: the handler has run by the time the call returns, with 21 × 2 = 42
    // as its result.
    EXPECT_EQ(r.SendMessage(platform::WM_USER + 9, 21), 42);
    ASSERT_EQ(r.messages.size(), 1u);
}

TEST_F(WindowTest, TimersFireByIdUntilKilled) {
    Recorder r;
    ASSERT_TRUE(r.SetTimer(7, 5));
    ASSERT_TRUE(r.SetTimer(1000, 5));
    EXPECT_TRUE(r.HasTimer(7));
    auto count = [&](uintptr_t id) { return std::count(r.ticks.begin(), r.ticks.end(), id); };
    ASSERT_TRUE(platform::PumpUntil([&] { return count(7) >= 3 && count(1000) >= 3; }, 3000));
    EXPECT_TRUE(r.KillTimer(7));
    EXPECT_FALSE(r.KillTimer(7));
    EXPECT_FALSE(r.HasTimer(7));
    // The count is frozen here, and the timer still running serves as a clock: five or more
    // further ticks of 1000 give a surviving timer 7 time to show itself.
    const auto sevens = count(7);
    ASSERT_TRUE(platform::PumpUntil([&] { return count(1000) >= 8; }, 3000));
    EXPECT_EQ(count(7), sevens);
    for (uintptr_t id : r.ticks) EXPECT_TRUE(id == 7 || id == 1000);
    // A timer killed from its own handler fires once.
    r.ticks.clear();
    r.kill_on_tick = 1000;
    ASSERT_TRUE(platform::PumpUntil([&] { return count(1000) >= 1; }, 3000));
    // A condition that never holds turns the call into a plain 40 ms of event handling, enough for
    // several more ticks at a 5 ms interval.
    platform::PumpUntil([] { return false; }, 40);
    EXPECT_EQ(count(1000), 1);
    EXPECT_FALSE(r.HasTimer(1000));
}

TEST_F(WindowTest, SettingATimerAgainRestartsIt) {
    Recorder r;
    // Ten seconds is beyond the 3000 ms limit below, so two ticks can arrive in time only if the
    // second call took effect.
    ASSERT_TRUE(r.SetTimer(3, 10000));
    ASSERT_TRUE(r.SetTimer(3, 5));  // replaces the slow one
    ASSERT_TRUE(platform::PumpUntil([&] { return r.ticks.size() >= 2; }, 3000));
    r.KillTimer(3);
}

TEST_F(WindowTest, APostToAClosedWindowFailsAndReachesNoOtherWindow) {
    auto r = std::make_unique<Recorder>();
    const platform::WindowHandle closed = r->Handle();
    EXPECT_TRUE(platform::IsWindow(closed));
    // Success means the message was queued, not that it will be delivered; the window is destroyed
    // before the loop runs.
    ASSERT_TRUE(platform::PostMessage(closed, platform::WM_USER + 5));  // queued while it lives
    r.reset();
    EXPECT_FALSE(platform::IsWindow(closed));
    EXPECT_FALSE(platform::PostMessage(closed, platform::WM_USER + 6));
    EXPECT_FALSE(platform::PostMessage(platform::NoWindow, platform::WM_USER + 6));
    // A window made afterwards has a handle of its own and receives nothing
    // meant for the closed one, queued or late.
    Recorder next;
    EXPECT_NE(next.Handle(), closed);
    EXPECT_FALSE(platform::PostMessage(closed, platform::WM_USER + 7));
    platform::PumpUntil([] { return false; }, 30);
    EXPECT_TRUE(next.messages.empty());
}

TEST_F(WindowTest, PostsRacingTheWindowsCloseNeverReachAClosedOne) {
    // A worker posts to whatever window is current while the windows' thread
    // opens and closes them; each post either reaches its window or fails.
    std::atomic<platform::WindowHandle> current{platform::NoWindow};
    std::atomic<bool> done{false};
    std::atomic<int> refused{0};
    std::thread worker([&] {
        while (!done.load()) {
            if (!platform::PostMessage(current.load(), platform::WM_USER + 0x87, 1)) refused.fetch_add(1);
        }
    });
    int delivered = 0;
    for (int round = 0; round < 200; ++round) {
        auto r = std::make_unique<Recorder>();
        current.store(r->Handle());
        // Each round waits for at least one message, which is why 200 rounds guarantee a total of
        // 200 or more.
        ASSERT_TRUE(platform::PumpUntil([&] { return !r->messages.empty(); }, 2000));
        // Withdrawn before the window is destroyed at the end of the round, so later loads get
        // NoWindow; a post with a handle loaded earlier can still be on its way.
        current.store(platform::NoWindow);
        delivered += static_cast<int>(r->messages.size());
        for (const Got& g : r->messages) ASSERT_EQ(g.message, platform::WM_USER + 0x87);
    }
    done.store(true);
    worker.join();
    platform::PumpUntil([] { return false; }, 20);  // late events for closed windows go nowhere
    // Refusals come from posts made between rounds, with NoWindow or a handle that has just
    // closed.
    EXPECT_GT(refused.load(), 0);
    EXPECT_GE(delivered, 200);
}

// A widget and a dialog receive posted messages and timers through the
// layer's base, beside their Qt class.
class MessageWidget : public QWidget, public platform::Window {
public:
    std::vector<uint32_t> messages;
    int ticks = 0;

protected:
    intptr_t OnMessage(uint32_t m, uintptr_t, intptr_t) override {
        messages.push_back(m);
        return 0;
    }
    void OnTimer(uintptr_t) override { ++ticks; }
};

// Stores the parameter of a single message number, so other messages cannot disturb the check.
class MessageDialog : public QDialog, public platform::Window {
public:
    int got = 0;

protected:
    intptr_t OnMessage(uint32_t m, uintptr_t w, intptr_t) override {
        if (m == platform::WM_USER + 0x90) got = static_cast<int>(w);
        return 0;
    }
};

TEST_F(WindowTest, WidgetsAndDialogsReceiveMessagesAndTimers) {
    MessageWidget widget;
    MessageDialog dialog;
    // The handles are read on this thread and captured by value, so the worker uses no widget or
    // dialog.
    std::thread t([&, wh = widget.Handle(), dh = dialog.Handle()] {
        platform::PostMessage(wh, platform::WM_USER + 0x91);
        platform::PostMessage(dh, platform::WM_USER + 0x90, 33);
    });
    t.join();
    ASSERT_TRUE(widget.SetTimer(4, 5));
    // Waits for all three results together because the test relies on no order between the posts
    // and the timer ticks.
    ASSERT_TRUE(platform::PumpUntil(
        [&] { return widget.messages.size() == 1 && dialog.got == 33 && widget.ticks >= 2; }, 3000));
    EXPECT_EQ(widget.messages[0], platform::WM_USER + 0x91);
}

}  // namespace
