#!/usr/bin/env python3
"""Long forced mates in game records (hand-run, not a CTest test).

Replays each CSA record (tools/match/match.py writes them; hirate start) and
gives every position after a move to `srtool mate --solver long` with a small
limit: the side to move attacks.  Prints each position proved a mate whose
extracted line has at least --min plies as "SFEN<TAB>plies<TAB>source"
(source: the record's folder and file name and the ply), the layout of the
tests' problem tables.  A position with gote to move is printed turned
round (the board rotated, the colours and hands swapped) so that sente
attacks, as in the tables.

  tools/mateproblems/game_mates.py SRTOOL RECORD.csa... [--min N] [--time CS] [--last N]

--last looks only at the last N positions of each game (default: all).
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import gen  # noqa: E402

Letters = {'FU': 'P', 'KY': 'L', 'KE': 'N', 'GI': 'S', 'KI': 'G', 'KA': 'B', 'HI': 'R', 'OU': 'K',
           'TO': '+P', 'NY': '+L', 'NK': '+N', 'NG': '+S', 'UM': '+B', 'RY': '+R'}
Base = {'TO': 'FU', 'NY': 'KY', 'NK': 'KE', 'NG': 'GI', 'UM': 'KA', 'RY': 'HI'}
Start = ['lnsgkgsnl', '1r5b1', 'ppppppppp', '9', '9', '9', 'PPPPPPPPP', '1B5R1', 'LNSGKGSNL']
HandOrder = 'RBGSNLP'


def start_board():
    """{(file, rank): (side, csa code)} of the hirate position (side '+' sente)."""
    codes = {v: k for k, v in Letters.items() if not v.startswith('+')}
    board = {}
    for rank, row in enumerate(Start, 1):
        file = 9
        for ch in row:
            if ch.isdigit():
                file -= int(ch)
                continue
            board[(file, rank)] = ('+' if ch.isupper() else '-', codes[ch.upper()])
            file -= 1
    return board


def sfen(board, hands, side, ply):
    letters = {square: Letters[code] if owner == '+' else Letters[code].lower()
               for square, (owner, code) in board.items()}
    hand = ''
    for owner in '+-':
        for kind in HandOrder:
            n = hands[owner].get(kind, 0)
            if n:
                hand += (str(n) if n > 1 else '') + (kind if owner == '+' else kind.lower())
    return '%s %s %s %d' % (gen.board(letters), 'b' if side == '+' else 'w', hand or '-', ply)


def turned(board, hands):
    """The position rotated by 180 degrees with the colours swapped."""
    other = {'+': '-', '-': '+'}
    return ({(10 - f, 10 - r): (other[side], code) for (f, r), (side, code) in board.items()},
            {'+': dict(hands['-']), '-': dict(hands['+'])})


def positions(path):
    """(ply, SFEN) after each move of a CSA record."""
    board, hands = start_board(), {'+': {}, '-': {}}
    ply = 0
    for line in open(path, encoding='utf-8', errors='replace'):
        line = line.strip()
        if len(line) != 7 or line[0] not in '+-' or not line[1:5].isdigit():
            continue
        side, fr, to, code = line[0], line[1:3], line[3:5], line[5:7]
        if fr == '00':
            kind = Letters[code]
            hands[side][kind] -= 1
        else:
            del board[(int(fr[0]), int(fr[1]))]
        target = (int(to[0]), int(to[1]))
        if target in board:
            taken = Letters[Base.get(board[target][1], board[target][1])]
            hands[side][taken] = hands[side].get(taken, 0) + 1
        board[target] = (side, code)
        ply += 1
        if side == '-':
            yield ply, sfen(board, hands, '+', ply + 1)
        else:
            yield ply, sfen(*turned(board, hands), '+', ply + 1)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('srtool')
    ap.add_argument('records', nargs='+')
    ap.add_argument('--min', type=int, default=15)
    ap.add_argument('--time', type=int, default=100)
    ap.add_argument('--last', type=int, default=0)
    args = ap.parse_args()
    for path in args.records:
        found = list(positions(path))
        if args.last:
            found = found[-args.last:]
        out = subprocess.run([args.srtool, 'mate', '--solver', 'long', '--time', str(args.time)],
                             input=''.join(s + '\n' for _, s in found), capture_output=True, text=True,
                             errors='replace').stdout.splitlines()
        for (ply, position), answer in zip(found, out):
            fields = dict(f.split('=', 1) for f in answer.split() if '=' in f)
            plies = int(fields.get('plies', 0))
            if answer.startswith('0 ') and plies >= args.min:
                source = '/'.join(os.path.normpath(path).split(os.sep)[-2:])
                print('%s\t%d\t%s ply %d' % (position, plies, source, ply), flush=True)


if __name__ == '__main__':
    main()
