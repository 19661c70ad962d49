#!/bin/sh
# srtool search as the user runs it.
#   srtool_search_check.sh lines SRTOOL INPUT     one answer line per input line, errors in place, exit 1
#   srtool_search_check.sh repeat SRTOOL INPUT    the same answers (times aside) on a second run
#   srtool_search_check.sh verbose SRTOOL         one stderr line per completed depth
#   srtool_search_check.sh levels SRTOOL          the level's depth when no depth is given
mode=$1
srtool=$2
input=$3
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
fail() { echo "$*"; exit 1; }
case $mode in
lines)
  "$srtool" search --depth 3 --time 100000 <"$input" >"$tmp/out" 2>"$tmp/err"
  rc=$?
  [ "$rc" -eq 1 ] || fail "exit status $rc, not 1"
  [ "$(wc -l <"$input")" -eq "$(wc -l <"$tmp/out")" ] || { cat "$tmp/out"; fail "not one line per input line"; }
  answer='^bestmove [1-9][a-i][1-9][a-i]\+? value -?[0-9]+ depth [23] nodes [0-9]+ time [0-9]+ pv( [^ ]+)+$'
  sed -n 1p "$tmp/out" | grep -Eq "$answer" || fail "line 1: $(sed -n 1p "$tmp/out")"
  sed -n 2p "$tmp/out" | grep -Eq "$answer" || fail "line 2: $(sed -n 2p "$tmp/out")"
  sed -n 3p "$tmp/out" | grep -Eq '^bestmove G\*5b value 1000000 depth [0-3] nodes [0-9]+ time [0-9]+ pv G\*5b$' ||
    fail "line 3 (mate in one): $(sed -n 3p "$tmp/out")"
  sed -n 4p "$tmp/out" | grep -Eq '^bestmove resign value -1000000 depth 0 nodes 0 time [0-9]+ pv$' ||
    fail "line 4 (mated): $(sed -n 4p "$tmp/out")"
  sed -n 5p "$tmp/out" | grep -Eq "^error move 2 '7g7f' is not legal$" || fail "line 5: $(sed -n 5p "$tmp/out")"
  sed -n 6p "$tmp/out" | grep -Eq '^bestmove 1i2h value 9999999 depth 0 nodes 0 time [0-9]+ pv 1i2h$' ||
    fail "line 6 (one legal move): $(sed -n 6p "$tmp/out")"
  sed -n 7p "$tmp/out" | grep -Eq '^error ' || fail "line 7: $(sed -n 7p "$tmp/out")"
  [ -s "$tmp/err" ] && fail "unexpected stderr: $(cat "$tmp/err")"
  ;;
repeat)
  "$srtool" search --depth 3 --time 100000 --seed 7 <"$input" 2>/dev/null | sed -E 's/ time [0-9]+//' >"$tmp/a"
  "$srtool" search --depth 3 --time 100000 --seed 7 <"$input" 2>/dev/null | sed -E 's/ time [0-9]+//' >"$tmp/b"
  cmp -s "$tmp/a" "$tmp/b" || { diff "$tmp/a" "$tmp/b"; fail "answers differ between runs"; }
  ;;
verbose)
  echo startpos | "$srtool" search --depth 3 --time 100000 --verbose >"$tmp/out" 2>"$tmp/err" || fail "exit status $?"
  [ "$(wc -l <"$tmp/err")" -eq 2 ] || { cat "$tmp/err"; fail "not one stderr line per completed depth"; }
  sed -n 1p "$tmp/err" | grep -Eq '^depth 2 value -?[0-9]+ nodes [0-9]+ time [0-9]+ pv( [^ ]+)+$' || fail "$(cat "$tmp/err")"
  sed -n 2p "$tmp/err" | grep -Eq '^depth 3 ' || fail "$(cat "$tmp/err")"
  grep -Eq '^bestmove .* depth 3 ' "$tmp/out" || fail "$(cat "$tmp/out")"
  ;;
levels)
  for pair in 0:6 1:6 2:7 3:7 4:8 6:8; do
    level=${pair%:*} depth=${pair#*:}
    echo startpos | "$srtool" search --level "$level" --time 100000 --verbose >"$tmp/out" 2>"$tmp/err" ||
      fail "level $level: exit status $?"
    [ "$(wc -l <"$tmp/err")" -eq $((depth - 1)) ] || { cat "$tmp/err"; fail "level $level: not depths 2..$depth"; }
    grep -Eq "^bestmove .* depth $depth " "$tmp/out" || fail "level $level: $(cat "$tmp/out")"
  done
  ;;
*) fail "unknown mode $mode" ;;
esac
exit 0
