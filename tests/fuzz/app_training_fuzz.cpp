// Dojo table reader: any text loads a complete table or is refused with no
// entry current and a reason given; rows are read only inside the current
// entry.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/training_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TrainingTable t;
    const bool ok = t.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!ok && t.Current()) __builtin_trap();
    if (ok != t.LastError().empty()) __builtin_trap();
    for (int speed : {-1, 0, 100, 1 << 30}) {
        t.SelectBySpeed(speed);
        if (!ok && t.Current()) __builtin_trap();
        for (int d = -1; d <= 3; ++d)
            for (int r = -1; r <= 14; ++r) {
                const TrainingRow* row = t.Row(d, r);
                if (row && (row->user_side < 0 || row->user_side > 2)) __builtin_trap();
            }
    }
    return 0;
}
