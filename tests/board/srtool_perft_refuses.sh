#!/bin/sh
# srtool perft on a position it must refuse: nothing on stdout, exit status 2,
# and on stderr the message "srtool perft: bad SFEN: " with the reason.
#   srtool_perft_refuses.sh SRTOOL SFEN REASON
srtool=$1
sfen=$2
reason=$3
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
"$srtool" perft 2 "$sfen" >"$tmp/out" 2>"$tmp/err"
rc=$?
status=0
if [ -s "$tmp/out" ]; then
  echo "unexpected output on stdout:"; cat "$tmp/out"; status=1
fi
if [ "$rc" -ne 2 ]; then
  echo "exit status $rc, not 2"; status=1
fi
if ! grep -qF "srtool perft: bad SFEN: $reason" "$tmp/err"; then
  echo "stderr lacks \"srtool perft: bad SFEN: $reason\":"; cat "$tmp/err"; status=1
fi
exit $status
