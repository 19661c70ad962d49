// First-version record files (srs): a fixed binary header, the board of the
// stored current position and 16-byte move records.  Everything in them is
// checked before use: the counts, every coordinate and every piece code.
#include <memory>
#include <vector>

#include "records/game_data.h"
#include "records/record_reading.h"

namespace {

constexpr int RecordBytes = 16;

// Reads n bytes; false at the end of the file.
bool ReadExact(KifuInStream& in, void* buf, int n) { return in.Read(buf, n) == n; }

int Le16(const unsigned char* p) { return static_cast<short>(p[0] | (p[1] << 8)); }
int Le32(const unsigned char* p) {
    return static_cast<int>(static_cast<unsigned>(p[0]) | (static_cast<unsigned>(p[1]) << 8) |
                            (static_cast<unsigned>(p[2]) << 16) | (static_cast<unsigned>(p[3]) << 24));
}

struct Ver1Record {
    KifuMove move;
    int seconds = 0;
};

int ResultType(int code, int piece) {
    switch (code) {
    case 0: return NodeMove;
    case 1: return NodeToryo;
    case 2: return NodeChudan;
    case 3: return NodeMatta;
    case 4: return NodeWin;
    case 5: return NodeTimeUp;
    case 6: return NodeFoulLose;
    case 7: return NodeLose;
    case 8: return NodeSennichite;
    case 9: return (piece & GoteBit) ? NodeGoteOute : NodeSenteOute;
    default: return NodeMove;
    }
}

// A move record's fields must describe a move at all.
bool WellFormedMove(const KifuMove& m) {
    if (!OnBoard(m.to_file, m.to_rank)) return false;
    if (!IsPieceCode(m.piece)) return false;
    if (m.captured != 0 && (!IsPieceCode(m.captured) || OwnerOf(m.captured) == OwnerOf(m.piece))) return false;
    if (m.promote > 1) return false;
    if (m.IsDrop()) {
        const int kind = m.piece & 0xf;
        return m.from_file == 11 + OwnerOf(m.piece) && m.from_rank == kind && kind >= Fu && kind <= Hi &&
               m.captured == 0 && !m.promote;
    }
    return OnBoard(m.from_file, m.from_rank) && !(m.from_file == m.to_file && m.from_rank == m.to_rank);
}

bool ReadRecord(KifuInStream& in, Ver1Record& r) {
    unsigned char b[RecordBytes];
    if (!ReadExact(in, b, RecordBytes)) return false;
    r.move.Set(b[0], b[1], b[2], b[3], b[4], b[5], b[6], ResultType(b[7], b[4]));
    r.seconds = Le16(b + 8) & 0xffff;
    return true;
}

}  // namespace

int ReadVer1Move(KifuInStream& in, KifuMove& out) {
    Ver1Record r;
    if (!ReadRecord(in, r)) return -1;
    out = r.move;
    return r.seconds;
}

int GameData::ReadVer1(KifuInStream& in, RecordError* error) {
    auto record = std::make_unique<KifuList>();
    auto pos = std::make_unique<Banmen>();
    // A binary file has no lines: the reasons name the field or the record.
    auto refuse = [&](std::string reason) { return RefuseRecord(error, 0, std::move(reason)); };
    auto refuse_record = [&](int i, const std::string& what) {
        return refuse("move record " + std::to_string(i + 1) + " " + what);
    };

    unsigned char fixed[46];
    if (!ReadExact(in, fixed, 46)) return refuse("the file ends inside its header (46 bytes)");
    const int players[2] = {Le16(fixed + 32), Le16(fixed + 34)};
    const int levels[2] = {Le16(fixed + 36), Le16(fixed + 38)};
    const int side = Le16(fixed + 42);
    const int code = Le16(fixed + 44) & 0xffff;
    pos->Init(code);
    pos->set_side(side ? 1 : 0);

    unsigned char board[BoardBytes];
    if (!ReadExact(in, board, BoardBytes)) return refuse("the file ends inside the stored board");
    // Squares must hold piece codes, hands and box counts the set can make;
    // the border is ours, whatever the file says.
    for (int r = 1; r <= 9; ++r)
        for (int f = 1; f <= 9; ++f) {
            const int c = board[r * 16 + f];
            if (c != 0 && !IsPieceCode(c))
                return refuse("the stored board holds the code " + std::to_string(c) + " at " + SquareName(f, r) +
                              ", no piece");
            pos->square(f, r) = static_cast<std::uint8_t>(c);
        }
    for (int k = 1; k <= 8; ++k)
        for (int s = 0; s < 2; ++s) pos->hand(s, k) = board[k * 16 + 11 + s];
    if (const std::string fault = PositionFault(*pos); !fault.empty()) return refuse(fault);
    // Only board editing puts a king in a hand, and no format writes one.
    if (pos->hand(0, Ou) || pos->hand(1, Ou)) return refuse("the stored board has a king in a hand");
    pos->FillKomaBox();

    unsigned char counts[16];
    if (!ReadExact(in, counts, 16)) return refuse("the file ends inside the move counts");
    const int n = Le32(counts);
    const int total = Le32(counts + 12);
    if (n < 0) return refuse("the count of moves before the stored board is " + std::to_string(n));
    if (total < 0) return refuse("the count of move records is " + std::to_string(total));
    if (n > total)
        return refuse(std::to_string(n) + " moves lead to the stored board, but the file has " + std::to_string(total) +
                      " move records");

    // The counts are not trusted: records are read one by one and the file
    // must really hold them.
    auto ends = [&](int i) {
        return refuse("the file ends inside move record " + std::to_string(i + 1) + " of " + std::to_string(total));
    };
    std::vector<Ver1Record> before;
    for (int i = 0; i < n; ++i) {
        Ver1Record r;
        if (!ReadRecord(in, r)) return ends(i);
        if (r.move.type == NodeMove && !WellFormedMove(r.move)) return refuse_record(i, "is no move");
        before.push_back(r);
    }
    // Back to the start position.
    for (int i = n - 1; i >= 0; --i) {
        const KifuMove& m = before[static_cast<size_t>(i)].move;
        if (m.type != NodeMove) {
            if (i != n - 1) return refuse_record(i, "is a result before the last record");
            continue;
        }
        if (!pos->UndoMove(m)) return refuse_record(i, "does not lead to the stored board");
    }
    // Forward again, building the record; a refused move fails the load.  A
    // result stored last of all (the file was saved at the end of a finished
    // game) stays the record's last node.
    for (int i = 0; i < n; ++i) {
        const Ver1Record& r = before[static_cast<size_t>(i)];
        if (r.move.type != NodeMove) {
            if (i == total - 1) {
                KifuMove m;
                m.Set(0, 0, 0, 0, r.move.piece, 0, 0, r.move.type);
                record->Append(m, *pos, r.seconds);
            }
            continue;
        }
        if (CapturesKing(r.move)) return refuse_record(i, "takes a king");
        record->Append(r.move, *pos, r.seconds);
        if (!pos->DoMove(r.move, 1)) return refuse_record(i, "is no legal move");
    }
    for (int i = n; i < total; ++i) {
        Ver1Record r;
        if (!ReadRecord(in, r)) return ends(i);
        if (r.move.type != NodeMove) {
            KifuMove m = r.move;
            m.Set(0, 0, 0, 0, m.piece, 0, 0, m.type);
            record->Append(m, *pos, r.seconds);
            if (i != total - 1) return refuse_record(i, "is a result before the last record");
            break;
        }
        KifuMove m = r.move;
        if (!WellFormedMove(m)) return refuse_record(i, "is no move");
        if (pos->square(m.to_file, m.to_rank) != m.captured)
            return refuse_record(i, "takes a piece that is not on " + SquareName(m.to_file, m.to_rank));
        if (CapturesKing(m)) return refuse_record(i, "takes a king");
        if (!pos->IsLegalMove(m, 1)) return refuse_record(i, "is no legal move");
        record->Append(m, *pos, r.seconds);
        if (!pos->DoMove(m, 1)) return refuse_record(i, "is no legal move");
    }

    ReplaceGame(std::move(record), std::move(pos));
    for (int s = 0; s < 2; ++s) {
        player[s] = players[s] ? 1 : 0;
        level[s] = levels[s];
        name[s] = players[s] ? "翠嶺将棋" : "人間";
    }
    return 1;
}
