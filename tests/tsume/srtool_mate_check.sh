#!/bin/sh
# Checks of `srtool mate` run as the user runs it.
#   srtool_mate_check.sh bad-line SRTOOL INPUT   the malformed line 6 is reported
#                                                on stderr, the exit status is 1
#   srtool_mate_check.sh problems SRTOOL FILE    every problem line answers mate
#   srtool_mate_check.sh lines SRTOOL INPUT      stdout only, whatever the status
#   srtool_mate_check.sh budget SRTOOL           one solve with a budget of 1 move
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
*)
  echo "usage: $0 bad-line|problems|lines|short|budget SRTOOL [INPUT]" >&2
  exit 2
  ;;
esac
