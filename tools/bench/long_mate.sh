#!/usr/bin/env bash
# Hand-run benchmark of the long-mate solver (not a CTest test): on each
# position of the problem files, the solver's proof and line extraction
# times (reported apart) and its line length, next to gpsshogi's `go mate`
# (/usr/games/gpsusi, one thread like the solver) and fairy-stockfish (/usr/games/fairy-stockfish, a
# search for a mate score within a fixed time) on the same position, when
# those peers are installed.
#   tools/bench/long_mate.sh SRTOOL [SECONDS] [FILE...]
# SECONDS is each program's limit per position (default 30); the files
# default to tests/tsume/data/ktsume/long_mates.txt, compositions.txt (classical problems of
# more than 40 plies) and game_mates.txt (the mates from the match games).  Output: one row a position.
set -uo pipefail
srtool=$(realpath "${1:?usage: long_mate.sh SRTOOL [SECONDS] [FILE...]}")
seconds=${2:-30}
shift $(( $# >= 2 ? 2 : 1 ))
cd "$(dirname "$0")/../.."
files=("$@")
[ ${#files[@]} -gt 0 ] || files=(tests/tsume/data/ktsume/long_mates.txt tests/tsume/data/ktsume/compositions.txt
    tests/tsume/data/ktsume/game_mates.txt)
gps=/usr/games/gpsusi
fsf=/usr/games/fairy-stockfish
ms=$((seconds * 1000))

now_ms() { date +%s%3N; }

# Runs a USI peer on one position: sends the set-up commands and waits for
# readyok, then sends the search commands and reads its lines until one
# matches the pattern or the limit passes.  Prints "<ms from the search
# commands> <that line>".
usi_until() {  # PROGRAM PATTERN SETUP SEARCH (commands separated by ';')
    local program=$1 pattern=$2 setup=$3 search=$4 line="" start
    coproc PEER { "$program" 2>/dev/null; }
    local pid=$PEER_PID in=${PEER[0]} out=${PEER[1]}
    tr ';' '\n' <<<"$setup" >&"$out"
    while read -r -t 60 line <&"$in"; do [ "$line" = readyok ] && break; done
    start=$(now_ms)
    tr ';' '\n' <<<"$search" >&"$out"
    local deadline=$((start + ms + 3000))
    line=""
    while [ "$(now_ms)" -lt "$deadline" ]; do
        read -r -t 1 line <&"$in" || { line=""; continue; }
        case "$line" in $pattern) break ;; esac
        line=""
    done
    echo "$(( $(now_ms) - start )) $line"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}

# gpsshogi: "<plies or nomate/timeout> <ms>"
run_gps() {
    [ -x "$gps" ] || { echo "- -"; return; }
    set -- $(usi_until "$gps" 'checkmate*' "usi;setoption name Thread value 1;isready" "usinewgame;position sfen $1;go mate $ms")
    local used=$1
    shift 2
    case "${1:-timeout}" in
    nomate|timeout|notimplemented) echo "$1 $used" ;;
    *) echo "$# $used" ;;
    esac
}

# fairy-stockfish: "<plies of the first mate score or -> <ms to it by its own clock>"
run_fsf() {
    [ -x "$fsf" ] || { echo "- -"; return; }
    local line moves time
    line=$(usi_until "$fsf" '* score mate [0-9]*' "usi;setoption name UCI_Variant value shogi;isready" \
        "position sfen $1;go movetime $ms")
    moves=$(echo "$line" | sed -n 's/.* score mate \([0-9]*\).*/\1/p')
    if [ -z "$moves" ]; then echo "- -"; return; fi
    time=$(echo "$line" | sed -n 's/.* time \([0-9]*\).*/\1/p')
    echo "$((2 * moves - 1)) ${time:--}"
}

printf '%-60s %6s %8s %8s %8s %6s %8s %6s %8s\n' position plies proof_ms line_ms nodes gps gps_ms fsf fsf_ms
for f in "${files[@]}"; do
    grep -v '^#' "$f" | cut -f1 | while read -r sfen; do
        [ -n "$sfen" ] || continue
        answer=$(echo "$sfen" | SR_MATE_PHASES=1 "$srtool" mate --solver long --memory 256 --time $((seconds * 100)) 2>/tmp/long_mate_phases.$$)
        phases=$(cat /tmp/long_mate_phases.$$)
        proof=$(echo "$phases" | sed -n 's/.*proof=\([0-9]*\).*/\1/p')
        line=$(echo "$phases" | sed -n 's/.*extraction=\([0-9]*\).*/\1/p')
        plies=$(echo "$answer" | sed -n 's/.* plies=\([0-9]*\).*/\1/p')
        nodes=$(echo "$answer" | sed -n 's/.* nodes=\([0-9]*\).*/\1/p')
        code=${answer%% *}
        [ "$code" = 0 ] || plies="code$code"
        read -r gplies gms < <(run_gps "$sfen")
        read -r fplies fms < <(run_fsf "$sfen")
        printf '%-60s %6s %8s %8s %8s %6s %8s %6s %8s\n' "$sfen" "$plies" "$proof" "$line" "$nodes" "$gplies" "$gms" \
            "$fplies" "$fms"
    done
done
rm -f /tmp/long_mate_phases.$$
