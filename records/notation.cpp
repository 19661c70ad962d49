// Move notation: ▲７六歩, △同　角成, ▲５八金左, ▲３三桂不成, △投了.
#include "records/notation.h"

#include <vector>

#include "records/banmen.h"

namespace {

const char* const FileNames[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
const char* const RankNames[10] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
const char* const KomaNames[16] = {"",   "歩", "香",   "桂",   "銀",   "金", "角", "飛",
                                   "玉", "と", "成香", "成桂", "成銀", "",   "馬", "龍"};

const char* const SpecialWords[NodeTypeCount] = {
    "",
    "待った",
    "中断",
    "=== 棋譜 ===",
    "投了",
    "時間切れ負け",
    "反則負け",
    "反則勝ち",
    "負け",
    "詰み",
    "勝ち",
    "千日手",
    "持将棋",
    "先手連続王手による千日手",
    "後手連続王手による千日手",
};

}  // namespace

int KanjiRank(std::string& out, int n) {
    if (n < 0 || n > 9) return 0;
    out += RankNames[n];
    return 1;
}

int ZenkakuFile(std::string& out, int n) {
    if (n < 0 || n > 9) return 0;
    out += FileNames[n];
    return 1;
}

int KomaName(std::string& out, int kind) {
    const char* name = KomaNames[kind & 0xf];
    out += name;
    return (kind & 0xf) >= 10 && (kind & 0xf) <= 12 ? 2 : (*name ? 1 : 0);
}

const char* SideMark(int piece) { return (piece & GoteBit) ? "△" : "▲"; }

std::string KifuMove::SpecialText() const {
    std::string out;
    const int t = type;
    if (t <= 0 || t >= NodeTypeCount) return out;
    if (t != NodeHead && t != NodeSennichite && t != NodeJishogi && t != NodeSenteOute && t != NodeGoteOute)
        out += SideMark(piece);
    out += SpecialWords[t];
    return out;
}

int Banmen::MoveText(const KifuMove& move, std::string& out, const KifuMove* previous) const {
    if (previous && previous->type == NodeMove) return MoveTextOf(move, out, previous->to_file, previous->to_rank);
    return MoveTextOf(move, out, 0, 0);
}

int Banmen::MoveTextOf(const KifuMove& m, std::string& out, int prev_to_file, int prev_to_rank) const {
    out.clear();
    if (m.type != NodeMove) {
        out = m.SpecialText();
        return 1;
    }
    out += SideMark(m.piece);
    if (prev_to_file != 0 && m.to_file == prev_to_file && m.to_rank == prev_to_rank) {
        out += "同　";
    } else {
        ZenkakuFile(out, m.to_file);
        KanjiRank(out, m.to_rank);
    }
    KomaName(out, m.piece);

    // Candidates: moves of the same kind onto the same target.
    KifuMove cand[MoveBufferSize] = {};
    int n = 0;
    if (OnBoard(m.to_file, m.to_rank) && (m.piece & 0xf) != 0) {
        // The generator works for the side to move, which is the mover.
        Banmen mover = *this;
        mover.set_side(OwnerOf(m.piece));
        n = mover.GenerateMoves(cand, 255, 255, m.to_file, m.to_rank, m.piece & 0xf, 255, 255);
    }
    int own = 0;
    for (int i = 0; i < n; ++i)
        if (cand[i].from_file == m.from_file && cand[i].from_rank == m.from_rank) ++own;

    if (own != n) {
        if (m.IsDrop()) {
            out += "打";
            if (m.promote) out += "成";
            return 1;
        }
        std::vector<const KifuMove*> others;
        int remaining = 0;
        for (int i = 0; i < n; ++i) {
            if (cand[i].IsDrop()) continue;
            ++remaining;
            if (cand[i].from_file != m.from_file || cand[i].from_rank != m.from_rank) others.push_back(&cand[i]);
        }
        if (remaining > 1 && !others.empty()) {
            const int hrel = m.to_file < m.from_file ? 1 : (m.to_file == m.from_file ? 2 : 3);
            const int vrel = m.to_rank < m.from_rank ? 1 : (m.to_rank == m.from_rank ? 2 : 3);  // fwd, level, back
            bool share_h = false, share_v = false;
            for (const KifuMove* o : others) {
                const bool h = hrel == 1 ? m.to_file < o->from_file
                                         : (hrel == 2 ? m.to_file == o->from_file : m.to_file > o->from_file);
                const bool v = vrel == 1 ? m.to_rank < o->from_rank
                                         : (vrel == 2 ? m.to_rank == o->from_rank : m.to_rank > o->from_rank);
                share_h = share_h || h;
                share_v = share_v || v;
            }
            bool use_v, use_h;
            if (!share_v) {
                use_v = true;
                use_h = false;
            } else if (!share_h) {
                use_v = false;
                use_h = true;
            } else {
                use_v = use_h = true;
            }
            const bool gote = OwnerOf(m.piece) == 1;
            int h = hrel, v = vrel;
            if (gote) {
                if (h != 2) h = 4 - h;
                if (v != 2) v = 4 - v;
            }
            const int kind = m.piece & 0xf;
            if (use_h && h == 2) {
                if (kind == Um || kind == Ry) {
                    // The mover keeps its file: it is the right one when the
                    // others stand on higher files (from its owner's view).
                    bool others_left = true;
                    for (const KifuMove* o : others)
                        if (!(gote ? o->from_file < m.from_file : o->from_file > m.from_file)) others_left = false;
                    out += others_left ? "右" : "左";
                } else {
                    out += "直";
                }
            } else {
                if (use_h) out += h == 1 ? "左" : "右";
                if (use_v) out += v == 1 ? "上" : (v == 2 ? "寄" : "引");
            }
        }
    }
    if (m.promote) {
        out += "成";
    } else if (own > 1) {
        out += "不成";
    }
    return 1;
}
