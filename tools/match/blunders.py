#!/usr/bin/env python3
"""The blunder list of our lost games in a match folder (tools/match/match.py).

    tools/match/blunders.py results/match [--peer gnushogi] [--drop 300] [--judge 2000]

For each game we lost (--outcome), every one of our moves after which our own score fell
by at least --drop centipawns by our next move (the score our search gave
with that move, against the one it gave a move later).  With --judge MS,
/usr/games/gpsusi searches the position before our move and the one after it
for MS milliseconds each, and the list shows its best move and how much our
move lost in its eyes (its score before, less its score after, for our side).

One block per blunder: the game, the ply, the SFEN before our move, our move,
our scores, and the judge's verdict; the positions can be fed to
`srtool search` or `srtool usi` to look at them again.
"""
import argparse
import glob
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from match import Engine, Referee  # noqa: E402


def judge_score(engine, moves, ms):
    """gpsusi's best move and score (for the side to move) after moves."""
    engine.send("position startpos" + (" moves " + " ".join(moves) if moves else ""))
    engine.send("go btime 0 wtime 0 byoyomi %d" % ms)
    line, seen = engine.wait_for("bestmove", ms / 1000.0 + 10)
    score = None
    for s in seen:
        w = s.split()
        if "score" in w:
            i = w.index("score")
            if w[i + 1] == "cp":
                score = int(w[i + 2])
            elif w[i + 1] == "mate":
                score = 30000 if not w[i + 2].startswith("-") else -30000
    return (line.split()[1] if line else None), score


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("folder")
    ap.add_argument("--peer", default="gnushogi")
    ap.add_argument("--drop", type=int, default=300)
    ap.add_argument("--judge", type=int, default=0, help="ms for gpsusi to judge each blunder (0: no judge)")
    ap.add_argument("--refcheck", default="build/bin/refcheck")
    ap.add_argument("--top", type=int, default=0, help="only the N largest drops over all the games (0: all)")
    ap.add_argument("--outcome", default="loss", help="the games to look at: loss, win, draw or all")
    args = ap.parse_args()
    judge = None
    if args.judge:
        log = []
        judge = Engine("judge", ["/usr/games/gpsusi"], log)
        judge.send("usi")
        judge.wait_for("usiok", 20)
        judge.send("isready")
        judge.wait_for("readyok", 60)
    found = []
    for path in sorted(glob.glob(os.path.join(args.folder, args.peer, "game-*.json"))):
        g = json.load(open(path))
        if args.outcome != "all" and g["outcome"] != args.outcome:
            continue
        ours = g["ours_side"]
        moves, scores = g["moves"], g["scores"]
        ply_list = [i for i in range(len(moves)) if i % 2 == ours]
        for a, b in zip(ply_list, ply_list[1:]):
            # A score of a move without a search (0 at depth 0 in older
            # records) says nothing.
            if not scores[a] or not scores[b] or scores[a] - scores[b] < args.drop:
                continue
            found.append((scores[a] - scores[b], os.path.basename(path), g, a, b))
    if args.top:
        found = sorted(found, key=lambda f: -f[0])[:args.top]
    for drop, name, g, a, b in found:
        moves, scores = g["moves"], g["scores"]
        ref = Referee(args.refcheck)
        for m in moves[:a]:
            ref.ask("move " + m)
        sfen = ref.ask("sfen")
        ref.close()
        print("%s (%s by %s) ply %d  position sfen %s" % (name, g["outcome"], g["reason"], a + 1, sfen))
        print("  ours %s  score %d -> %d at ply %d (after %s)" % (moves[a], scores[a], scores[b], b + 1,
                                                                    " ".join(moves[a + 1:b + 1])))
        if judge:
            best, before = judge_score(judge, moves[:a], args.judge)
            _, after = judge_score(judge, moves[:a + 1], args.judge)
            if before is not None and after is not None:
                print("  judge: best %s, score %d before, %d after our move (a loss of %d)" %
                      (best, before, -after, before + after))
    count = len(found)
    if judge:
        judge.close()
    print("%d blunders" % count)


if __name__ == "__main__":
    main()
