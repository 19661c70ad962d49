// Design file reader: any text loads completely or is refused with nothing
// kept and a reason given; index lookups stay inside the lists.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/design_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DesignSet set;
    const bool ok = set.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!ok && (set.Head() || set.DesignCount() || set.PieceSetCount())) __builtin_trap();
    if (ok != set.LastError().empty()) __builtin_trap();
    for (int i = -1; i <= set.DesignCount(); ++i) {
        const DesignData* d = set.Design(i);
        if ((d != nullptr) != (i >= 0 && i < set.DesignCount())) __builtin_trap();
        if (d && (d->name.size() > 3 * 63 || d->layouts[5].layout_picture.size() > 3 * 63)) __builtin_trap();
    }
    for (int i = -1; i <= set.PieceSetCount(); ++i) {
        const std::string* f = set.PieceSetFile(i);
        if ((f != nullptr) != (i >= 0 && i < set.PieceSetCount())) __builtin_trap();
    }
    return 0;
}
