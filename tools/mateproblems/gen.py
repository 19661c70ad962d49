#!/usr/bin/env python3
"""Parametrised mate problems built by construction (hand-run, not a CTest test).

Prints one line a problem: SFEN, the shortest mate in plies the construction
gives, the family and its parameter (tab-separated, the layout of the tests'
problem tables).  Sente attacks; gote holds every piece not on the board.

  tools/mateproblems/gen.py [FAMILY [N...]]          the problems
  tools/mateproblems/gen.py --check SRTOOL [FAMILY [N...]]
        each problem again with the mate lengths and times of
        `srtool mate --solver short` and `--solver long` and of gpsshogi's
        `go mate` (/usr/games/gpsusi, when installed; its lines count futile
        interpositions and are not always shortest).

Families (N the number of checks; for the saw, the starting square):
  goldwalk N  (1..6)  the king on the top edge, gote's own nothing below it; a
      rook on 9b holds the second rank (a lance on 9c guards it) and a gold on
      the second rank steps sideways with check, each step guarded by the rook
      behind it.  The king's only flight is one file to the left, so each check
      costs one king move, and the mate comes at 8a: 2N - 1 plies.
  ladder N    (1..6)  the king on the edge file 1; a pawn pushes up the file
      with check, guarded by a lance behind it on 1i, a rook on 2i holds file 2.
      The king steps up once a check and is mated on 1a by the promoted pawn:
      2N - 1 plies.
In both the attacker holds nothing in hand and gote's drops cannot answer an
adjacent check, so no shorter mate exists than the one the walk gives (the
solvers confirm it for every N).
  saw N       (4..9)  a horse saw: gote's king on 2a, its own tokin on 1b (pinned
      by a dragon on 1c whenever the king stands on 1a, free to take on 2b when
      it stands on 2a), a lance on 3i holding 3a and 3b.  The horse starts on
      the long diagonal at N-N and checks every move, stepping one square at a
      time between the diagonal through 1a and the one through 2a while the
      king shuttles between the two corner squares; each diagonal step costs
      four plies.  On 3c it steps to 3b, the king goes to 1a and the horse
      mates on 2b: 4N - 9 plies.  Every interposition on either diagonal is
      taken by the horse with the same mate or a shorter one.  The board
      bounds the family at 27 plies (N = 9).
"""
import subprocess
import sys
import time

Counts = {'r': 2, 'b': 2, 'g': 4, 's': 4, 'n': 4, 'l': 4, 'p': 18}


def board(pieces):
    """SFEN board of {(file, rank): letter} (rank 1 = a)."""
    rows = []
    for rank in range(1, 10):
        row, empty = '', 0
        for file in range(9, 0, -1):
            piece = pieces.get((file, rank))
            if piece is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += piece
        rows.append(row + (str(empty) if empty else ''))
    return '/'.join(rows)


def left_over(pieces, sente_hand):
    """{kind: n} of the pieces neither on the board nor in sente's hand (gote's hand)."""
    left = dict(Counts)
    for piece in pieces.values():
        kind = piece.lstrip('+').lower()
        if kind in left:
            left[kind] -= 1
    for kind, n in sente_hand.items():
        left[kind] -= n
    return left


def sfen(pieces, sente_hand=None):
    """Sente to move with sente_hand ({kind: n}), gote holding every piece left (kings excepted)."""
    sente_hand = sente_hand or {}
    left = left_over(pieces, sente_hand)
    hand = ''.join((str(n) if n > 1 else '') + kind.upper() for kind, n in sente_hand.items() if n > 0)
    hand += ''.join((str(n) if n > 1 else '') + kind for kind, n in left.items() if n > 0)
    return '%s b %s 1' % (board(pieces), hand or '-')


def goldwalk(n):
    king = 9 - n
    return sfen({(9, 2): 'R', (9, 3): 'L', (king, 1): 'k', (king - 2, 2): 'G', (1, 9): 'K'})


def ladder(n):
    return sfen({(1, 9): 'L', (1, n + 2): 'P', (1, n): 'k', (2, 9): 'R', (5, 9): 'K'})


def saw(n):
    return sfen({(2, 1): 'k', (1, 2): '+p', (1, 3): '+R', (3, 9): 'L', (n, n): '+B', (5, 9): 'K'})


Families = {'goldwalk': (goldwalk, range(1, 7)), 'ladder': (ladder, range(1, 7)), 'saw': (saw, range(4, 10))}
Plies = {'goldwalk': lambda n: 2 * n - 1, 'ladder': lambda n: 2 * n - 1, 'saw': lambda n: 4 * n - 9}


def problems(args):
    names = [args[0]] if args else list(Families)
    for name in names:
        make, default = Families[name]
        for n in ([int(a) for a in args[1:]] or default):
            yield make(n), Plies[name](n), '%s %d' % (name, n)


def srtool_mate(srtool, solver, position):
    start = time.time()
    out = subprocess.run([srtool, 'mate', '--solver', solver], input=position + '\n',
                         capture_output=True, text=True).stdout.split()
    fields = dict(f.split('=', 1) for f in out if '=' in f)
    plies = fields.get('plies', '-') if out and out[0] == '0' else 'code' + (out[0] if out else '?')
    return plies, time.time() - start


def gps_mate(position, ms=10000):
    try:
        peer = subprocess.Popen(['/usr/games/gpsusi'], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, text=True, bufsize=1)
    except OSError:
        return '-', 0.0
    for command in ('usi', 'setoption name Thread value 1', 'isready'):
        peer.stdin.write(command + '\n')
    peer.stdin.flush()
    for line in peer.stdout:
        if line.strip() == 'readyok':
            break
    start = time.time()
    peer.stdin.write('usinewgame\nposition sfen %s\ngo mate %d\n' % (position, ms))
    peer.stdin.flush()
    answer = ['timeout']
    for line in peer.stdout:
        if line.startswith('checkmate'):
            answer = line.split()[1:]
            break
    used = time.time() - start
    peer.kill()
    peer.wait()
    if answer and answer[0] in ('nomate', 'timeout', 'notimplemented'):
        return answer[0], used
    return str(len(answer)), used


def main(argv):
    if argv[:1] == ['--check']:
        srtool = argv[1]
        print('%-52s %5s %-11s %6s %7s %6s %7s %6s %7s' %
              ('position', 'plies', 'family', 'short', 's', 'long', 's', 'gps', 's'))
        for position, plies, family in problems(argv[2:]):
            short, short_s = srtool_mate(srtool, 'short', position)
            long_, long_s = srtool_mate(srtool, 'long', position)
            gps, gps_s = gps_mate(position)
            print('%-52s %5d %-11s %6s %7.2f %6s %7.2f %6s %7.2f' %
                  (position, plies, family, short, short_s, long_, long_s, gps, gps_s))
        return
    for position, plies, family in problems(argv):
        print('%s\t%d\t%s' % (position, plies, family))


if __name__ == '__main__':
    main(sys.argv[1:])
