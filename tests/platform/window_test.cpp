#include "platform/window.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/qt_app.h"

namespace {

struct Got {
    uint32_t message;
    uintptr_t w;
    intptr_t l;
};

class Recorder : public platform::Window {
public:
    std::vector<Got> messages;
    std::vector<uintptr_t> ticks;
    uintptr_t kill_on_tick = 0;

protected:
    intptr_t OnMessage(uint32_t m, uintptr_t w, intptr_t l) override {
        messages.push_back({m, w, l});
        if (m == platform::WM_USER + 1 && w < 3) PostMessage(m, w + 1, l);  // posts from a handler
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
    t.join();
    ASSERT_TRUE(platform::PumpUntil([&] { return r.messages.size() == 100; }, 2000));
    for (int i = 0; i < 100; ++i) EXPECT_EQ(r.messages[i].w, static_cast<uintptr_t>(i));
}

TEST_F(WindowTest, SendMessageRunsAtOnce) {
    Recorder r;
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
    const auto sevens = count(7);
    ASSERT_TRUE(platform::PumpUntil([&] { return count(1000) >= 8; }, 3000));
    EXPECT_EQ(count(7), sevens);
    for (uintptr_t id : r.ticks) EXPECT_TRUE(id == 7 || id == 1000);
    // A timer killed from its own handler fires once.
    r.ticks.clear();
    r.kill_on_tick = 1000;
    ASSERT_TRUE(platform::PumpUntil([&] { return count(1000) >= 1; }, 3000));
    platform::PumpUntil([] { return false; }, 40);
    EXPECT_EQ(count(1000), 1);
    EXPECT_FALSE(r.HasTimer(1000));
}

TEST_F(WindowTest, SettingATimerAgainRestartsIt) {
    Recorder r;
    ASSERT_TRUE(r.SetTimer(3, 10000));
    ASSERT_TRUE(r.SetTimer(3, 5));  // replaces the slow one
    ASSERT_TRUE(platform::PumpUntil([&] { return r.ticks.size() >= 2; }, 3000));
    r.KillTimer(3);
}

TEST_F(WindowTest, MessagesToADestroyedWindowAreDropped) {
    auto* r = new Recorder;
    r->PostMessage(platform::WM_USER + 5);
    delete r;
    platform::PumpEvents(10);  // must not reach the deleted window
    SUCCEED();
}

}  // namespace
