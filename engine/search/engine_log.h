// The engine's two text files: the LOG file, where the entries and the think
// write what they do ("load jouseki:...", "GetMaxTimePly:(...)"), and the
// TREE file kept for the search's tree dumps.  Both are optional: with no
// file open nothing is written.  The search's own diagnostics go to
// DebugPrint (engine/board/debug.h), not here.
//
// The interface thread writes to the log too (ContinuePondering), so each
// line is written under a lock.
#pragma once

#include <cstdio>
#include <string>

// Opens (truncates) the log file; false when it cannot be opened.  A file
// already open is closed first.
bool EngineLogOpen(const std::string& path);
void EngineLogClose();
bool EngineLogIsOpen();
// printf-style; writes to the log file when one is open; returns 0.
int EngineLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The TREE file, the same way; EngineTreeFile is null when none is open.
bool EngineTreeOpen(const std::string& path);
void EngineTreeClose();
std::FILE* EngineTreeFile();
