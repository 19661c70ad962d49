// Temporary placeholders so the library links while the board code lands.
#include "engine/board/board.h"

// With every slot count at zero, SetKyokumenFromGui refuses a board holding anything but kings,
// because its test placed[kind] >= count[kind] already holds for the first piece.
const KomaSlotTableType KomaSlotTable = {};
const std::uint8_t AttackerSortKey[41] = {};
const Direction DirectionTable[8] = {};
const int DirectionBySign[9] = {};
// Holds real values: the step in y toward the far end, falling for side 0 and rising for side 1,
// which matches InCamp.
const int TebanForward[2] = {-1, 1};
const KomaMove KomaMoveTable[24] = {};
const std::uint8_t KomaDirTable[24][8] = {};
const int KyokumenStartBan[11][16] = {};
// Negative means no piece of that kind in hand. UnpackSashite turns it into NumberNASHI, and
// HistoryMoveFits refuses a capture on it.
int MochiTop(const Kyokumen&, int) { return -1; }
void InitKyokumen(Kyokumen*) {}
void InitFuFiles(Kyokumen*) {}
void InitMochiList(Kyokumen*) {}
void InitLineTable(Kyokumen*) {}
void InitEffects(Kyokumen*) {}
std::string KyokumenDifference(const Kyokumen&, const Kyokumen&) { return {}; }
Sashite MakePassSashite(int) { return {}; }
Sashite* UnlinkSashite(Sashite*, Sashite* head) { return head; }
Sashite* LinkSashiteBuffer(Sashite*, int) { return nullptr; }
bool SameSashite(const Sashite&, const Sashite&) { return false; }
ChangedSquareListType ChangedSquareList;
int ChangedSquarePly;
void InitChangedSquareLists() {}
void DoSashite(Kyokumen*, const Sashite&, int) {}
void UndoSashite(Kyokumen*, const Sashite&, int) {}
// The count is written through c before the null return, so c must point to an int, and a caller
// that loops by the count never touches the null list.
Sashite* GenAllSashite(const Kyokumen&, int* c, Sashite*) { *c = 0; return nullptr; }
int GenKomaSashite(const Kyokumen&, int, int, Sashite*) { return 0; }
int SashiteIndexMap[9][9][9][9][2];
int ClearSashiteIndexMap() { return -1; }
int GetPinDirection(const Kyokumen&, int, int, int, int, int, int) { return -1; }
Sashite* GenOuteSashite(const Kyokumen&, int* c, Sashite*) { *c = 0; return nullptr; }
int HasOuteSashite(const Kyokumen&) { return 0; }
int SashiteGivesOute(const Kyokumen&, const Sashite&, int, int) { return 0; }
int SashiteAttacksSquare(const Kyokumen&, const Sashite&, int, int) { return 0; }
bool FindOu(const Kyokumen&, int, int*, int*) { return false; }
int IsOute(const Kyokumen&, int) { return 0; }
OuteEscapeCounters OuteEscapeCount;
Sashite* GenOuteEscapeSashite(const Kyokumen&, int* c, Sashite*) { *c = 0; return nullptr; }
Sashite* GenOuteEscapeOuteSashite(const Kyokumen&, int* c, Sashite*) { *c = 0; return nullptr; }
int HasOuteEscape(const Kyokumen&) { return 0; }
int HasOuteEscapeQuick(const Kyokumen&) { return 0; }
std::uint32_t RandomState;
void SetRandomSeed(std::uint32_t seed) { RandomState = seed; }
// Linear congruential step whose unsigned arithmetic wraps modulo 2^32. The new state is also the
// result, so seed 0 gives 65537 first and 1713858062 next; equal seeds repeat the same sequence.
std::uint32_t NextRandom() { return RandomState = RandomState * 1664525u + 65537u; }
HashKeyWords HashKeyTables[81][17][2];
void InitHashKeyTables() {}
int DebugPrint(const char*, ...) { return 0; }
void SetDebugSink(DebugSinkFn, void*) {}
// Installs no sink and saves none, which is why the destructor has nothing to put back.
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
// Zero is the result ReadChubanRequest takes as a move that passed, so each move gets through
// here.
int CheckSashite(const Kyokumen&, const Sashite&) { return 0; }
void SetSashiteNumbers(const Kyokumen&, Sashite*) {}
// Fails for any text, leaving the position and the error string untouched.
bool KyokumenFromSfen(const char*, Kyokumen*, std::string*) { return false; }
std::string KyokumenToSfen(const Kyokumen&) { return {}; }
std::string SashiteToUsi(const Sashite&) { return {}; }
bool UsiToSashite(const Kyokumen&, const char*, Sashite*) { return false; }
