#include "app/view/free_placement.h"

int UnpromotedKind(int code) {
    if (!IsPieceCode(code)) return 0;
    const int kind = code & 0xf;
    return kind > Ou ? kind & 7 : kind;
}

bool PlaceFreely(Banmen& position, int from_file, int from_rank, int piece, int to_file, int to_rank) {
    if (!IsPieceCode(piece)) return false;
    const bool from_stand = from_file == 11 || from_file == 12;
    if (!from_stand && !OnBoard(from_file, from_rank)) return false;
    if (OnBoard(to_file, to_rank)) {
        const int occupant = position.square(to_file, to_rank);
        if (occupant != 0) {
            if (from_stand && UnpromotedKind(occupant) == Ou) return false;
            if (from_stand)
                ++position.cell(from_file, UnpromotedKind(occupant));
            else
                position.square(from_file, from_rank) = static_cast<std::uint8_t>(occupant);
        }
        position.square(to_file, to_rank) = static_cast<std::uint8_t>(piece);
        return true;
    }
    if (to_file == 11 || to_file == 12) {
        const int kind = UnpromotedKind(piece);
        if (kind == Ou) return false;
        ++position.hand(to_file - 11, kind);
        return true;
    }
    return false;
}

int TurnedPiece(int code) {
    if (!IsPieceCode(code)) return code;
    const int kind = code & 0xf;
    if (kind == Ki || kind == Ou) return code ^ GoteBit;
    return (code + PromoteStep) & 0x1f;
}
