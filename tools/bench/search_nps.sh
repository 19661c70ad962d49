#!/usr/bin/env bash
# Nodes per second of `srtool search` on the speed benchmark's position and
# on 20 positions from the project's games (the ends of the first 20 book
# lines of resources/books with 20 plies or more), beside gpsshogi's USI engine on the same
# positions when it is installed.  Run by hand; nothing here is a test.
#   tools/bench/search_nps.sh build/bin/srtool [SECONDS_PER_POSITION]
set -uo pipefail
srtool=$(realpath "${1:?usage: search_nps.sh PATH_TO_SRTOOL [SECONDS]}")
seconds=${2:-3}
gps=${GPSUSI:-/usr/games/gpsusi}
cd "$(dirname "$0")/../.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# The benchmark position: sente to move, sente holds a gold and three pawns,
# gote a pawn.
bench="lks5l/3gg2r1/pbnps1ppp/4p4/9/P3nP3/1PPP2PPP/1KB2R3/LNSG2SNL b G3Pp 1"
{
    echo "$bench"
    grep -h ' : ' resources/books/even_ibisha.txt resources/books/even_furibisha.txt |
        sed -e 's/.* : //' -e 's|/[0-9]||g' |
        awk 'NF >= 20 { print "startpos moves " $0 }' |
        head -n 20
} >"$tmp/positions"

# srtool: the think's search with the given time, the level's depth.
cs=$((seconds * 100))
"$srtool" search --time "$cs" <"$tmp/positions" >"$tmp/srtool"

# gpsshogi: one go per position; its last info line with nodes and time.
gps_line() {  # position line -> "nodes ms"
    local pos=$1 usi
    case $pos in
        startpos*) usi="position $pos" ;;
        *) usi="position sfen $pos" ;;
    esac
    {
        printf 'usi\nisready\nusinewgame\n%s\ngo btime 0 wtime 0 byoyomi %d\n' "$usi" $((seconds * 1000))
        sleep $((seconds + 2))
        printf 'quit\n'
    } | "$gps" 2>/dev/null | awk '/ nodes / { for (i = 1; i < NF; ++i) { if ($i == "nodes") n = $(i + 1); if ($i == "time") t = $(i + 1) } }
                                 END { print n + 0, t + 0 }'
}

printf '%-4s %12s %8s %10s   %12s %8s %10s\n' pos srtool_nodes cs nps gps_nodes ms nps
i=0
total_n=0 total_cs=0 total_gn=0 total_gms=0
while IFS= read -r pos && IFS= read -r ans <&3; do
    n=$(echo "$ans" | sed -nE 's/.* nodes ([0-9]+) .*/\1/p')
    t=$(echo "$ans" | sed -nE 's/.* time ([0-9]+) .*/\1/p')
    n=${n:-0} t=${t:-0}
    nps=$([ "$t" -gt 0 ] && echo $((n * 100 / t)) || echo -)
    if [ -x "$gps" ]; then
        read -r gn gms < <(gps_line "$pos")
        gnps=$([ "$gms" -gt 0 ] && echo $((gn * 1000 / gms)) || echo -)
    else
        gn=0 gms=0 gnps=-
    fi
    name=$([ $i -eq 0 ] && echo bench || echo $i)
    printf '%-5s %11s %8s %10s   %12s %8s %10s\n' "$name" "$n" "$t" "$nps" "$gn" "$gms" "$gnps"
    if [ $i -gt 0 ]; then
        total_n=$((total_n + n)) total_cs=$((total_cs + t)) total_gn=$((total_gn + gn)) total_gms=$((total_gms + gms))
    fi
    i=$((i + 1))
done <"$tmp/positions" 3<"$tmp/srtool"
printf '20 games: srtool %s nps' "$([ $total_cs -gt 0 ] && echo $((total_n * 100 / total_cs)) || echo -)"
printf ', gpsshogi %s nps\n' "$([ $total_gms -gt 0 ] && echo $((total_gn * 1000 / total_gms)) || echo -)"
