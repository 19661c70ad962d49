// Temporary placeholders so the library links while the board code lands.
#include "engine/board/board.h"

// The format and its arguments are dropped, though the caller still evaluates them; the result is
// a constant 0.
int DebugPrint(const char*, ...) { return 0; }
void SetDebugSink(DebugSinkFn, void*) {}
// Both saved pointers start null, and neither this nor the destructor changes the current sink.
DebugCapture::DebugCapture() : saved_sink_(nullptr), saved_context_(nullptr) {}
DebugCapture::~DebugCapture() {}
void DebugCapture::Sink(void*, const char*) {}
void PrintSashite(const Sashite&) {}
void PrintSashiteLine(const Sashite&) {}
void PrintSquareKoma(int, int, int) {}
void PrintFileNumber(int) {}
void PrintKanjiNumber(int) {}
void PrintKomaName(int) {}
void PrintKyokumen(const Kyokumen&) {}
void PrintKyokumenTagged(const Kyokumen&) {}
void PrintBanTagged(const Kyokumen&) {}
int CheckSashite(const Kyokumen&, const Sashite&) { return 0; }
void SetSashiteNumbers(const Kyokumen&, Sashite*) {}
