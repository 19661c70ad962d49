// mksdb: writes the evaluation table file (data/r7_0.sdb) from the readable
// description in resources/sdb/.
//
//   mksdb -o OUT.sdb DESCRIPTION.txt...      write the file
//   mksdb --print STRATEGY STAGE DESC...     show one block as board diagrams
//
// The description language, one statement per line ("#" starts a comment):
//
//   strategy N NAME        begin strategy N (0..18); every one is defined once
//   from M                 start from strategy M's finished tables (M defined
//                          earlier); without it a strategy starts at zero
//   stage S                stages the statements below apply to: 0, 1, 2,
//                          a range such as 0-1, or * for all three
//   add CLASS AREA=V ...   add V to every square of each AREA
//   set CLASS AREA=V ...   replace the value of every square of each AREA
//   grid CLASS add|set     followed by nine lines of nine integers: a board
//                          diagram seen by sente, rank 1 at the top, file 9
//                          on the left (the order of the file itself)
//
// CLASS: rook bishop gold silver knight lance pawn king promoted (gold also
// covers the promoted small pieces, promoted covers dragon and horse).
// AREA: FR (file and rank digits, 88 = 8八), F* (the whole file), *R (the
// whole rank), A-BxC-D (files A..B, ranks C..D), ** (every square).
// Squares are seen by the owner of the piece as if it were sente.
//
// Every value must stay within +-ValueLimit: a square is worth a few to a few
// tens of points on the material scale (a pawn is 78), never a minor piece.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/search/evaluate.h"
#include "engine/search/senkei.h"

namespace {

// The file's layout is the engine's: SenkeiCount strategies of StageCount
// blocks of SdbClassCount piece classes.
constexpr int ValueLimit = 150;

const char* const ClassNames[SdbClassCount] = {"rook",  "bishop", "gold", "silver",  "knight",
                                               "lance", "pawn",   "king", "promoted"};

// [class][file 1..9][rank 1..9]
struct Block {
    int v[SdbClassCount][10][10] = {};
};

struct Strategy {
    bool defined = false;
    std::string name;
    Block stage[StageCount];
};

struct Parser {
    Strategy table[SenkeiCount];
    int current = -1;
    bool stages[StageCount] = {true, true, true};
    std::string file;
    int line = 0;
    bool failed = false;

    void Error(const std::string& msg) {
        std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, msg.c_str());
        failed = true;
    }
};

bool ParseInt(const std::string& s, int* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < -100000 || v > 100000) return false;
    *out = static_cast<int>(v);
    return true;
}

int ClassIndex(const std::string& s) {
    for (int c = 0; c < SdbClassCount; ++c)
        if (s == ClassNames[c]) return c;
    return -1;
}

bool Digit19(char c, int* out) {
    if (c < '1' || c > '9') return false;
    *out = c - '0';
    return true;
}

// Parses AREA into an inclusive file and rank range.
bool ParseArea(const std::string& a, int* f0, int* f1, int* r0, int* r1) {
    if (a == "**") {
        *f0 = 1, *f1 = 9, *r0 = 1, *r1 = 9;
        return true;
    }
    if (a.size() == 2) {
        if (a[0] == '*') {
            *f0 = 1, *f1 = 9;
            if (!Digit19(a[1], r0)) return false;
            *r1 = *r0;
            return true;
        }
        if (!Digit19(a[0], f0)) return false;
        *f1 = *f0;
        if (a[1] == '*') {
            *r0 = 1, *r1 = 9;
            return true;
        }
        if (!Digit19(a[1], r0)) return false;
        *r1 = *r0;
        return true;
    }
    // A-BxC-D
    if (a.size() == 7 && a[1] == '-' && a[3] == 'x' && a[5] == '-') {
        int fa, fb, ra, rb;
        if (!Digit19(a[0], &fa) || !Digit19(a[2], &fb) || !Digit19(a[4], &ra) || !Digit19(a[6], &rb)) return false;
        *f0 = fa < fb ? fa : fb;
        *f1 = fa < fb ? fb : fa;
        *r0 = ra < rb ? ra : rb;
        *r1 = ra < rb ? rb : ra;
        return true;
    }
    return false;
}

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

std::string StripComment(const std::string& s) {
    std::string::size_type p = s.find('#');
    return p == std::string::npos ? s : s.substr(0, p);
}

void Apply(Parser& p, int cls, int file, int rank, int value, bool set) {
    for (int st = 0; st < StageCount; ++st) {
        if (!p.stages[st]) continue;
        int& cell = p.table[p.current].stage[st].v[cls][file][rank];
        cell = set ? value : cell + value;
    }
}

bool ParseFile(Parser& p, const char* path) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "%s: cannot open\n", path);
        return false;
    }
    p.file = path;
    p.line = 0;
    std::string raw;
    while (std::getline(in, raw)) {
        ++p.line;
        std::vector<std::string> w = Split(StripComment(raw));
        if (w.empty()) continue;
        const std::string& op = w[0];
        if (op == "strategy") {
            int n;
            if (w.size() < 2 || !ParseInt(w[1], &n) || n < 0 || n >= SenkeiCount) {
                p.Error("strategy needs a number 0..18");
                return false;
            }
            if (p.table[n].defined) {
                p.Error("strategy " + w[1] + " is defined twice");
                return false;
            }
            p.current = n;
            p.table[n].defined = true;
            p.table[n].name = w.size() > 2 ? w[2] : "";
            for (bool& s : p.stages) s = true;
            continue;
        }
        if (p.current < 0) {
            p.Error("statement before the first strategy");
            return false;
        }
        if (op == "from") {
            int m;
            if (w.size() != 2 || !ParseInt(w[1], &m) || m < 0 || m >= SenkeiCount || m == p.current ||
                !p.table[m].defined) {
                p.Error("from needs a strategy defined earlier");
                return false;
            }
            for (int st = 0; st < StageCount; ++st) p.table[p.current].stage[st] = p.table[m].stage[st];
        } else if (op == "stage") {
            if (w.size() != 2) {
                p.Error("stage needs one argument: 0, 1, 2, a range or *");
                return false;
            }
            int a = 0, b = 2;
            const std::string& s = w[1];
            if (s == "*") {
            } else if (s.size() == 1 && s[0] >= '0' && s[0] <= '2') {
                a = b = s[0] - '0';
            } else if (s.size() == 3 && s[1] == '-' && s[0] >= '0' && s[0] <= '2' && s[2] >= '0' && s[2] <= '2' &&
                       s[0] <= s[2]) {
                a = s[0] - '0';
                b = s[2] - '0';
            } else {
                p.Error("bad stage '" + s + "'");
                return false;
            }
            for (int st = 0; st < StageCount; ++st) p.stages[st] = st >= a && st <= b;
        } else if (op == "add" || op == "set") {
            if (w.size() < 3) {
                p.Error(op + " needs a class and at least one AREA=VALUE");
                return false;
            }
            int cls = ClassIndex(w[1]);
            if (cls < 0) {
                p.Error("unknown piece class '" + w[1] + "'");
                return false;
            }
            for (std::size_t i = 2; i < w.size(); ++i) {
                std::string::size_type eq = w[i].find('=');
                int f0, f1, r0, r1, value;
                if (eq == std::string::npos || !ParseArea(w[i].substr(0, eq), &f0, &f1, &r0, &r1) ||
                    !ParseInt(w[i].substr(eq + 1), &value)) {
                    p.Error("bad AREA=VALUE '" + w[i] + "'");
                    return false;
                }
                for (int f = f0; f <= f1; ++f)
                    for (int r = r0; r <= r1; ++r) Apply(p, cls, f, r, value, op == "set");
            }
        } else if (op == "grid") {
            int cls = w.size() == 3 ? ClassIndex(w[1]) : -1;
            if (cls < 0 || (w[2] != "add" && w[2] != "set")) {
                p.Error("grid needs a class and add or set");
                return false;
            }
            bool set = w[2] == "set";
            for (int rank = 1; rank <= 9; ++rank) {
                std::string row;
                std::vector<std::string> cells;
                while (cells.empty()) {
                    if (!std::getline(in, row)) {
                        p.Error("grid ends before its nine rows");
                        return false;
                    }
                    ++p.line;
                    cells = Split(StripComment(row));
                }
                if (cells.size() != 9) {
                    p.Error("a grid row needs nine values");
                    return false;
                }
                for (int col = 0; col < 9; ++col) {
                    int value;
                    if (!ParseInt(cells[col], &value)) {
                        p.Error("bad grid value '" + cells[col] + "'");
                        return false;
                    }
                    Apply(p, cls, 9 - col, rank, value, set);
                }
            }
        } else {
            p.Error("unknown statement '" + op + "'");
            return false;
        }
    }
    return !p.failed;
}

bool CheckTables(const Parser& p) {
    bool ok = true;
    for (int s = 0; s < SenkeiCount; ++s) {
        if (!p.table[s].defined) {
            std::fprintf(stderr, "mksdb: strategy %d is not described\n", s);
            ok = false;
            continue;
        }
        for (int st = 0; st < StageCount; ++st)
            for (int c = 0; c < SdbClassCount; ++c)
                for (int f = 1; f <= 9; ++f)
                    for (int r = 1; r <= 9; ++r) {
                        int v = p.table[s].stage[st].v[c][f][r];
                        if (v > ValueLimit || v < -ValueLimit) {
                            std::fprintf(stderr, "mksdb: strategy %d stage %d %s %d%d is %d (limit %d)\n", s, st,
                                         ClassNames[c], f, r, v, ValueLimit);
                            ok = false;
                        }
                    }
    }
    return ok;
}

void PutInt(std::vector<unsigned char>& out, int v) {
    unsigned u = static_cast<unsigned>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>((u >> (8 * i)) & 0xff));
}

bool WriteFile(const Parser& p, const char* path) {
    std::vector<unsigned char> out = {'S', 'D', 'B'};
    for (int s = 0; s < SenkeiCount; ++s)
        for (int st = 0; st < StageCount; ++st)
            for (int c = 0; c < SdbClassCount; ++c)
                for (int row = 0; row < 9; ++row)
                    for (int col = 0; col < 9; ++col) PutInt(out, p.table[s].stage[st].v[c][9 - col][row + 1]);
    std::string tmp = std::string(path) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "mksdb: cannot write %s\n", tmp.c_str());
        return false;
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(tmp.c_str(), path) != 0) {
        std::fprintf(stderr, "mksdb: cannot write %s\n", path);
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

void Print(const Parser& p, int s, int st) {
    std::printf("strategy %d %s, stage %d\n", s, p.table[s].name.c_str(), st);
    for (int c = 0; c < SdbClassCount; ++c) {
        std::printf("%s\n     9    8    7    6    5    4    3    2    1\n", ClassNames[c]);
        for (int r = 1; r <= 9; ++r) {
            std::printf("%d ", r);
            for (int f = 9; f >= 1; --f) std::printf("%5d", p.table[s].stage[st].v[c][f][r]);
            std::printf("\n");
        }
    }
}

int Usage() {
    std::fprintf(stderr,
                 "usage: mksdb -o OUT.sdb DESCRIPTION.txt...\n"
                 "       mksdb --print STRATEGY STAGE DESCRIPTION.txt...\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const char* out = nullptr;
    int print_strategy = -1, print_stage = -1;
    int first = 0;
    if (std::strcmp(argv[1], "-o") == 0) {
        out = argv[2];
        first = 3;
    } else if (std::strcmp(argv[1], "--print") == 0 && argc >= 4) {
        print_strategy = std::atoi(argv[2]);
        print_stage = std::atoi(argv[3]);
        if (print_strategy < 0 || print_strategy >= SenkeiCount || print_stage < 0 || print_stage >= StageCount)
            return Usage();
        first = 4;
    } else {
        return Usage();
    }
    if (first >= argc) return Usage();
    static Parser parser;
    for (int i = first; i < argc; ++i)
        if (!ParseFile(parser, argv[i])) return 1;
    if (!CheckTables(parser)) return 1;
    if (out) return WriteFile(parser, out) ? 0 : 1;
    Print(parser, print_strategy, print_stage);
    return 0;
}
