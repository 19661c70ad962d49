// srtool usi run as a GUI runs it, through pipes: a scripted session per
// command, malformed commands answered with "info string" and ignored, a go
// that answers within its time, stop during go infinite, ponder with
// ponderhit and with stop, go mate, the declaration and resignation.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <vector>

#include "tools/refshogi/refshogi.h"

namespace {

using Clock = std::chrono::steady_clock;

class UsiProcess {
public:
    UsiProcess() {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            close(in[1]);
            close(out[0]);
            execl(SR_TOOL_SRTOOL, SR_TOOL_SRTOOL, "usi", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~UsiProcess() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (to_ >= 0) close(to_);
        if (from_ >= 0) close(from_);
    }
    void Send(const std::string& line) {
        const std::string text = line + "\n";
        ASSERT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // The next line, or "<timeout>" / "<eof>".
    std::string Line(int timeout_ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            const int left =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            if (left <= 0) return "<timeout>";
            pollfd p{from_, POLLIN, 0};
            if (poll(&p, 1, left) <= 0) continue;
            char buf[4096];
            const ssize_t n = read(from_, buf, sizeof buf);
            if (n <= 0) return "<eof>";
            buffer_.append(buf, static_cast<size_t>(n));
        }
    }
    // Lines up to and including the first one starting with prefix (the
    // last element is "<timeout>" or "<eof>" when it did not come).
    std::vector<std::string> Until(const std::string& prefix, int timeout_ms) {
        std::vector<std::string> lines;
        const auto end = Clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            const int left =
                static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
            lines.push_back(Line(std::max(left, 0)));
            const std::string& l = lines.back();
            if (l.rfind(prefix, 0) == 0 || l == "<timeout>" || l == "<eof>") return lines;
        }
    }
    // Waits for the process to end; its exit status, or -1.
    int Exit(int timeout_ms) {
        for (int i = 0; i < timeout_ms / 10; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            usleep(10000);
        }
        return -1;
    }
    void Ready() {
        Send("isready");
        EXPECT_EQ(Until("readyok", 20000).back(), "readyok");
    }

private:
    pid_t pid_ = -1;
    int to_ = -1, from_ = -1;
    bool exited_ = false;
    std::string buffer_;
};

const std::regex InfoLine("^info depth [0-9]+ score cp -?[0-9]+ nodes [0-9]+ time [0-9]+ nps [0-9]+ pv( [^ ]+)*$");

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> w;
    for (size_t i = 0; i < text.size();) {
        const size_t j = std::min(text.find(' ', i), text.size());
        if (j > i) w.push_back(text.substr(i, j - i));
        i = j + 1;
    }
    return w;
}

// Plays the USI move on p when it is legal there.
bool PlayUsi(refshogi::Position* p, const std::string& usi) {
    std::vector<refshogi::Move> legal;
    p->LegalMoves(&legal);
    for (const refshogi::Move& m : legal)
        if (refshogi::Position::Usi(m) == usi) {
            p->Make(m);
            return true;
        }
    return false;
}

// The move of a bestmove line is legal in the position (refshogi).
bool LegalIn(const std::string& position, const std::string& move) {
    refshogi::Position p;
    std::string error;
    const std::vector<std::string> w = Split(position);
    size_t k = 0;
    std::string sfen = "startpos";
    if (w[0] == "sfen") {
        sfen = w[1] + " " + w[2] + " " + w[3] + " " + w[4];
        k = 5;
    } else {
        k = 1;
    }
    if (!p.SetSfen(sfen, &error)) return false;
    if (k < w.size() && w[k] == "moves")
        for (size_t i = k + 1; i < w.size(); ++i)
            if (!PlayUsi(&p, w[i])) return false;
    return PlayUsi(&p, move);
}

std::string BestMove(const std::string& line) {
    const size_t sp = line.find(' ', 9);
    return line.substr(9, sp == std::string::npos ? std::string::npos : sp - 9);
}

long long MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace

TEST(UsiSession, HandshakeOptionsAndQuit) {
    UsiProcess p;
    p.Send("usi");
    const std::vector<std::string> lines = p.Until("usiok", 10000);
    const std::vector<std::string> expected = {"id name srtool usi", "id author the srtool developers",
                                               "option name Level type spin default 6 min 0 max 6",
                                               "option name BookSize type spin default 3 min 0 max 3", "usiok"};
    EXPECT_EQ(lines, expected);
    p.Ready();
    p.Send("setoption name Level value 0");
    p.Send("setoption name BookSize value 0");
    p.Send("usinewgame");
    p.Ready();  // the options were taken without a word
    p.Send("quit");
    EXPECT_EQ(p.Line(10000), "<eof>");
    EXPECT_EQ(p.Exit(10000), 0);
}

TEST(UsiSession, MalformedCommandsAreReportedAndIgnored) {
    struct Case {
        const char* command;
        const char* answer;
    };
    const Case cases[] = {
        {"setoption name Level value 7", "info string option Level takes 0 to 6, not '7': ignored"},
        {"setoption name BookSize value -1", "info string option BookSize takes 0 to 3, not '-1': ignored"},
        {"setoption name Hash value 16", "info string unknown option 'Hash': ignored"},
        {"setoption Level 3", "info string setoption name <name> value <value> expected: ignored"},
        {"position", "info string position needs 'startpos' or 'sfen': ignored"},
        {"position startpos moves 7g7e", "info string move 1 '7g7e' is not legal: ignored"},
        {"position sfen lnsgkgsnl b", "info string sfen needs a board, a side and hands: ignored"},
        {"go btime x", "info string go btime needs a time in milliseconds: ignored"},
        {"go byoyomi 1000 binc 10", "info string go takes a byoyomi or increments, not both: ignored"},
        {"go mate soon", "info string go mate needs a time in milliseconds or 'infinite': ignored"},
        {"go depth 3", "info string unknown go parameter 'depth': ignored"},
        {"hello", "info string unknown command 'hello': ignored"},
        {"\x01\x02\xff", "info string unknown command '\x01\x02\xff': ignored"},
    };
    UsiProcess p;
    p.Ready();
    p.Send("position startpos moves 2g2f");
    for (const Case& c : cases) {
        p.Send(c.command);
        EXPECT_EQ(p.Line(10000), c.answer) << c.command;
    }
    // The position before the malformed ones stands, and the engine answers.
    p.Send("setoption name BookSize value 0");
    p.Send("go btime 0 wtime 0 byoyomi 1000");
    const std::vector<std::string> lines = p.Until("bestmove", 10000);
    EXPECT_TRUE(LegalIn("startpos moves 2g2f", BestMove(lines.back()))) << lines.back();
    p.Send(std::string(100000, 'x'));
    EXPECT_EQ(p.Line(10000).substr(0, 30), "info string unknown command 'x");
    p.Ready();
}

TEST(UsiSession, GoAnswersWithinItsTime) {
    UsiProcess p;
    p.Send("setoption name BookSize value 0");
    p.Send("usinewgame");
    p.Ready();
    struct Case {
        const char* position;
        const char* go;
        int limit_ms;
    };
    const Case cases[] = {
        {"startpos", "go btime 0 wtime 0 byoyomi 1000", 1000},
        {"startpos moves 7g7f 3c3d", "go btime 0 wtime 0 byoyomi 2000", 2000},
        {"startpos moves 7g7f", "go btime 3000 wtime 3000 binc 1000 winc 1000", 1000},
        {"startpos moves 2g2f 8c8d", "go btime 60000 wtime 60000", 2000},
    };
    for (const Case& c : cases) {
        p.Send(std::string("position ") + c.position);
        const auto start = Clock::now();
        p.Send(c.go);
        const std::vector<std::string> lines = p.Until("bestmove", c.limit_ms + 10000);
        const long long ms = MsSince(start);
        EXPECT_LT(ms, c.limit_ms + 500) << c.go;
        ASSERT_GE(lines.size(), 2u) << c.go;
        for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], InfoLine)) << lines[i];
        EXPECT_TRUE(std::regex_match(lines.back(), std::regex("^bestmove [^ ]+( ponder [^ ]+)?$"))) << lines.back();
        EXPECT_TRUE(LegalIn(c.position, BestMove(lines.back()))) << c.position << ": " << lines.back();
    }
}

TEST(UsiSession, StopEndsGoInfinite) {
    UsiProcess p;
    p.Send("setoption name BookSize value 0");
    p.Ready();
    p.Send("position startpos moves 7g7f 3c3d");
    p.Send("go infinite");
    // Nothing is answered before stop, whether the search is still running
    // or has ended at its depth.
    std::vector<std::string> lines = p.Until("bestmove", 1500);
    EXPECT_EQ(lines.back(), "<timeout>");
    const auto start = Clock::now();
    p.Send("stop");
    lines = p.Until("bestmove", 10000);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_TRUE(LegalIn("startpos moves 7g7f 3c3d", BestMove(lines.back()))) << lines.back();
    p.Send("stop");  // a stop with nothing running is ignored
    p.Ready();
}

TEST(UsiSession, PonderhitAndStopOfATHinkAhead) {
    UsiProcess p;
    p.Send("setoption name BookSize value 0");
    p.Ready();
    // The think ahead on the predicted reply 3c3d; ponderhit makes it the
    // think with the clocks of go ponder.
    const std::string position = "startpos moves 7g7f 3c3d";
    p.Send("position " + position);
    p.Send("go ponder btime 0 wtime 0 byoyomi 1000");
    EXPECT_EQ(p.Until("bestmove", 1000).back(), "<timeout>");
    auto start = Clock::now();
    p.Send("ponderhit");
    std::vector<std::string> lines = p.Until("bestmove", 10000);
    EXPECT_LT(MsSince(start), 1500);
    EXPECT_TRUE(LegalIn(position, BestMove(lines.back()))) << lines.back();

    // A think ahead that is not wanted: stop answers a legal move at once.
    p.Send("position " + position);
    p.Send("go ponder btime 0 wtime 0 byoyomi 1000");
    EXPECT_EQ(p.Until("bestmove", 300).back(), "<timeout>");
    start = Clock::now();
    p.Send("stop");
    lines = p.Until("bestmove", 10000);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_TRUE(LegalIn(position, BestMove(lines.back()))) << lines.back();
    // And the next think runs as usual.
    p.Send("position startpos moves 7g7f 8c8d");
    p.Send("go btime 0 wtime 0 byoyomi 1000");
    lines = p.Until("bestmove", 10000);
    EXPECT_TRUE(LegalIn("startpos moves 7g7f 8c8d", BestMove(lines.back()))) << lines.back();
}

TEST(UsiSession, GoMate) {
    UsiProcess p;
    p.Ready();
    // A mate in three (the defender holds every piece left).
    const std::string mate3 = "sfen 6k1B/5g3/6+S2/9/9/9/9/9/K8 b R2Nrb3g3s2n4l18p 1";
    p.Send("position " + mate3);
    p.Send("go mate 10000");
    std::string line = p.Until("checkmate", 20000).back();
    ASSERT_EQ(line.rfind("checkmate ", 0), 0u) << line;
    ASSERT_NE(line, "checkmate nomate");
    ASSERT_NE(line, "checkmate timeout");
    // The answer mates: every move legal, and no reply after the last.
    {
        refshogi::Position r;
        std::string error;
        ASSERT_TRUE(r.SetSfen(mate3.substr(5), &error));
        const std::vector<std::string> moves = Split(line.substr(10));
        EXPECT_EQ(moves.size() % 2, 1u);
        for (const std::string& u : moves) ASSERT_TRUE(PlayUsi(&r, u)) << u << " in " << line;
        std::vector<refshogi::Move> legal;
        r.LegalMoves(&legal);
        EXPECT_TRUE(legal.empty()) << line;
        EXPECT_TRUE(r.InCheck()) << line;
    }
    // Checks, but no mate.
    p.Send("position sfen 9/5k3/9/2P2+N3/9/9/9/9/3K5 b L2r2b4g4s3n3l17p 1");
    p.Send("go mate infinite");
    EXPECT_EQ(p.Until("checkmate", 20000).back(), "checkmate nomate");
    // No time: timeout.
    p.Send("position " + mate3);
    p.Send("go mate 0");
    EXPECT_EQ(p.Until("checkmate", 20000).back(), "checkmate timeout");
    p.Ready();
}

TEST(UsiSession, DeclarationAndResignation) {
    UsiProcess p;
    p.Ready();
    // Sente's king on 5b, ten pieces in ranks 1..4 and 31 points.
    p.Send("position sfen RR1G1G3/3GKG3/3S1S3/BB7/9/9/9/9/8k b 5P 1");
    p.Send("go btime 0 wtime 0 byoyomi 1000");
    std::vector<std::string> lines = p.Until("bestmove", 10000);
    EXPECT_EQ(lines.back(), "bestmove win");
    // Only USI reaches the interface (the engine's own lines on the
    // declaration go elsewhere).
    EXPECT_GE(lines.size(), 2u);
    for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(std::regex_match(lines[i], InfoLine)) << lines[i];
    // Sente is mated: no move.
    p.Send("position sfen 4k4/9/9/9/9/9/4s4/4g4/4K4 b - 1");
    p.Send("go btime 0 wtime 0 byoyomi 1000");
    lines = p.Until("bestmove", 10000);
    EXPECT_EQ(lines.back(), "bestmove resign");
    // gameover ends the game; the next one starts with usinewgame.
    p.Send("gameover lose");
    p.Send("usinewgame");
    p.Send("position startpos");
    p.Send("go btime 0 wtime 0 byoyomi 1000");
    lines = p.Until("bestmove", 10000);
    EXPECT_TRUE(LegalIn("startpos", BestMove(lines.back()))) << lines.back();
    p.Send("quit");
    EXPECT_EQ(p.Exit(10000), 0);
}
