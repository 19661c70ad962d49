// The shell services: memory and disk figures, folders, and the single
// running instance.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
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

// Two users' runs (two runtime folders) do not meet: a second copy of the
// first asks the first, never a copy that holds the other folder's lock.
TEST(Shell, ASecondCopyReachesTheCopyHoldingItsLock) {
    platform::EnsureApplication();
    const std::string name = "suirei-folders-" + std::to_string(getpid());
    const std::filesystem::path base = testing::TempDir();
    const std::string folder_a = (base / "runtime_a").string(), folder_b = (base / "runtime_b").string();
    std::filesystem::create_directories(folder_a);
    std::filesystem::create_directories(folder_b);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    const std::string saved = old ? old : "";
    int activated_a = 0, activated_b = 0;
    setenv("XDG_RUNTIME_DIR", folder_a.c_str(), 1);
    platform::SingleInstance first_a(name);
    ASSERT_TRUE(first_a.Acquire([&] { ++activated_a; }));
    setenv("XDG_RUNTIME_DIR", folder_b.c_str(), 1);
    platform::SingleInstance first_b(name);
    ASSERT_TRUE(first_b.Acquire([&] { ++activated_b; }));
    setenv("XDG_RUNTIME_DIR", folder_a.c_str(), 1);
    {
        platform::SingleInstance second_a(name);
        EXPECT_FALSE(second_a.Acquire([] {}));
    }
    if (old)
        setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        unsetenv("XDG_RUNTIME_DIR");
    EXPECT_TRUE(platform::PumpUntil([&] { return activated_a == 1; }, 3000));
    platform::PumpEvents(100);
    EXPECT_EQ(activated_b, 0);
}

// The lock of a copy that dies (a crash, a kill) goes with it: the next
// start is not kept out.
TEST(Shell, TheInstanceLockGoesWithAProcessThatDies) {
    const std::string path =
        (std::filesystem::path(testing::TempDir()) / ("suirei-lock-" + std::to_string(getpid()) + ".lock")).string();
    std::filesystem::remove(path);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only calls that are safe after a fork: open, flock, write, pause.
        const int fd = platform::LockInstanceFile(path);
        const char answer = fd >= 0 ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(2);
        for (;;) pause();
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');
    EXPECT_EQ(platform::LockInstanceFile(path), platform::InstanceLockHeld);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    const int fd = platform::LockInstanceFile(path);
    EXPECT_GE(fd, 0);
    // Held again by this process: a second open of the file is refused.
    EXPECT_EQ(platform::LockInstanceFile(path), platform::InstanceLockHeld);
    if (fd >= 0) close(fd);
    EXPECT_EQ(platform::LockInstanceFile("/nonexistent/folder/x.lock"), platform::InstanceLockUnavailable);
    std::filesystem::remove(path);
}

}  // namespace
