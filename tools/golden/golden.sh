#!/usr/bin/env bash
# Prints what the developer tool answers on the project's own test inputs:
# perft counts, mate answers (without the elapsed times), book listings and
# record conversions.  Run it before and after a change that must not alter
# any result and compare the two outputs:
#   tools/golden/golden.sh build/bin/srtool > before.txt
#   ... change, rebuild ...
#   tools/golden/golden.sh build/bin/srtool > after.txt && diff before.txt after.txt
set -uo pipefail
srtool=$(realpath "${1:?usage: golden.sh PATH_TO_SRTOOL}")
data=$(dirname "$srtool")/data
cd "$(dirname "$0")/../.."  # record paths print relative to the project
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

run() {  # a command line, then its output and exit status, without the build's paths
    {
        echo "\$ $*"
        "$@" 2>&1
        echo "[exit $?]"
    } | sed -e "s|$data/||g" -e "s|$srtool|srtool|g"
}

run "$srtool" perft 4
run "$srtool" perft 3 "lnsgkgsnl/1r5b1/ppppppppp/9/9/9/PPPPPPPPP/1B5R1/LNSGKGSNL w - 1"
run "$srtool" perft 3 "ln1g5/1r2S1k2/p2pppn2/2ps2p2/1p7/2P6/PPSPPPPLP/2G2K1pr/LN4G1b w BGSLPnp 62"
run "$srtool" perft --standard 4
for f in tests/tsume/data/*.txt; do
    echo "\$ srtool mate < $(basename "$f")"
    # The elapsed time is the one figure that varies from run to run.
    "$srtool" mate < "$f" 2>&1 | sed -E 's/ time=[0-9]+//'
    echo "[exit ${PIPESTATUS[0]}]"
done
for book in "$data"/r7n*.jdb; do
    run "$srtool" book "$book"
    run "$srtool" book "$book" "lnsgkgsnl/1r5b1/ppppppppp/9/9/2P6/PP1PPPPPP/1B5R1/LNSGKGSNL w - 2"
done
for rec in tests/records/fixtures/* tests/fuzz/seeds/records_*_fuzz/*; do
    name=$(basename "$rec")
    run "$srtool" record "$rec"
    for ext in kif csa qkr; do
        out="$tmp/out.$ext"
        rm -f "$out"
        echo "\$ srtool convert $name out.$ext"
        "$srtool" convert "$rec" "$out" 2>&1
        echo "[exit $?]"
        # The writers stamp the date of the save; everything else must match.
        [ -f "$out" ] && iconv -f CP932 -t UTF-8 -c "$out" | grep -v -E '^(対局日：|'"'"'=== 出力日|#=== 出力日)' | md5sum
    done
done
