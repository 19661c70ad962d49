#!/usr/bin/env python3
"""A USI front for GNU Shogi, whose own protocol (`gnushogi -x`) is the
xshogi one: moves typed as text, the computer's reply printed as
"N. ... <move>".

USI seen by the match driver: usi, isready, usinewgame, position startpos
[moves ...], go btime B wtime W byoyomi Y, stop, gameover, quit.  Each go
makes GNU Shogi play the side to move: a fresh process (or the running one,
when the new position is its last one plus the opponent's move) is given
the moves, its clock is set so that it answers within the byoyomi, and its
move is answered as "bestmove <usi>" ("bestmove resign" when it resigns or
gives no move in time).
"""
import os
import re
import subprocess
import sys
import threading
import queue

GNUSHOGI = os.environ.get("GNUSHOGI", "/usr/games/gnushogi")
MOVE_RE = re.compile(r"^\d+\.\s+\.\.\.\s+(\S+)")
USI_MOVE_RE = re.compile(r"^([1-9][a-i][1-9][a-i]\+?|[PLNSGBR]\*[1-9][a-i])$")


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


class GnuShogi:
    def __init__(self):
        self.proc = subprocess.Popen([GNUSHOGI, "-x"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.lines = queue.Queue()
        self.moves = []  # the moves this process knows, in order
        self.started = False  # it has been told which side to play
        threading.Thread(target=self._read, daemon=True).start()

    def _read(self):
        for line in self.proc.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()

    def close(self):
        try:
            self.send("quit")
            self.proc.wait(timeout=2)
        except Exception:
            self.proc.kill()

    def reply(self, timeout):
        """The computer's next move, or None (resigned, ended, no answer in time)."""
        while True:
            try:
                line = self.lines.get(timeout=timeout)
            except queue.Empty:
                return None
            if line is None:
                return None
            m = MOVE_RE.match(line)
            if m:
                move = m.group(1)
                return move if USI_MOVE_RE.match(move) else None
            if "resign" in line.lower() or "mates" in line.lower() or "illegal" in line.lower():
                return None


def main():
    gnu = None
    moves = []
    while True:
        line = sys.stdin.readline()
        if not line:
            break
        words = line.split()
        if not words:
            continue
        c = words[0]
        if c == "usi":
            say("id name gnushogi (usi adapter)")
            say("id author GNU Shogi authors; adapter by the srtool developers")
            say("usiok")
        elif c == "isready":
            say("readyok")
        elif c == "usinewgame" or c == "gameover":
            if gnu:
                gnu.close()
            gnu = None
        elif c == "position":
            if len(words) < 2 or words[1] != "startpos":
                say("info string only startpos positions are supported")
                continue
            moves = words[3:] if len(words) > 2 and words[2] == "moves" else []
        elif c == "go":
            args = dict(zip(words[1::2], words[2::2]))
            byoyomi = int(args.get("byoyomi", "1000"))
            side = len(moves) % 2
            # GNU Shogi spends about its whole clock when it is this short:
            # give it half the byoyomi.
            clock_cs = max(10, byoyomi // 20)
            if gnu and gnu.started and gnu.moves == moves[:-1] and moves:
                gnu.send("time %d" % clock_cs)
                gnu.send("otime %d" % clock_cs)
                gnu.send(moves[-1])
            else:
                if gnu:
                    gnu.close()
                gnu = GnuShogi()
                # A time control longer than any game: with its default of
                # 40 moves, GNU Shogi spends seconds on the first move of
                # each new control whatever its clock says.
                gnu.send("level 500 10")
                gnu.send("time %d" % clock_cs)
                gnu.send("otime %d" % clock_cs)
                gnu.send("force")
                for m in moves:
                    gnu.send(m)
                gnu.send("black" if side == 0 else "white")
                gnu.send("go")
                gnu.started = True
            move = gnu.reply(timeout=byoyomi / 1000.0 + 10)
            if move is None:
                say("bestmove resign")
                gnu.close()
                gnu = None
            else:
                gnu.moves = moves + [move]
                say("bestmove " + move)
        elif c == "stop" or c == "ponderhit":
            pass
        elif c == "quit":
            break
    if gnu:
        gnu.close()


if __name__ == "__main__":
    main()
