/*
 * Answers questions about the system and detects a second running copy of the program. In Acquire
 * the file lock decides who is first; the local socket beside it only carries the request to come
 * forward. The first copy keeps the descriptor open and listens, while a later one connects,
 * writes and returns false. Connections reach on_activate_ through Qt's event loop, so the first
 * copy must be running one.
 */
#include "platform/shell.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QUrl>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace platform {

bool OpenWithDesktop(const std::string& path_or_url) {
    const QString s = QString::fromStdString(path_or_url);
    // Text holding "://" is taken as an address; anything else is a local path.
    const QUrl url = s.contains(QLatin1String("://")) ? QUrl(s) : QUrl::fromLocalFile(s);
    return QDesktopServices::openUrl(url);
}

int64_t PhysicalMemoryMb() {
    struct sysinfo si;
    if (sysinfo(&si) != 0) return 0;
    // totalram counts units of mem_unit bytes: 2097152 units of 4096 bytes give 8192 MB.
    return static_cast<int64_t>(si.totalram) * si.mem_unit / (1 << 20);
}

int64_t FreeDiskMb(const std::string& path) {
    struct statvfs st;
    if (statvfs(path.c_str(), &st) != 0) return -1;
    // f_bavail leaves out blocks reserved for root, so this is what an ordinary user can still
    // fill.
    return static_cast<int64_t>(st.f_bavail) * static_cast<int64_t>(st.f_frsize) / (1 << 20);
}

MemoryFigures ReadMemoryFigures() {
    MemoryFigures m;
    struct sysinfo si;
    if (sysinfo(&si) != 0) return m;
    const int64_t u = si.mem_unit;
    m.total_mb = static_cast<int64_t>(si.totalram) * u / (1 << 20);
    m.total_swap_mb = static_cast<int64_t>(si.totalswap) * u / (1 << 20);
    m.avail_mb = static_cast<int64_t>(si.freeram + si.bufferram) * u / (1 << 20);
    m.avail_swap_mb = static_cast<int64_t>(si.freeswap) * u / (1 << 20);
    return m;
}

std::string OsVersionText() {
    return (QSysInfo::prettyProductName() + QLatin1Char(' ') + QSysInfo::kernelVersion()).toStdString();
}

std::string ExecutableFolder() {
    char buf[8192];
    // readlink adds no terminator, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return std::string();
    std::string path(buf, static_cast<size_t>(n));
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return path.substr(0, slash + 1);
}

int LockInstanceFile(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of programs started from here, which could otherwise hold
    // the lock after this process ends.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return InstanceLockUnavailable;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because close may change errno.
        const int why = errno;
        close(fd);
        return why == EWOULDBLOCK ? InstanceLockHeld : InstanceLockUnavailable;
    }
    return fd;
}

SingleInstance::SingleInstance(const std::string& name) : name_(name) {}

SingleInstance::~SingleInstance() {
    if (server_) server_->close();
    // Closing the descriptor releases the lock; a negative value means none was taken.
    if (lock_fd_ >= 0) close(lock_fd_);
}

bool SingleInstance::Acquire(std::function<void()> on_activate) {
    const QString base =
        QString::fromStdString(name_) + QLatin1Char('-') + QString::number(static_cast<qulonglong>(getuid()));
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const QDir folder = runtime && *runtime && QDir(QString::fromLocal8Bit(runtime)).exists()
                            ? QDir(QString::fromLocal8Bit(runtime))
                            : QDir::temp();
    const int fd = LockInstanceFile(folder.filePath(base + QLatin1String(".lock")).toStdString());
    // The socket lies beside the lock, so a copy reaches the one holding it.
    const QString socket_path = folder.filePath(base + QLatin1String(".socket"));
    if (fd == InstanceLockHeld) {
        QLocalSocket socket;
        socket.connectToServer(socket_path);
        if (socket.waitForConnected(500)) {
            socket.write("activate\n");
            socket.waitForBytesWritten(500);
            socket.disconnectFromServer();
        }
        return false;
    }
    // A lock file that cannot be made (a read-only folder) must not keep the
    // program from starting: it runs without the test.
    lock_fd_ = fd;
    on_activate_ = std::move(on_activate);
    // A socket file left by a copy that crashed would make listen fail. A copy that finds the lock
    // held has already returned, so it leaves the holder's socket alone.
    QLocalServer::removeServer(socket_path);
    server_ = new QLocalServer(this);
    QObject::connect(server_, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several connections, so the queue is drained. The connection
        // itself is the request; the bytes sent are not read.
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            QObject::connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (on_activate_) on_activate_();
        }
    });
    server_->listen(socket_path);
    return true;
}

}  // namespace platform
