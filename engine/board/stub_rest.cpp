// Temporary placeholders so the library links while the board code lands.
#include "engine/board/board.h"

int SashiteIndexMap[9][9][9][9][2];
int ClearSashiteIndexMap() { return -1; }
int GetPinDirection(const Kyokumen&, int, int, int, int, int, int) { return -1; }
Sashite* GenOuteSashite(const Kyokumen&, int* c, Sashite*) { *c = 0; return nullptr; }
int HasOuteSashite(const Kyokumen&) { return 0; }
int SashiteGivesOute(const Kyokumen&, const Sashite&, int, int) { return 0; }
int SashiteAttacksSquare(const Kyokumen&, const Sashite&, int, int) { return 0; }
OuteEscapeCounters OuteEscapeCount;
Sashite* GenOuteEscapeSashite(const Kyokumen&, int* c, Sashite*) { *c = 0; return nullptr; }
Sashite* GenOuteEscapeOuteSashite(const Kyokumen&, int* c, Sashite*) { *c = 0; return nullptr; }
int HasOuteEscape(const Kyokumen&) { return 0; }
int HasOuteEscapeQuick(const Kyokumen&) { return 0; }
int DebugPrint(const char*, ...) { return 0; }
void SetDebugSink(DebugSinkFn, void*) {}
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
