// KifuMove: one node's move or result in the user interface's record, 8 bytes.
// GuiKoma: the user interface's piece byte (kind 1 pawn .. 8 king, +8 promoted,
// +0x10 gote's).
#pragma once

#include <cstdint>
#include <string>

// Piece kinds of GuiKoma (code & 0xf).
enum GuiKind : int {
    KindNone = 0,
    Fu = 1,
    Ky = 2,
    Ke = 3,
    Gi = 4,
    Ki = 5,
    Ka = 6,
    Hi = 7,
    Ou = 8,
    To = 9,
    Ny = 10,
    Nk = 11,
    Ng = 12,
    Um = 14,
    Ry = 15,
};
inline constexpr int GoteBit = 0x10;
inline constexpr int PromoteStep = 8;

// True for a code that names a piece (either colour), false for 0, 13, 16, 29
// and anything of 32 and above.
inline bool IsPieceCode(int code) { return code > 0 && code < 32 && (code & 0xf) != 0 && (code & 0xf) != 13; }
inline int OwnerOf(int code) { return (code & GoteBit) ? 1 : 0; }

enum KifuNodeType : int {
    NodeMove = 0,
    NodeMatta = 1,        // 待った
    NodeChudan = 2,       // 中断
    NodeHead = 3,         // list head
    NodeToryo = 4,        // 投了
    NodeTimeUp = 5,       // 時間切れ負け
    NodeFoulLose = 6,     // 反則負け
    NodeFoulWin = 7,      // 反則勝ち
    NodeLose = 8,         // 負け
    NodeTsumi = 9,        // 詰み
    NodeWin = 10,         // 勝ち
    NodeSennichite = 11,  // 千日手
    NodeJishogi = 12,     // 持将棋
    NodeSenteOute = 13,   // 先手連続王手による千日手
    NodeGoteOute = 14,    // 後手連続王手による千日手
    NodeTypeCount = 15,
};

struct KifuMove {
    std::uint8_t from_file = 0;  // 1..9; 11/12 sente's/gote's hand; 13 box (editing)
    std::uint8_t from_rank = 0;  // 1..9; the kind for a hand or box cell
    std::uint8_t to_file = 0;
    std::uint8_t to_rank = 0;
    std::uint8_t piece = 0;     // GuiKoma before the move; side*16+8 for a result
    std::uint8_t captured = 0;  // GuiKoma on the target, 0 none
    std::uint8_t promote = 0;
    std::uint8_t type = 0;  // KifuNodeType

    void Clear() { *this = KifuMove{}; }
    void Set(int ff, int fr, int tf, int tr, int pc, int cap, int pro, int ty) {
        from_file = static_cast<std::uint8_t>(ff);
        from_rank = static_cast<std::uint8_t>(fr);
        to_file = static_cast<std::uint8_t>(tf);
        to_rank = static_cast<std::uint8_t>(tr);
        piece = static_cast<std::uint8_t>(pc);
        captured = static_cast<std::uint8_t>(cap);
        promote = static_cast<std::uint8_t>(pro);
        type = static_cast<std::uint8_t>(ty);
    }
    void Copy(const KifuMove& m) { *this = m; }
    bool IsDrop() const { return from_file >= 11; }

    // The text of a result node (type other than 0), UTF-8.
    std::string SpecialText() const;

    bool operator==(const KifuMove&) const = default;
};
static_assert(sizeof(KifuMove) == 8);
