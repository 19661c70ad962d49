// Move records and list links.
#include "engine/board/sashite.h"

Sashite MakePassSashite(int side) {
    // Zeroing leaves the destination and links empty, but his_number needs an explicit none, since
    // 0 is a real slot number.
    Sashite s{};
    s.from_x = SashitePassX;
    s.my_number = side;  // the side's king slot
    s.his_number = NumberNASHI;
    s.my_koma = static_cast<KomaCode>(KomaOU | KomaOwnerBit(side));
    return s;
}

Sashite* UnlinkSashite(Sashite* node, Sashite* head) {
    // The neighbours are joined around node, and a missing neighbour is skipped. Only removing the
    // head changes the returned pointer, which becomes null for a one-node list.
    if (!node) return head;
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    return node == head ? node->next : head;
}

Sashite* LinkSashiteBuffer(Sashite* buf, int count) {
    if (count <= 0) return nullptr;
    for (int i = 0; i < count; ++i) {
        buf[i].prev = i > 0 ? &buf[i - 1] : nullptr;
        buf[i].next = i + 1 < count ? &buf[i + 1] : nullptr;
    }
    return buf;
}

bool SameSashite(const Sashite& a, const Sashite& b) {
    if (a.from_x != b.from_x || a.to_x != b.to_x || a.to_y != b.to_y) return false;
    if (a.from_x == SashitePassX) return true;
    // A drop's from_y carries no meaning, so it is compared for board moves only.
    if (a.from_x != 0 && a.from_y != b.from_y) return false;
    return a.my_koma == b.my_koma && a.his_koma == b.his_koma && a.promote == b.promote && a.my_number == b.my_number &&
           a.his_number == b.his_number;
}
