#!/bin/sh
# Checks of `srtool mate` run as the user runs it.
#   srtool_mate_check.sh bad-line SRTOOL INPUT   the malformed line 6 is reported
#                                                on stderr, the exit status is 1
#   srtool_mate_check.sh problems SRTOOL FILE    every problem line answers mate
#   srtool_mate_check.sh lines SRTOOL INPUT      stdout only, whatever the status
#   srtool_mate_check.sh budget SRTOOL           one solve with a budget of 1 move
#   srtool_mate_check.sh long-lines SRTOOL INPUT  the long solver's lines (8 MB), stdout only
#   srtool_mate_check.sh long-problems SRTOOL FILE  every line mates with a line of 25 plies or more
#   srtool_mate_check.sh long-stop SRTOOL FILE   no time: the first problem is a time-out
#   srtool_mate_check.sh short SRTOOL INPUT ARGS  --solver short ARGS, stdout only
check=$1
srtool=$2
input=$3
case "$check" in
bad-line)
  err=$("$srtool" mate < "$input" 2>&1 >/dev/null)
  "$srtool" mate < "$input" >/dev/null 2>&1
  rc=$?
  echo "$err" | grep -q '^srtool mate: line 6: ' && test $rc -eq 1
  ;;
problems)
  out=$("$srtool" mate < "$input") || exit 1
  want=$(grep -c -v '^#' "$input")
  got=$(echo "$out" | grep -c '^0 [^-]')
  test "$got" -eq "$want"
  ;;
lines)
  "$srtool" mate < "$input" 2>/dev/null
  exit 0
  ;;
short)
  shift 3
  "$srtool" mate --solver short "$@" < "$input" 2>/dev/null
  exit 0
  ;;
budget)
  echo '9/5k3/2+R6/9/9/9/9/9/5K3 b GSr2b3g3s4n4l18p 1' | "$srtool" mate --moves 1 --time 100
  ;;
long-lines)
  "$srtool" mate --solver long --memory 8 < "$input" 2>/dev/null
  exit 0
  ;;
long-problems)
  out=$("$srtool" mate --solver long --memory 8 --time 1000 < "$input") || exit 1
  want=$(grep -c -v '^#' "$input")
  got=$(echo "$out" | grep -c -E '^0 [^-].* plies=(2[5-9]|[3-9][0-9]|[1-9][0-9][0-9]+) line=[^ ]+ raw=0$')
  test "$got" -eq "$want"
  ;;
long-stop)
  grep -v '^#' "$input" | head -1 | "$srtool" mate --solver long --memory 8 --time 0
  ;;
*)
  echo "usage: $0 bad-line|problems|lines|short|budget|long-lines|long-problems|long-stop SRTOOL [INPUT]" >&2
  exit 2
  ;;
esac
