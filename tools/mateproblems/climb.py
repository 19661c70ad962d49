#!/usr/bin/env python3
"""Hill-climbing search for long short-mate problems (hand-run, not a CTest test).

Starts from a mate problem and changes it a step at a time (a piece moved, one
of gote's hand put on the board for either side, a piece taken off, a piece
passed between the hands, a promotion turned); each changed position is solved
by the short-mate solver without the single-evasion extension (materetro
--solve, built with the project: its deepening meets the shortest mate first)
within a small time (and a few plies past the current length: --reach), and it
replaces the current one when its shortest mate is longer, or as long with not
much more work (the solver's nodes at most --slack times the current's).  Every
position taken whose mate is at least --keep plies is printed (SFEN, plies,
nodes, solve seconds, tab-separated) as it is found.

  tools/mateproblems/climb.py MATERETRO SFEN [--steps N] [--time CS] [--depth N]
                              [--keep N] [--seed N] [--reach N] [--slack X]

Sente attacks and gote holds every piece not on the board or in sente's hand,
as in the tests' tables.  The long solver is not used to score: its line is
not the shortest, and a position whose short solve needs more than the time
is dropped (the tables want problems solved in a few seconds).
"""
import argparse
import random
import subprocess
import sys

sys.path.insert(0, __import__('os').path.dirname(__file__))
import gen  # noqa: E402

Kinds = 'rbgsnlp'


def parse(sfen):
    """{(file, rank): letter} and sente's hand {kind: n} of an SFEN (sente to move)."""
    board_text, _, hand_text = sfen.split()[:3]
    pieces = {}
    for rank, row in enumerate(board_text.split('/'), 1):
        file, plus = 9, ''
        for ch in row:
            if ch.isdigit():
                file -= int(ch)
            elif ch == '+':
                plus = '+'
            else:
                pieces[(file, rank)] = plus + ch
                file, plus = file - 1, ''
    hand, count = {}, ''
    for ch in '' if hand_text == '-' else hand_text:
        if ch.isdigit():
            count += ch
        else:
            if ch.isupper():
                hand[ch.lower()] = hand.get(ch.lower(), 0) + int(count or 1)
            count = ''
    return pieces, hand


def placeable(letter, square, pieces):
    """A piece may stand there: not dead, no second unpromoted pawn on its file."""
    file, rank = square
    if letter.startswith('+'):
        return True
    kind, sente = letter.lower(), letter.isupper()
    last = rank if sente else 10 - rank
    if kind in 'pl' and last == 1 or kind == 'n' and last <= 2:
        return False
    if kind == 'p':
        return all(not (f == file and p == letter) for (f, _), p in pieces.items())
    return True


def mutate(pieces, hand, rng):
    pieces, hand = dict(pieces), dict(hand)
    empty = [(f, r) for f in range(1, 10) for r in range(1, 10) if (f, r) not in pieces]
    movable = [sq for sq, p in pieces.items() if p.lower() != 'k'] or list(pieces)
    left = gen.left_over(pieces, hand)
    step = rng.randrange(7)
    if step <= 1:  # a piece moved (kings too, now and then)
        src = rng.choice(list(pieces) if rng.random() < 0.15 else movable)
        dst = rng.choice(empty)
        letter = pieces.pop(src)
        if not placeable(letter, dst, pieces):
            return None
        pieces[dst] = letter
    elif step == 2:  # one of gote's hand put on the board, for either side
        kinds = [k for k in Kinds if left[k] > 0]
        if not kinds:
            return None
        kind, dst = rng.choice(kinds), rng.choice(empty)
        letter = kind.upper() if rng.random() < 0.4 else kind
        if not placeable(letter, dst, pieces):
            return None
        pieces[dst] = letter
    elif step == 3:  # a piece taken off, to gote's hand
        if len(movable) <= 1:
            return None
        del pieces[rng.choice(movable)]
    elif step == 4:  # a piece passed between the hands
        if hand and rng.random() < 0.5:
            kind = rng.choice(list(hand))
            hand[kind] -= 1
            if not hand[kind]:
                del hand[kind]
        else:
            kinds = [k for k in Kinds if left[k] > 0]
            if not kinds:
                return None
            kind = rng.choice(kinds)
            hand[kind] = hand.get(kind, 0) + 1
    elif step == 5:  # a promotion turned
        sq = rng.choice(movable)
        letter = pieces[sq]
        if letter.startswith('+'):
            letter = letter[1:]
        elif letter.lower() in 'rbsnlp':
            letter = '+' + letter
        else:
            return None
        if not placeable(letter, sq, {s: p for s, p in pieces.items() if s != sq}):
            return None
        pieces[sq] = letter
    else:  # a board piece changes side
        sq = rng.choice(movable)
        letter = pieces[sq].swapcase()
        if not placeable(letter, sq, {s: p for s, p in pieces.items() if s != sq}):
            return None
        pieces[sq] = letter
    return pieces, hand


def to_sfen(pieces, hand):
    return gen.sfen(pieces, hand)


class Solver:
    """`materetro --solve` kept running: the short-mate solver without the
    single-evasion extension, whose deepening meets the shortest mate first."""

    def __init__(self, materetro, cs, depth, prefilter=False):
        command = [materetro, '--solve', '--time', str(cs), '--depth', str(depth)]
        self.peer = subprocess.Popen(command + (['--prefilter'] if prefilter else []),
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
        self.cs = cs

    def plies(self, sfen, depth=None):
        """(plies or 0, nodes, seconds); 0 for no mate, a time-out or a refused SFEN."""
        self.peer.stdin.write(sfen + ('\t%d' % depth if depth else '') + '\n')
        self.peer.stdin.flush()
        _, plies, nodes, ms = self.peer.stdout.readline().rstrip('\n').split('\t')
        plies, seconds = int(plies), int(ms) / 1000.0
        # A refinement cut by the time limit can leave a line ending on gote's move.
        if plies <= 0 or plies % 2 == 0 or seconds >= 0.95 * self.cs / 100.0:
            plies = 0
        return plies, int(nodes), seconds


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('materetro')
    ap.add_argument('sfen')
    ap.add_argument('--steps', type=int, default=2000)
    ap.add_argument('--time', type=int, default=300)
    ap.add_argument('--depth', type=int, default=31)
    ap.add_argument('--keep', type=int, default=23)
    ap.add_argument('--seed', type=int, default=1)
    ap.add_argument('--reach', type=int, default=4, help='changed positions are searched this far past the length')
    ap.add_argument('--prefilter', action='store_true',
                    help='positions the long-mate solver does not prove within a second are dropped unsolved')
    ap.add_argument('--slack', type=float, default=1.5,
                    help='an equally long mate is taken with at most this many times the nodes')
    args = ap.parse_args()
    rng = random.Random(args.seed)
    solver = Solver(args.materetro, args.time, args.depth, args.prefilter)
    pieces, hand = parse(args.sfen)
    score, work, _ = solver.plies(args.sfen)
    seen = set()
    for step in range(args.steps):
        changed = mutate(pieces, hand, rng)
        if changed is None:
            continue
        sfen = to_sfen(*changed)
        if sfen in seen:
            continue
        seen.add(sfen)
        # A changed position is searched a little past the current length only:
        # most have no mate, and a deepening to the full limit is the cost.
        plies, nodes, used = solver.plies(sfen, min(args.depth, score + args.reach))
        # Longer, or as long with not much more work: the tables want quick solves.
        if plies and (plies > score or (plies == score and nodes <= args.slack * work)):
            pieces, hand, work = changed[0], changed[1], nodes
            if plies > score:
                print('# step %d: %d plies' % (step, plies), file=sys.stderr, flush=True)
            score = plies
            if plies >= args.keep:
                print('%s\t%d\t%d\t%.2f' % (sfen, plies, nodes, used), flush=True)


if __name__ == '__main__':
    main()
