// The engine's debug text.  Every engine diagnostic goes through DebugPrint,
// which prints nothing; a test (or a developer tool) may attach a sink that
// receives the formatted text.
#pragma once

#include <string>

#include "engine/board/kyokumen.h"
#include "engine/board/sashite.h"

// printf-style; returns 0.  Writes nothing unless a sink is attached.
int DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

using DebugSinkFn = void (*)(void* context, const char* text);
// Attaches a sink (nullptr detaches).
void SetDebugSink(DebugSinkFn sink, void* context);

// Collects DebugPrint text while it lives (restores the previous sink after).
class DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

private:
    static void Sink(void* context, const char* text);
    std::string text_;
    DebugSinkFn saved_sink_;
    void* saved_context_;
};

void PrintSashite(const Sashite& s);
void PrintSashiteLine(const Sashite& s);
void PrintSquareKoma(int x, int y, int code);
void PrintFileNumber(int x);
void PrintKanjiNumber(int n);
void PrintKomaName(int code);
void PrintKyokumen(const Kyokumen& k);
void PrintKyokumenTagged(const Kyokumen& k);
void PrintBanTagged(const Kyokumen& k);
