// Shell services: help and web pages in the browser, the single-instance
// test, memory and disk figures, the operating system's name.
#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {

// Opens a file or address with the desktop's default application.
bool OpenWithDesktop(const std::string& path_or_url);

// Physical memory in MB (bytes / 2^20), 0 when unknown.
int64_t PhysicalMemoryMb();
// Free space of the file system holding path, in MB; -1 when it cannot be read.
int64_t FreeDiskMb(const std::string& path);
// "Total:..MB+..MB  Avail:..MB+..MB" figures: total and free memory and swap in MB.
struct MemoryFigures {
    int64_t total_mb = 0, total_swap_mb = 0, avail_mb = 0, avail_swap_mb = 0;
};
MemoryFigures ReadMemoryFigures();
// The operating system's name and version for the about box.
std::string OsVersionText();
// The running program's folder with a trailing "/"; empty when unknown.
std::string ExecutableFolder();

// Takes an exclusive lock on the file (made when missing), which the kernel
// releases when the process ends however it ends: the open descriptor, or
// InstanceLockHeld when another open file holds the lock, or
// InstanceLockUnavailable when the file cannot be opened.
inline constexpr int InstanceLockHeld = -1;
inline constexpr int InstanceLockUnavailable = -2;
int LockInstanceFile(const std::string& path);

// One running copy per user and name.  The first copy holds the lock of a
// file in the user's runtime folder (the temporary folder without one) and
// listens; a second copy's Acquire fails and asks the first to come to the
// front (its activate callback runs).  A copy that died leaves no lock.
class SingleInstance : public QObject {
public:
    explicit SingleInstance(const std::string& name);
    ~SingleInstance() override;
    // True for the first copy; false when another copy runs (it has been asked
    // to activate itself).
    bool Acquire(std::function<void()> on_activate);

private:
    std::string name_;
    int lock_fd_ = -1;
    QLocalServer* server_ = nullptr;
    std::function<void()> on_activate_;
};

}  // namespace platform
