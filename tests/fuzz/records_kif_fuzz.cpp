// Fuzz target: the KIF reader on arbitrary bytes.  A refused load must leave
// the block as it was; an accepted one must leave record and position in step.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/records_fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return recordsfuzz::ReadAndCheck(data, size, &GameData::ReadKif);
}
