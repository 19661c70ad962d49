// KifuMove: one node's move or result in the user interface's record, 8 bytes.
// GuiKoma: the user interface's piece byte (kind 1 pawn .. 8 king, +8 promoted,
// +0x10 gote's).
#pragma once

#include <cstdint>
#include <string>

// Piece kinds of GuiKoma (code & 0xf).
enum GuiKind : int {
    kKindNone = 0,
    kFu = 1,
    kKy = 2,
    kKe = 3,
    kGi = 4,
    kKi = 5,
    kKa = 6,
    kHi = 7,
    kOu = 8,
    kTo = 9,
    kNy = 10,
    kNk = 11,
    kNg = 12,
    kUm = 14,
    kRy = 15,
};
inline constexpr int kGoteBit = 0x10;
inline constexpr int kPromoteStep = 8;

// True for a code that names a piece (either colour), false for 0, 13, 16, 29
// and anything of 32 and above.
inline bool IsPieceCode(int code) { return code > 0 && code < 32 && (code & 0xf) != 0 && (code & 0xf) != 13; }
inline int OwnerOf(int code) { return (code & kGoteBit) ? 1 : 0; }

enum KifuNodeType : int {
    kNodeMove = 0,
    kNodeMatta = 1,        // 待った
    kNodeChudan = 2,       // 中断
    kNodeHead = 3,         // list head
    kNodeToryo = 4,        // 投了
    kNodeTimeUp = 5,       // 時間切れ負け
    kNodeFoulLose = 6,     // 反則負け
    kNodeFoulWin = 7,      // 反則勝ち
    kNodeLose = 8,         // 負け
    kNodeTsumi = 9,        // 詰み
    kNodeWin = 10,         // 勝ち
    kNodeSennichite = 11,  // 千日手
    kNodeJishogi = 12,     // 持将棋
    kNodeSenteOute = 13,   // 先手連続王手による千日手
    kNodeGoteOute = 14,    // 後手連続王手による千日手
    kNodeTypeCount = 15,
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
