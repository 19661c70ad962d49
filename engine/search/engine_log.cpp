// The engine's LOG and TREE files.
#include "engine/search/engine_log.h"

#include <cstdarg>
#include <mutex>

#include "platform/sync.h"

namespace {

// One lock guards both file pointers and every write made through EngineLog.
platform::CriticalSection g_lock;
std::FILE* g_log = nullptr;
std::FILE* g_tree = nullptr;

bool OpenText(std::FILE** file, const std::string& path) {
    std::lock_guard<platform::CriticalSection> hold(g_lock);
    // The old file is closed before the new one is tried, so a failed open leaves none open.
    if (*file) std::fclose(*file);
    *file = std::fopen(path.c_str(), "w");
    return *file != nullptr;
}

void CloseText(std::FILE** file) {
    std::lock_guard<platform::CriticalSection> hold(g_lock);
    if (*file) std::fclose(*file);
    *file = nullptr;
}

}  // namespace

bool EngineLogOpen(const std::string& path) { return OpenText(&g_log, path); }
void EngineLogClose() { CloseText(&g_log); }

bool EngineLogIsOpen() {
    std::lock_guard<platform::CriticalSection> hold(g_lock);
    return g_log != nullptr;
}

int EngineLog(const char* format, ...) {
    std::lock_guard<platform::CriticalSection> hold(g_lock);
    // Tested under the same lock as the write, so another thread cannot close the file in between.
    if (!g_log) return 0;
    va_list args;
    va_start(args, format);
    std::vfprintf(g_log, format, args);
    va_end(args);
    // Flushed after each call, so a line does not stay in the stdio buffer if the program dies.
    std::fflush(g_log);
    return 0;
}

bool EngineTreeOpen(const std::string& path) { return OpenText(&g_tree, path); }
void EngineTreeClose() { CloseText(&g_tree); }

// The lock covers only reading the pointer; it must not be used after EngineTreeClose.
std::FILE* EngineTreeFile() {
    std::lock_guard<platform::CriticalSection> hold(g_lock);
    return g_tree;
}
