#!/usr/bin/env python3
"""Full games between USI engines, every move checked by the reference rules.

    tools/match/match.py --srtool build/bin/srtool --peer gpsusi --peer gnushogi \
        --games 50 --byoyomi 1000 --parallel 6 --out results/match-1

Plays --games games against each peer (our engine `srtool usi` against
/usr/games/gpsusi, and against GNU Shogi through gnushogi_usi.py), colours
alternating, at most --parallel games at a time, every engine at the same
fixed time a move (--byoyomi milliseconds, no main time).  `--ours-cmd` and
`--peer-cmd NAME=CMD` replace the engines (e.g. gpsusi against gnushogi to
try the driver without our engine).

Every move goes to refcheck (the reference rules generator, tools/refshogi):
an illegal move, a declaration that does not hold, a crash (the engine's
process ends or stops answering) and a time loss (an answer later than the
byoyomi plus --margin ms) lose the game and are counted as such.  A game
also ends by mate (no legal reply), resignation, fourfold repetition (a draw,
or a loss for the side that checked throughout) and at --max-plies (a draw).

With --peer-margin a peer answering later than --margin but within
--peer-margin plays on, and the late answers are counted (GNU Shogi cannot
be held to a time a move exactly: its adapter only sets its clock).

Each game is saved as CSA (<out>/<peer>/game-NNN.csa) with a JSON beside it
(moves, times, our scores and nodes by move); <out>/summary.txt holds the
score against each peer, the fault counts and our average nodes per second
(the search's nodes over its time, from our info lines).
"""
import argparse
import concurrent.futures
import json
import os
import queue
import shlex
import subprocess
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))


class Engine:
    """A USI engine process with a reader thread."""

    def __init__(self, name, cmd, log):
        self.name = name
        self.log = log
        self.proc = subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                     text=True, bufsize=1)
        self.lines = queue.Queue()
        self.dead = False
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        try:
            for line in self.proc.stdout:
                self.lines.put(line.rstrip("\n"))
        except Exception:
            pass
        self.dead = True
        self.lines.put(None)

    def send(self, text):
        self.log.append("> %s %s" % (self.name, text))
        try:
            self.proc.stdin.write(text + "\n")
            self.proc.stdin.flush()
            return True
        except Exception:
            self.dead = True
            return False

    def wait_for(self, prefix, timeout):
        """The first line starting with prefix, and the lines before it; None on EOF or time-out."""
        seen = []
        end = time.monotonic() + timeout
        while True:
            left = end - time.monotonic()
            if left <= 0:
                return None, seen
            try:
                line = self.lines.get(timeout=left)
            except queue.Empty:
                return None, seen
            if line is None:
                return None, seen
            self.log.append("< %s %s" % (self.name, line))
            if line.split()[:1] == [prefix]:
                return line, seen
            seen.append(line)

    def close(self):
        self.send("quit")
        try:
            self.proc.wait(timeout=5)
        except Exception:
            self.proc.kill()
            self.proc.wait()


class Referee:
    """refcheck: the reference rules on a line protocol."""

    def __init__(self, path):
        self.proc = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)

    def ask(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def close(self):
        self.proc.stdin.close()
        self.proc.wait()


def parse_info(lines):
    """depth, score cp, nodes, time (ms) of the last info line with nodes."""
    last = None
    for line in lines:
        w = line.split()
        if w[:1] != ["info"] or "nodes" not in w:
            continue
        d = {}
        for key in ("depth", "nodes", "time"):
            if key in w:
                try:
                    d[key] = int(w[w.index(key) + 1])
                except (ValueError, IndexError):
                    pass
        if "cp" in w:
            try:
                d["cp"] = int(w[w.index("cp") + 1])
            except (ValueError, IndexError):
                pass
        if d.get("depth") == 0:
            d.pop("cp", None)  # no search behind it (a book move, a mate found first): no score
        last = d
    return last


def start_engine(name, cmd, options, log):
    e = Engine(name, cmd, log)
    e.send("usi")
    line, _ = e.wait_for("usiok", 20)
    if line is None:
        return None
    for k, v in options:
        e.send("setoption name %s value %s" % (k, v))
    e.send("isready")
    line, _ = e.wait_for("readyok", 60)
    if line is None:
        return None
    e.send("usinewgame")
    return e


CSA_END = {"resign": "%TORYO", "mate": "%TSUMI", "repetition": "%SENNICHITE", "perpetual": "%SENNICHITE",
           "declaration": "%KACHI", "time": "%TIME_UP", "illegal": "%ILLEGAL_MOVE", "crash": "%CHUDAN",
           "max-plies": "%CHUDAN", "start": "%CHUDAN"}


def play(job):
    idx, peer, args = job["index"], job["peer"], job["args"]
    ours_black = idx % 2 == 0
    names = ["ours", peer] if ours_black else [peer, "ours"]
    shown = [args.ours_name if n == "ours" else n for n in names]
    cmds = [job["ours_cmd"], job["peer_cmd"]] if ours_black else [job["peer_cmd"], job["ours_cmd"]]
    log = []
    engines = [None, None]
    for s in (0, 1):
        engines[s] = start_engine(names[s], cmds[s], job["options"][names[s]] if names[s] in job["options"] else [],
                                  log)
    ref = Referee(args.refcheck)
    moves, csa, times, scores, nodes, think_ms = [], [], [], [], [], []
    keys = {}
    checks = []
    late = []  # answers later than the byoyomi plus --margin
    key = ref.ask("sfen").rsplit(" ", 1)[0]
    keys[key] = 1
    history_keys = [key]
    winner, reason, fault_side = None, None, None
    for s in (0, 1):
        if engines[s] is None:
            winner, reason, fault_side = 1 - s, "crash", s
    byoyomi_s = args.byoyomi / 1000.0
    while winner is None and reason is None:
        side = len(moves) % 2
        e = engines[side]
        e.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
        t0 = time.monotonic()
        e.send("go btime 0 wtime 0 byoyomi %d" % args.byoyomi)
        line, seen = e.wait_for("bestmove", byoyomi_s + args.hard_timeout)
        elapsed = time.monotonic() - t0
        if line is None:
            winner, fault_side = 1 - side, side
            reason = "crash" if e.dead or e.proc.poll() is not None else "time"
            break
        w = line.split()
        move = w[1] if len(w) > 1 else ""
        if elapsed > byoyomi_s + args.margin / 1000.0:
            margin = args.margin if names[side] == "ours" or args.peer_margin is None else args.peer_margin
            if elapsed > byoyomi_s + margin / 1000.0:
                winner, reason, fault_side = 1 - side, "time", side
                log.append("# time loss: %.3f s for %s" % (elapsed, move))
                break
            late.append({"ply": len(moves) + 1, "side": names[side], "seconds": round(elapsed, 3)})
            log.append("# late: %.3f s for %s" % (elapsed, move))
        info = parse_info(seen) if names[side] == "ours" else None
        if move == "resign":
            winner, reason = 1 - side, "resign"
            break
        if move == "win":
            answer = ref.ask("declare")
            if answer == "yes":
                winner, reason = side, "declaration"
            else:
                winner, reason, fault_side = 1 - side, "illegal", side
                log.append("# declaration refused: " + answer)
            break
        answer = ref.ask("move " + move).split()
        if answer[0] != "ok":
            winner, reason, fault_side = 1 - side, "illegal", side
            log.append("# illegal move: " + move)
            break
        moves.append(move)
        csa.append(answer[1])
        times.append(round(elapsed, 3))
        scores.append(info.get("cp") if info else None)
        nodes.append(info.get("nodes") if info else None)
        think_ms.append(info.get("time") if info else None)
        checks.append(answer[2] == "1")
        replies = int(answer[3])
        key = " ".join(answer[4:])
        history_keys.append(key)
        keys[key] = keys.get(key, 0) + 1
        if replies == 0:
            winner, reason = side, "mate"
            break
        if keys[key] >= 4:
            # The cycle since the first time the position stood: a side that
            # checked with every one of its moves loses.
            first = history_keys.index(key)
            cycle = range(first, len(moves))
            for s in (0, 1):
                own = [checks[i] for i in cycle if i % 2 == s]
                if own and all(own):
                    winner, reason = 1 - s, "perpetual"
            if winner is None:
                reason = "repetition"
            break
        if len(moves) >= args.max_plies:
            reason = "max-plies"
            break
    for s in (0, 1):
        if engines[s] is not None:
            result = "draw" if winner is None else ("win" if winner == s else "lose")
            engines[s].send("gameover " + result)
            engines[s].close()
    ref.close()

    ours = 0 if ours_black else 1
    outcome = "draw" if winner is None else ("win" if winner == ours else "loss")
    folder = os.path.join(args.out, peer)
    os.makedirs(folder, exist_ok=True)
    base = os.path.join(folder, "game-%03d" % idx)
    with open(base + ".csa", "w") as f:
        f.write("V2.2\nN+%s\nN-%s\n$EVENT:srtool usi match\n$TIME_LIMIT:00:00+%02d\nPI\n+\n" %
                (shown[0], shown[1], max(1, args.byoyomi // 1000)))
        for c, t in zip(csa, times):
            f.write("%s\nT%d\n" % (c, max(0, int(t))))
        f.write("%s\n" % CSA_END.get(reason, "%CHUDAN"))
        f.write("'result %s by %s%s\n" % ("draw" if winner is None else ("sente wins" if winner == 0 else "gote wins"),
                                         reason, "" if fault_side is None else " (fault of %s)" % shown[fault_side]))
    record = {"index": idx, "peer": peer, "black": shown[0], "white": shown[1], "ours_side": ours,
              "outcome": outcome, "reason": reason, "winner": winner,
              "fault": None if fault_side is None else ("ours" if fault_side == ours else "peer"),
              "moves": moves, "times": times, "late": late, "scores": scores, "nodes": nodes, "think_ms": think_ms}
    with open(base + ".json", "w") as f:
        json.dump(record, f)
    if reason in ("crash", "time", "illegal") or args.keep_logs:
        with open(base + ".log", "w") as f:
            f.write("\n".join(log) + "\n")
    return record


def summarise(records, peers):
    out = []
    for peer in peers:
        rs = [r for r in records if r["peer"] == peer]
        if not rs:
            continue
        w = sum(r["outcome"] == "win" for r in rs)
        l = sum(r["outcome"] == "loss" for r in rs)
        d = sum(r["outcome"] == "draw" for r in rs)
        out.append("%s: %d games, ours %d wins %d losses %d draws (score %.1f%%)" %
                   (peer, len(rs), w, l, d, 100.0 * (w + 0.5 * d) / len(rs)))
        for who in ("ours", "peer"):
            faults = {k: sum(r["fault"] == who and r["reason"] == k for r in rs) for k in ("illegal", "crash", "time")}
            out.append("  %s faults: illegal %d, crash %d, time loss %d" % (who, faults["illegal"], faults["crash"],
                                                                         faults["time"]))
        reasons = {}
        for r in rs:
            reasons[r["reason"]] = reasons.get(r["reason"], 0) + 1
        out.append("  endings: " + ", ".join("%s %d" % kv for kv in sorted(reasons.items())))
        for who in ("ours", "peer"):
            late = [m for r in rs for m in r.get("late", []) if (m["side"] == "ours") == (who == "ours")]
            if late:
                out.append("  %s late answers (not forfeited): %d, the longest %.1f s" %
                           (who, len(late), max(m["seconds"] for m in late)))
        out.append("  plies: average %.1f" % (sum(len(r["moves"]) for r in rs) / len(rs)))
        n = sum(x for r in rs for x in r["nodes"] if x)
        t = sum(x for r in rs for x in r["think_ms"] if x)
        out.append("  our nodes per second: %d (%d nodes in %.1f s of search)" % (n * 1000 // t if t else 0, n,
                                                                                  t / 1000.0))
    return "\n".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--srtool", default="build/bin/srtool")
    ap.add_argument("--refcheck", default=None, help="default: refcheck beside srtool")
    ap.add_argument("--ours-cmd", default=None, help="our engine's command (default: <srtool> usi)")
    ap.add_argument("--ours-name", default="srtool", help="our engine's name in the records")
    ap.add_argument("--peer", action="append", choices=["gpsusi", "gnushogi"])
    ap.add_argument("--peer-cmd", action="append", default=[], help="NAME=COMMAND")
    ap.add_argument("--games", type=int, default=50, help="games against each peer")
    ap.add_argument("--byoyomi", type=int, default=1000, help="ms a move")
    ap.add_argument("--margin", type=int, default=999,
                    help="ms over the byoyomi before a time loss (999: whole seconds rounded down, as a CSA server counts)")
    ap.add_argument("--peer-margin", type=int, default=None,
                    help="ms over the byoyomi before a peer loses on time (default --margin); later answers "
                    "within it are counted as late")
    ap.add_argument("--hard-timeout", type=float, default=10.0, help="s over the byoyomi before giving up")
    ap.add_argument("--max-plies", type=int, default=320)
    ap.add_argument("--parallel", type=int, default=6)
    ap.add_argument("--level", type=int, default=6)
    ap.add_argument("--book-size", type=int, default=3)
    ap.add_argument("--keep-logs", action="store_true")
    ap.add_argument("--out", default="results/match")
    args = ap.parse_args()
    args.parallel = max(1, min(args.parallel, 6))
    peers = args.peer or ["gpsusi", "gnushogi"]
    args.refcheck = args.refcheck or os.path.join(os.path.dirname(os.path.abspath(args.srtool)), "refcheck")
    ours_cmd = shlex.split(args.ours_cmd) if args.ours_cmd else [os.path.abspath(args.srtool), "usi"]
    peer_cmds = {"gpsusi": ["/usr/games/gpsusi"], "gnushogi": [sys.executable, os.path.join(HERE, "gnushogi_usi.py")]}
    for pc in args.peer_cmd:
        name, cmd = pc.split("=", 1)
        peer_cmds[name] = shlex.split(cmd)
    options = {"ours": [("Level", args.level), ("BookSize", args.book_size)]}
    os.makedirs(args.out, exist_ok=True)
    jobs = [{"index": i, "peer": p, "args": args, "ours_cmd": ours_cmd, "peer_cmd": peer_cmds[p], "options": options}
            for i in range(args.games) for p in peers]
    records = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.parallel) as pool:
        for r in pool.map(play, jobs):
            records.append(r)
            print("%s game %d: %s by %s (%d plies)%s" % (r["peer"], r["index"], r["outcome"], r["reason"],
                                                          len(r["moves"]), " fault: " + r["fault"] if r["fault"]
                                                          else ""), flush=True)
    text = summarise(records, peers)
    with open(os.path.join(args.out, "summary.txt"), "w") as f:
        f.write(text + "\n")
    print(text)


if __name__ == "__main__":
    main()
