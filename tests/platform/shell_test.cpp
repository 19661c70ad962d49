// The shell services: memory and disk figures, folders, and the single
// running instance.
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "platform/qt_app.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace {

TEST(Shell, MemoryDiskAndFolders) {
    EXPECT_GT(platform::PhysicalMemoryMb(), 0);
    EXPECT_GE(platform::FreeDiskMb("/"), 0);
    EXPECT_EQ(platform::FreeDiskMb("/nonexistent/folder"), -1);
    const auto m = platform::ReadMemoryFigures();
    EXPECT_GE(m.total_mb, m.avail_mb);
    EXPECT_FALSE(platform::OsVersionText().empty());
    const std::string exe = platform::ExecutableFolder();
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(exe.back(), '/');
}

TEST(Shell, SecondInstanceActivatesTheFirst) {
    platform::EnsureApplication();
    const std::string name = "suirei-test-" + std::to_string(getpid());
    int activated = 0;
    platform::SingleInstance first(name);
    ASSERT_TRUE(first.Acquire([&] { ++activated; }));
    {
        platform::SingleInstance second(name);
        EXPECT_FALSE(second.Acquire([] {}));
    }
    ASSERT_TRUE(platform::PumpUntil([&] { return activated == 1; }, 3000));
}

}  // namespace
