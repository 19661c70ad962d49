// Adjustments of the piece-square tables to the root position.
#include "engine/search/root_adjust.h"

#include <cstdlib>

#include "engine/board/debug.h"
#include "engine/search/evaluate.h"
#include "engine/search/senkei.h"

// Rows are the ranks ahead of the king, 2 to 8, and columns the file offset to either side, 0 to
// 2. EndStage multiplies the entry by the weight of the kind: a gold three ranks ahead and one
// file aside gives 0.9 * 3.0 = 2.7.
const double KingFrontWeightTable[7][3] = {
    {1.0, 0.95, 0.8},   {0.95, 0.9, 0.8},   {0.87, 0.84, 0.74}, {0.79, 0.77, 0.69},
    {0.71, 0.69, 0.64}, {0.64, 0.62, 0.59}, {0.6, 0.58, 0.56},
};

//                                      R    B    G    S    N    L    P    K
const double KingFrontKindTable[32] = {0, 1.0, 1.0, 3.0, 3.0, 1.0, 1.0, 1.0, 3.0, 0, 0, 0, 0, 0, 0, 0,
                                       0, 3.0, 3.0, 0,   3.0, 3.0, 3.0, 3.0, 0,   0, 0, 0, 0, 0, 0, 0};

namespace {

// These are the class indices of SdbTable; promoted pieces have none here, so the rules do not
// touch their values.
enum Cls { ROOK = 0, BISHOP = 1, GOLD = 2, SILVER = 3, KNIGHT = 4, LANCE = 5, PAWN = 6, KING = 7 };

inline bool OnBoard(int x, int y) { return x >= 1 && x <= 9 && y >= 1 && y <= 9; }

// The rules of one side, on squares seen from that side as if it were sente.
class Rules {
public:
    // Keeps a reference, so the position must outlive the object. The rules only read the
    // position; their results go straight into the global SdbTable.
    Rules(const Kyokumen& k, int side) : k_(k), s_(side), o_(side ^ 1) {}

    // For side 1 the board is turned by 180 degrees: its (2, 8) is the real (8, 2). The mapping is
    // its own inverse, which lets KingFile and KingRank use it to turn real squares into the
    // side's view.
    int X(int f) const { return s_ == 0 ? f : 10 - f; }
    int Y(int r) const { return s_ == 0 ? r : 10 - r; }

    // Off the board this gives KomaWAKU, so a rule may ask about such a square and simply fail to
    // match.
    int CodeAt(int f, int r) const { return OnBoard(X(f), Y(r)) ? k_.CodeAt(X(f), Y(r)) : KomaWAKU; }
    // The whole code is compared, promotion included: a dragon does not match KomaHISHA.
    bool Own(int kind, int f, int r) const { return CodeAt(f, r) == (kind | KomaOwnerBit(s_)); }
    bool Opp(int kind, int f, int r) const { return CodeAt(f, r) == (kind | KomaOwnerBit(o_)); }
    bool Any(int kind, int f, int r) const { return Own(kind, f, r) || Opp(kind, f, r); }
    bool OwnKing(int f, int r) const { return Own(KomaOU, f, r); }
    // The own king's square in this side's view (0, 0 when off the board).
    int KingFile() const {
        const KomaEntry& e = k_.koma[s_];
        return OnBoard(e.x, e.y) ? X(e.x) : 0;
    }
    int KingRank() const {
        const KomaEntry& e = k_.koma[s_];
        return OnBoard(e.x, e.y) ? Y(e.y) : 0;
    }
    // An own unpromoted piece of kind on (f, r) is among the side's direct
    // attackers of (tf, tr).
    bool AttacksFrom(int kind, int f, int r, int tf, int tr) const {
        if (!Own(kind, f, r) || !OnBoard(X(tf), Y(tr))) return false;
        const EffectEntry& e = k_.KikiAt(X(tf), Y(tr));
        // The attacker list holds piece numbers, so the test is for this very piece, not for
        // another of the same kind.
        const int number = k_.BanAt(X(f), Y(r));
        for (int i = 0; i < e.direct[s_] && i < MaxAttackers; ++i)
            if (e.attackers[s_][i] == number) return true;
        return false;
    }
    // Some direct attacker of (tf, tr) is an own piece whose kind (promoted or
    // not) is one of kinds.
    bool AttackedByKinds(int tf, int tr, std::initializer_list<int> kinds) const {
        const EffectEntry& e = k_.KikiAt(X(tf), Y(tr));
        for (int i = 0; i < e.direct[s_] && i < MaxAttackers; ++i) {
            // The mask strips the promotion bit, so a promoted silver counts as a silver. The
            // target must be on the board, since it is not checked here.
            const int plain = KomaKind(k_.koma[e.attackers[s_][i]].code) & 0x0f;
            for (int kd : kinds)
                if (plain == kd) return true;
        }
        return false;
    }

    // Adds up with what earlier rules left on the square, and the square must be on the board.
    void Add(int cls, int f, int r, int v) { SdbTable[s_][cls][X(f)][Y(r)] += v; }
    // Replaces the value, so an earlier Add to the same square is lost. Rules that use both must
    // call Set first.
    void Set(int cls, int f, int r, int v) { SdbTable[s_][cls][X(f)][Y(r)] = v; }
    // The square is still given in this side's view, but the value goes into the opponent's table.
    void OppAdd(int cls, int f, int r, int v) { SdbTable[o_][cls][X(f)][Y(r)] += v; }

    // Shorthands of the strategy rules.
    void Edge(int f, int v) {
        // Once the enemy edge pawn has come to rank 4, answering it with a push from rank 7 to 6
        // gains v.
        if (Opp(KomaFU, f, 4) && Own(KomaFU, f, 7)) Add(PAWN, f, 6, v);
    }
    void Lance(int v) {
        // The four squares lie on the long diagonal that ends at the lance's corner. The callers
        // pass a negative v, so leaving the corner costs something unless an enemy bishop stands
        // on one of them.
        if (Own(KomaKYOU, 9, 9) && !Opp(KomaKAKU, 2, 2) && !Opp(KomaKAKU, 3, 3) && !Opp(KomaKAKU, 4, 4) &&
            !Opp(KomaKAKU, 5, 5)) {
            Add(LANCE, 9, 8, v);
            Add(LANCE, 9, 7, v);
        }
    }
    bool SwungRook() const {
        return Own(KomaHISHA, 7, 6) || Own(KomaHISHA, 7, 5) || Own(KomaHISHA, 7, 4) || Own(KomaHISHA, 6, 6);
    }
    // Once the rook has swung over, the bishop is drawn to 97 and the knight to 77, and the edge
    // pawn is urged off 97.
    void Swing(int v) {
        if (!SwungRook()) return;
        Add(BISHOP, 9, 7, 9);
        Add(KNIGHT, 7, 7, 7);
        Add(PAWN, 9, 7, -4);
        if (Opp(KomaFU, 9, 4)) Add(PAWN, 9, 6, v);
    }
    // While the rook is still on 28, golds, silvers and the king are kept off the squares beside
    // it on rank 8. A silver on 38 takes the gold value g; sv applies to 48 alone. Because these
    // are Sets, the strategies call Home before their own Adds on those squares.
    void Home(int g, int sv, int kv) {
        if (!Own(KomaHISHA, 2, 8)) return;
        for (int f = 7; f >= 3; --f) Set(GOLD, f, 8, g);
        Set(SILVER, 3, 8, g);
        Set(SILVER, 4, 8, sv);
        for (int f = 6; f >= 3; --f) Set(KING, f, 8, kv);
    }
    void Gold49() {
        if (Own(KomaGIN, 3, 8)) return;
        // Gold 49 goes to 0 unless a silver is on 39, or silver 47 and gold 49 stand together with
        // a gold on 58 or 69.
        if (!Own(KomaGIN, 3, 9) &&
            (!Own(KomaGIN, 4, 7) || !Own(KomaKIN, 4, 9) || (!Own(KomaKIN, 5, 8) && !Own(KomaKIN, 6, 9))))
            Set(GOLD, 4, 9, 0);
        if (Own(KomaGIN, 2, 7)) {
            Add(GOLD, 3, 8, 12);
        } else if (Own(KomaGIN, 3, 9)) {
            Add(GOLD, 3, 8, -8);
            Add(GOLD, 4, 7, -8);
        }
    }
    // Rule 4 of 四間美濃 (also used by 力戦中飛車).
    void MinoSwing() {
        if (!SwungRook()) return;
        Add(BISHOP, 8, 8, 4);
        Add(BISHOP, 7, 7, -3);
        Add(BISHOP, 9, 7, 9);
        Add(KNIGHT, 7, 7, 7);
        Add(PAWN, 9, 7, -4);
        if (Opp(KomaFU, 9, 4)) Add(PAWN, 9, 6, 12);
    }
    void BishopSilver77() {
        // A silver on 77 would shut the diagonal of the bishop on 88; once the bishop is on 77
        // itself, going back is made less attractive.
        if (Own(KomaKAKU, 8, 8)) Add(SILVER, 7, 7, -20);
        if (Own(KomaKAKU, 7, 7)) Add(BISHOP, 8, 8, -10);
    }

    void Mikettei(int stage);
    void Iyagura();
    void Kakugawari();
    void ShikenMino();
    void SemeMukaibisha();
    void FunagakoiKyusen(int opp_strategy);
    void AifuriKinmusou();
    void HidariMino(int opp_strategy);
    void Ibiana();
    void FuribishaAnaguma();
    void Nakazumai();
    void SujichigaiKaku();
    void NimaiochiShitate();
    void HishaochiShitate();
    void RikisenNakabisha();
    void EndStage();

private:
    const Kyokumen& k_;
    int s_, o_;
};

// ---------------------------------------------------------------------------
// 未決定 (SenkeiMikettei = 0): stage 0 only, with the king off file 5.

void Rules::Mikettei(int stage) {
    if (stage != 0) return;
    const int kf = KingFile();
    if (kf == 5 || kf == 0) return;
    const bool right = kf > 5;  // king on files 6..9
    // A king on file 7 gives near files 6, 7 and 8, edge file 1 and knight files 2 to 5. Ranks 7
    // and 6 get the same 10, so a first push is neutral, while a second one to rank 5 loses 9.
    const int near_files[3] = {right ? 6 : 4, right ? 7 : 3, right ? 8 : 2};
    for (int f : near_files) {
        Add(PAWN, f, 7, 10);
        Add(PAWN, f, 6, 10);
        Add(PAWN, f, 5, 1);
    }
    const int edge = right ? 1 : 9;
    // Indexed by rank. The loops start at 2 for the lance and 3 for the knight because neither may
    // stand unpromoted on a rank it could not move on from.
    const int lance[10] = {0, 0, -241, -240, -235, -229, -208, -194, -192, -190};
    for (int r = 2; r <= 9; ++r) Set(LANCE, edge, r, lance[r]);
    // On the edge each knight value is 120 below the one for the same rank in knight_wing.
    const int knight_edge[10] = {0, 0, 0, -279, -271, -270, -272, -274, -277, -278};
    const int knight_wing[10] = {0, 0, 0, -159, -151, -150, -152, -154, -157, -158};
    for (int r = 3; r <= 9; ++r) Set(KNIGHT, edge, r, knight_edge[r]);
    for (int i = 0; i < 4; ++i) {
        const int f = right ? 2 + i : 8 - i;
        for (int r = 3; r <= 9; ++r) Set(KNIGHT, f, r, knight_wing[r]);
    }
}

// ---------------------------------------------------------------------------
// 居矢倉 (SenkeiIyagura = 1)

void Rules::Iyagura() {
    // Any accepts a bishop of either side, so the penalty needs all three squares free of both
    // bishops.
    if (!Any(KomaKAKU, 7, 9) && !Any(KomaKAKU, 8, 8) && !Any(KomaKAKU, 9, 7)) Add(BISHOP, 7, 9, -8);
    // Both bishop squares lie on the diagonal that ends at 79, where the king would take the
    // bishop's retreat.
    if (Own(KomaKAKU, 8, 8) || Own(KomaKAKU, 9, 7)) Add(KING, 7, 9, -20);
    // Steers the silver from 79 to 88 rather than 68, a difference of 13.
    if (Own(KomaKAKU, 7, 7) && Own(KomaGIN, 7, 9)) {
        Add(SILVER, 6, 8, -5);
        Add(SILVER, 8, 8, 8);
    }
    if (Own(KomaFU, 5, 7) && (Own(KomaKAKU, 6, 8) || Own(KomaKAKU, 7, 7) || Own(KomaKAKU, 5, 9))) {
        Add(BISHOP, 6, 8, -8);
        Add(BISHOP, 5, 9, 10);
    }
    if (Own(KomaGIN, 3, 9)) {
        // Until the silver leaves 39, the rook loses 20 on files 3 to 9 from rank 4 down, which
        // favours keeping it on files 1 and 2; the 3 points on 48 invite the silver out.
        for (int f = 3; f <= 9; ++f)
            for (int r = 4; r <= 9; ++r) Add(ROOK, f, r, -20);
        Add(SILVER, 4, 8, 3);
    }
    if (AttacksFrom(KomaKIN, 7, 8, 6, 7)) Add(GOLD, 6, 7, -8);
    if (Own(KomaGIN, 7, 7) && Own(KomaGIN, 6, 8)) Add(SILVER, 6, 7, 10);
    // Paired with the test of the same pawn further down: bishop 26 gets 7 once the pawn has left
    // 27 and -13 while it is there.
    if (!Own(KomaFU, 2, 7)) Add(BISHOP, 2, 6, 7);
    const bool bishop_home =
        Own(KomaKAKU, 7, 7) || Own(KomaKAKU, 7, 9) || Own(KomaKAKU, 6, 8) || Own(KomaKAKU, 5, 9) || Own(KomaKAKU, 4, 8);
    // A knight on 37 would stand on the diagonal of a bishop on 59, so that bishop alone is
    // enough; from its other squares the silver, pawn and knight must be in place too.
    if (Own(KomaKAKU, 5, 9) ||
        (bishop_home && (Own(KomaGIN, 4, 7) || Own(KomaGIN, 5, 6)) && Own(KomaFU, 5, 7) && Own(KomaKEI, 2, 9))) {
        Add(KNIGHT, 3, 7, -15);
        Add(KNIGHT, 4, 5, -15);
        Add(KNIGHT, 2, 5, -15);
    }
    if (Own(KomaFU, 2, 7)) Add(BISHOP, 2, 6, -13);
    // The three squares are lowered alike, so the opponent's pushes from 83 to 85 stay neutral
    // among themselves, but a step on to 86 sheds the 60.
    OppAdd(PAWN, 8, 3, -60);
    OppAdd(PAWN, 8, 4, -60);
    OppAdd(PAWN, 8, 5, -60);
    if (Own(KomaKAKU, 5, 9))
        for (int r = 5; r <= 8; ++r) Add(ROOK, 4, r, -20);
    if (Own(KomaFU, 3, 7)) Add(SILVER, 3, 6, -15);
}

// ---------------------------------------------------------------------------
// 角換わり (SenkeiKakugawari = 2)

void Rules::Kakugawari() {
    if (Own(KomaGIN, 3, 9)) {
        for (int f = 3; f <= 9; ++f)
            for (int r = 4; r <= 9; ++r) Add(ROOK, f, r, -20);
        Add(SILVER, 4, 8, 3);
    }
    // Unlike Edge, this does not ask for an own pawn on rank 7.
    if (Opp(KomaFU, 1, 4)) Add(PAWN, 1, 6, 15);
    if (Opp(KomaFU, 9, 4)) Add(PAWN, 9, 6, 15);
    if (AttacksFrom(KomaKIN, 7, 8, 6, 7)) Add(GOLD, 6, 7, -8);
    if (Own(KomaGIN, 7, 7) && Own(KomaGIN, 6, 8)) Add(SILVER, 6, 7, 10);
}

// ---------------------------------------------------------------------------
// 四間美濃 (SenkeiShikenMino = 3)

void Rules::ShikenMino() {
    // Home comes before the Adds that share its squares. With rook 28, silver 27 and king 59, gold
    // 38 is set to -5 by Home, raised by 12 in Gold49 to 7 and lowered by 15 to -8.
    Edge(1, 20);
    BishopSilver77();
    Home(-5, -10, -10);
    if (Own(KomaHISHA, 2, 8)) Set(KING, 3, 9, -10);
    MinoSwing();
    Gold49();
    Lance(-6);
    if (OwnKing(5, 9) || OwnKing(4, 8)) Add(GOLD, 3, 8, -15);
    if (Own(KomaKIN, 5, 8)) Add(SILVER, 4, 7, -10);
    if (Own(KomaFU, 3, 7)) Add(PAWN, 2, 6, -10);
    if (Own(KomaFU, 4, 6) && Own(KomaFU, 3, 7) && (Own(KomaGIN, 3, 8) || Own(KomaKIN, 3, 8))) Add(PAWN, 3, 6, 5);
    if (Own(KomaKIN, 3, 8)) Add(GOLD, 5, 8, -4);
    if (Own(KomaKIN, 5, 8) && Own(KomaKIN, 4, 9)) {
        // Square 58 is in the list and 49 is not: the gold on 58 moves among these squares at no
        // cost, while the one on 49 loses 5 by joining them.
        const int sq[7][2] = {{5, 8}, {4, 7}, {4, 8}, {5, 7}, {5, 9}, {6, 7}, {6, 8}};
        for (const auto& q : sq) Add(GOLD, q[0], q[1], -5);
    }
    for (int r = 1; r <= 5; ++r) OppAdd(PAWN, 8, r, -10);
    if (!Own(KomaGIN, 2, 7)) Add(PAWN, 2, 5, -12);
    if (Own(KomaKIN, 4, 7) && Own(KomaKIN, 4, 9)) Add(GOLD, 5, 8, -9);
    if (OwnKing(4, 8) || OwnKing(3, 9)) {
        Add(PAWN, 5, 7, 12);
        // Once the king is on 48 or 39 the general bonus for pawns on rank 7 must not follow. A
        // rule added below this return would be skipped for such a king.
        return;
    }
    if (Own(KomaHISHA, 2, 8))
        for (int f = 1; f <= 9; ++f) Add(PAWN, f, 7, 5);
}

// ---------------------------------------------------------------------------
// 攻向飛車 (SenkeiSemeMukaibisha = 4)

void Rules::SemeMukaibisha() {
    Edge(1, 20);
    BishopSilver77();
    Home(-10, -10, -10);
    Lance(-6);
    if (!Own(KomaGIN, 3, 8)) Set(GOLD, 4, 9, 0);
    // Knight 85 is all but ruled out when an own bishop, silver or pawn already bears on the
    // square and a pawn stands on 87 or the enemy's on 84. As a Set it discards the stage value.
    if ((Own(KomaFU, 8, 7) || Opp(KomaFU, 8, 4)) && AttackedByKinds(8, 5, {KomaKAKU, KomaGIN, KomaFU}))
        Set(KNIGHT, 8, 5, -320);
    OppAdd(KNIGHT, 9, 3, 15);
    // The penalties on gold 38 add up: with rook 28, king 59 and silver 39 it is set to -10 by
    // Home, then falls by 15 and 8 to -33.
    if (OwnKing(5, 9) || OwnKing(4, 8)) Add(GOLD, 3, 8, -15);
    if (Own(KomaGIN, 3, 9)) Add(GOLD, 3, 8, -8);
    if (Own(KomaGIN, 2, 7) || Own(KomaGIN, 4, 7)) {
        Add(PAWN, 3, 7, -2);
        Add(PAWN, 3, 6, 2);
    }
    if (OwnKing(4, 8) || OwnKing(3, 9)) Add(PAWN, 5, 7, 3);
    // With no unpromoted enemy rook on file 8 up to rank 4, the golds are drawn away from 78 and
    // 77 towards 58.
    if (!Opp(KomaHISHA, 8, 1) && !Opp(KomaHISHA, 8, 2) && !Opp(KomaHISHA, 8, 3) && !Opp(KomaHISHA, 8, 4)) {
        Add(GOLD, 7, 8, -10);
        Add(GOLD, 7, 7, -5);
        Add(GOLD, 5, 8, 5);
    }
}

// ---------------------------------------------------------------------------
// 舟囲い急戦 (SenkeiFunagakoiKyusen = 5)

void Rules::FunagakoiKyusen(int opp_strategy) {
    if (Own(KomaGIN, 7, 9)) Add(GOLD, 6, 8, -20);
    if (OwnKing(6, 8) && Own(KomaFU, 5, 7)) Add(PAWN, 5, 6, -5);
    Edge(9, 20);
    // With silvers on 79 and 48, the first is invited to 68. Once it is there the sign on 68
    // turns, so that silver is the one to move on while 48 stays favoured.
    if (Own(KomaGIN, 6, 8) && Own(KomaGIN, 4, 8)) {
        Add(SILVER, 4, 8, 5);
        Add(SILVER, 6, 8, -5);
    } else if (Own(KomaGIN, 7, 9) && Own(KomaGIN, 4, 8)) {
        Add(SILVER, 4, 8, 10);
        Add(SILVER, 6, 8, 3);
    }
    if (Own(KomaKIN, 4, 9) && !Own(KomaGIN, 3, 9) && !OwnKing(5, 9) && !OwnKing(6, 8)) Add(GOLD, 5, 8, 10);
    OppAdd(SILVER, 3, 3, -10);
    OppAdd(KNIGHT, 3, 3, -10);
    if (Own(KomaFU, 3, 7)) Add(SILVER, 3, 6, -15);
    // Comes on top of the 10 above, so silver 33 loses 25 against an undecided opponent.
    if (opp_strategy == SenkeiMikettei) OppAdd(SILVER, 3, 3, -15);
    // Together with the last rule this discourages silver 46 with knight 37, whichever of the two
    // arrives first.
    if (Own(KomaGIN, 4, 6) && Own(KomaKEI, 2, 9)) Add(KNIGHT, 3, 7, -20);
    if (Own(KomaKEI, 3, 7)) Add(SILVER, 4, 6, -10);
}

// ---------------------------------------------------------------------------
// 相振金無双 (SenkeiAifuriKinmusou = 6)

void Rules::AifuriKinmusou() {
    if (Own(KomaKAKU, 8, 8)) Add(SILVER, 7, 7, -20);
    if (KingFile() == 5 || KingFile() == 4) Add(GOLD, 3, 8, -20);
    // These are Adds, unlike the Sets of Home, so gold 38 loses 70 in all with the king on file 5
    // or 4. The rook gives up 20 on 28 but 50 on 38 and 48, which drives it away rather than along
    // the rank that far.
    if (Own(KomaHISHA, 2, 8)) {
        for (int f : {3, 4, 5}) Add(GOLD, f, 8, -50);
        for (int f : {2, 3, 4, 5}) Add(SILVER, f, 8, -50);
        for (int f : {5, 4}) Add(KING, f, 8, -50);
        Add(ROOK, 4, 8, -50);
        Add(ROOK, 3, 8, -50);
        Add(ROOK, 2, 8, -20);
    }
    Edge(1, 20);
    Edge(9, 20);
    Swing(7);
    if (OwnKing(2, 8) || OwnKing(1, 8) || OwnKing(1, 9)) {
        Add(GOLD, 3, 8, 15);
        Add(GOLD, 4, 8, -4);
        Add(GOLD, 5, 8, -5);
    }
    // Builds on Edge and Swing. With rook 76, enemy pawn 94 and own pawn 97, pawn 96 collects 20 +
    // 7 + 2 + 10 = 39 while pawn 97 falls by 4 + 3 = 7, a strong pull to push.
    if (Own(KomaHISHA, 7, 6)) {
        Add(PAWN, 9, 7, -3);
        Add(PAWN, 9, 6, 2);
        Add(PAWN, 9, 5, 4);
        if (Opp(KomaFU, 9, 4) && Own(KomaFU, 9, 7)) Add(PAWN, 9, 6, 10);
        Add(BISHOP, 9, 7, 5);
    }
    if (Own(KomaKIN, 4, 9)) Add(PAWN, 4, 6, -10);
}

// ---------------------------------------------------------------------------
// ひだり美濃 (SenkeiHidariMino = 7)

void Rules::HidariMino(int opp_strategy) {
    // The enemy pawn on 94 is enough by itself; the other three conditions must hold together.
    if ((Own(KomaFU, 9, 7) && Own(KomaFU, 8, 7) && OwnKing(7, 8)) || Opp(KomaFU, 9, 4)) Add(PAWN, 9, 7, -5);
    if (!Own(KomaGIN, 7, 8)) {
        // With the silver still on 79, gold 78 and the silver's other ways forward lose value,
        // which leaves 78 to the silver.
        if (Own(KomaGIN, 7, 9)) {
            Add(GOLD, 7, 8, -8);
            Add(GOLD, 6, 7, -8);
            Add(SILVER, 7, 7, -7);
            Add(SILVER, 6, 7, -8);
        } else {
            Add(GOLD, 6, 9, -15);
            if (Own(KomaGIN, 8, 7)) Add(GOLD, 7, 8, 8);
        }
    }
    if (opp_strategy == SenkeiMikettei) OppAdd(SILVER, 3, 3, -15);
    // The silver is held on 79 until the king has reached 87, 88 or 98.
    if (!OwnKing(8, 7) && !OwnKing(8, 8) && !OwnKing(9, 8)) Add(SILVER, 7, 9, 6);
}

// ---------------------------------------------------------------------------
// いびあな (SenkeiIbiana = 8)

void Rules::Ibiana() {
    if (Own(KomaGIN, 7, 9)) Add(GOLD, 7, 9, -5);
    // The lance should step up when the king stands on 88, ready for the corner behind the lance;
    // the silver should close 88 only once the king is there or on 99.
    if (!OwnKing(8, 8)) Add(LANCE, 9, 8, -10);
    if (!OwnKing(8, 8) && !OwnKing(9, 9)) Add(SILVER, 8, 8, -20);
    if (OwnKing(5, 9) || OwnKing(6, 8)) {
        // The two values together make the push from 57 to 56 cost 16 while the king is on 59 or
        // 68.
        Add(PAWN, 5, 7, 8);
        Add(PAWN, 5, 6, -8);
    }
}

// ---------------------------------------------------------------------------
// 振飛車穴熊 (SenkeiFuribishaAnaguma = 9)

void Rules::FuribishaAnaguma() {
    BishopSilver77();
    Home(-5, -10, -10);
    Swing(7);
    Lance(-6);
    if (Own(KomaGIN, 3, 9)) Add(GOLD, 3, 9, -5);
    // The same order as in Ibiana, on the other wing: king to 28, lance up to 18, king into 19,
    // then silver to 28.
    if (!OwnKing(2, 8)) Add(LANCE, 1, 8, -10);
    if (!OwnKing(2, 8) && !OwnKing(1, 9)) Add(SILVER, 2, 8, -20);
}

// ---------------------------------------------------------------------------
// 中住まい (SenkeiNakazumai = 10)

void Rules::Nakazumai() {
    Edge(1, 10);
    Edge(9, 10);
    // Holds the gold and silver on their first squares for as long as the king has not moved.
    if (OwnKing(5, 9)) {
        if (Own(KomaKIN, 4, 9)) Add(GOLD, 4, 9, 3);
        if (Own(KomaGIN, 3, 9)) Add(SILVER, 3, 9, 3);
    }
}

// ---------------------------------------------------------------------------
// 筋違い角 (SenkeiSujichigaiKaku = 11)

void Rules::SujichigaiKaku() {
    Edge(1, 20);
    Home(-5, -10, -10);
    Gold49();
    if (OwnKing(5, 9) || OwnKing(4, 8)) Add(GOLD, 3, 8, -15);
    if (Own(KomaKIN, 5, 8)) Add(SILVER, 4, 7, -10);
    if (Own(KomaFU, 3, 7)) Add(PAWN, 2, 6, -10);
    // Looser than in ShikenMino: neither a silver nor a gold on 38 is asked for.
    if (Own(KomaFU, 4, 6) && Own(KomaFU, 3, 7)) Add(PAWN, 3, 6, 5);
    if (Own(KomaKIN, 3, 8)) Add(GOLD, 5, 8, -4);
    for (int r = 1; r <= 5; ++r) OppAdd(PAWN, 8, r, -10);
    if (!Own(KomaGIN, 2, 7)) Add(PAWN, 2, 5, -8);
    if (Own(KomaKIN, 4, 7) && Own(KomaKIN, 4, 9)) Add(GOLD, 5, 8, -9);
}

// ---------------------------------------------------------------------------
// ２枚落下手 (SenkeiNimaiochiShitate = 13)

void Rules::NimaiochiShitate() {
    Edge(1, 10);
    Edge(9, 10);
}

// ---------------------------------------------------------------------------
// 飛車落下手 (SenkeiHishaochiShitate = 15)

void Rules::HishaochiShitate() {
    Edge(9, 20);
    if (Own(KomaGIN, 8, 7) || OwnKing(8, 8) || OwnKing(9, 8)) {
        // Moving the king from 78 to 88 gains 27, and gold 78 becomes the best of the four gold
        // squares.
        Add(KING, 7, 8, -7);
        Add(KING, 8, 8, 20);
        Add(GOLD, 5, 8, -5);
        Add(GOLD, 6, 8, 1);
        Add(GOLD, 7, 8, 17);
        Add(GOLD, 6, 7, 9);
    }
}

// ---------------------------------------------------------------------------
// 力戦中飛車 (SenkeiRikisenNakabisha = 17)

void Rules::RikisenNakabisha() {
    Edge(1, 20);
    BishopSilver77();
    Home(-5, -10, -10);
    if (Own(KomaHISHA, 2, 8)) {
        Set(KING, 3, 9, -10);
        if (OwnKing(5, 9)) Add(SILVER, 5, 7, -15);
    }
    MinoSwing();
    Gold49();
    Lance(-6);
    if (OwnKing(5, 9) || OwnKing(4, 8)) Add(GOLD, 3, 8, -15);
    if (Own(KomaKIN, 5, 8)) Add(SILVER, 4, 7, -10);
    if (Own(KomaFU, 3, 7)) Add(PAWN, 2, 6, -10);
    if (Own(KomaFU, 4, 6) && Own(KomaFU, 3, 7) && (Own(KomaGIN, 3, 8) || Own(KomaKIN, 3, 8))) Add(PAWN, 3, 6, 5);
    if (Own(KomaKIN, 3, 8)) Add(GOLD, 5, 8, -4);
    // ShikenMino lowers seven gold squares in this case, here just two, so a gold leaving 58 for
    // 48 or 57 gains 5.
    if (Own(KomaKIN, 5, 8) && Own(KomaKIN, 4, 9)) {
        Add(GOLD, 5, 8, -5);
        Add(GOLD, 4, 7, -5);
    }
    if (!Own(KomaGIN, 2, 7)) Add(PAWN, 2, 5, -8);
    if (Own(KomaKIN, 4, 7) && Own(KomaKIN, 4, 9)) Add(GOLD, 5, 8, -9);
    // An else branch instead of the return in ShikenMino, because the bishop rule below applies to
    // either case.
    if (OwnKing(4, 8) || OwnKing(3, 9)) {
        Add(PAWN, 5, 7, 12);
    } else if (Own(KomaHISHA, 2, 8)) {
        for (int f = 1; f <= 9; ++f) Add(PAWN, f, 7, 5);
    }
    // MinoSwing takes 3 from the same square, so with the rook swung and no gold on 78 the net is
    // 2.
    if (!Own(KomaKIN, 7, 8)) Add(BISHOP, 7, 7, 5);
}

// ---------------------------------------------------------------------------
// The end stage: the ground in front of the side to move's king.

void Rules::EndStage() {
    const int kf = KingFile(), kr = KingRank();
    // A king off the board reports file 0 and is left alone too.
    if (kf == 0 || kr < 6) return;  // only a king in its own four ranks
    double v = 0;
    // Starts two ranks ahead: the rank directly in front of the king is not weighed.
    for (int ahead = 2; ahead <= 8; ++ahead) {
        const int r = kr - ahead;
        if (r < 1) break;
        for (int dx = -2; dx <= 2; ++dx) {
            const int f = kf + dx;
            if (f < 1 || f > 9) continue;
            const int code = CodeAt(f, r);
            if (code == KomaNASHI) continue;
            // Own pieces count for the king and enemy ones against, the enemy king included with
            // its 3.0.
            const double w = KingFrontWeightTable[ahead - 2][std::abs(dx)] * KingFrontKindTable[KindIndex(code)];
            if (IsKomaOf(code, s_))
                v += w;
            else
                v -= w;
        }
    }
    DebugPrint("V = %.1f", v);
    // The tables change only when the enemy outweighs the own side; a balance of 0 changes
    // nothing.
    if (v >= 0) return;
    // The yardstick is the king's value on 88 or 28, whichever wing it is on; file 5 counts with
    // 88. Rank 8 is not changed below.
    const int ref = kf >= 5 ? SdbTable[s_][KING][X(8)][Y(8)] : SdbTable[s_][KING][X(2)][Y(8)];
    const int bounds[3][2] = {{7, ref - 150}, {6, ref - 300}, {5, ref - 450}};
    for (const auto& b : bounds)
        for (int f = 1; f <= 9; ++f) {
            int& e = SdbTable[s_][KING][X(f)][Y(b[0])];
            // Only lowers: with ref 40, ranks 7, 6 and 5 are capped at -110, -260 and -410, and
            // entries already below stay. This makes walking forward into that ground costly.
            if (e > b[1]) e = b[1];
        }
}

}  // namespace

// The adjustments accumulate, so SdbTable must hold fresh stage values before each call; a second
// call on the same tables would apply the Adds twice. Stage 2 ignores strategy and treats the side
// to move alone.
void PrepareKingTables(const Kyokumen& k, int stage, const int strategy[2]) {
    if (stage == 2) {
        Rules(k, k.teban & 1).EndStage();
        return;
    }
    // Side 0 goes first, so a Set by side 1 replaces what side 0 put into side 1's table with
    // OppAdd, while an OppAdd by side 1 lands on top of side 0's finished values. Swapping the
    // order changes results.
    for (int s = 0; s < 2; ++s) {
        Rules r(k, s);
        const int opp = strategy[s ^ 1];
        switch (strategy[s]) {
        case SenkeiMikettei: r.Mikettei(stage); break;
        case SenkeiIyagura: r.Iyagura(); break;
        case SenkeiKakugawari: r.Kakugawari(); break;
        case SenkeiShikenMino: r.ShikenMino(); break;
        case SenkeiSemeMukaibisha: r.SemeMukaibisha(); break;
        case SenkeiFunagakoiKyusen: r.FunagakoiKyusen(opp); break;
        case SenkeiAifuriKinmusou: r.AifuriKinmusou(); break;
        case SenkeiHidariMino: r.HidariMino(opp); break;
        case SenkeiIbiana: r.Ibiana(); break;
        case SenkeiFuribishaAnaguma: r.FuribishaAnaguma(); break;
        case SenkeiNakazumai: r.Nakazumai(); break;
        case SenkeiSujichigaiKaku: r.SujichigaiKaku(); break;
        case SenkeiNimaiochiShitate: r.NimaiochiShitate(); break;
        case SenkeiHishaochiShitate: r.HishaochiShitate(); break;
        case SenkeiRikisenNakabisha: r.RikisenNakabisha(); break;
        default: break;  // ２枚落上手, 飛車落上手, 角落上手 and 右玉 change nothing
        }
    }
}
