// Fuzz target: the first-version reader on arbitrary bytes.  A refused load
// must leave the block as it was; an accepted one must leave record and
// position in step and come back whole when saved in KIF or CSA (there is no
// first-version writer) and read again.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/records_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    recordsfuzz::RoundTrip(data, size, &GameData::ReadVer1);
    return recordsfuzz::ReadAndCheck(data, size, &GameData::ReadVer1);
}
