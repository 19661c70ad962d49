#!/usr/bin/env bash
# The virtual X server of the runs under Xvfb (xvfb_session.sh): sessions
# started at the same moment each get a server of their own that answers at
# 1024x768, the command's exit status comes back, and the server is gone
# afterwards, also when the session is stopped from outside.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
session=$here/xvfb_session.sh

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/deps.sh installs it)"
  exit 77
fi
command -v xdotool >/dev/null 2>&1 || { echo "FAIL: xdotool is missing (scripts/deps.sh installs it)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-session-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Each session writes its display, its screen size and the server's pid,
# then holds the server a moment so that all of them run together.
cat > "$work/probe.sh" <<'PROBE'
set -euo pipefail
echo "$DISPLAY $(xdotool getdisplaygeometry) $XVFB_SESSION_SERVER"
sleep 1
PROBE

count=12
pids=()
for i in $(seq 1 "$count"); do
  "$session" bash "$work/probe.sh" > "$work/out$i" 2>&1 &
  pids+=($!)
done
for i in $(seq 1 "$count"); do
  wait "${pids[$((i - 1))]}" || fail "session $i ended with status $?: $(cat "$work/out$i")"
done
cat "$work"/out*
[ "$(cut -d' ' -f1 "$work"/out* | sort -u | wc -l)" -eq "$count" ] || fail "two sessions shared a display"
for i in $(seq 1 "$count"); do
  read -r display width height server < "$work/out$i"
  [ "$width $height" = "1024 768" ] || fail "session $i's screen is ${width}x$height"
  [ -n "$server" ] || fail "session $i knew no server pid"
  ! kill -0 "$server" 2>/dev/null || fail "the server of $display (pid $server) still runs after its session"
done

# The command's status comes back.
status=0
"$session" bash -c 'exit 3' || status=$?
[ "$status" -eq 3 ] || fail "the session's status 3 came back as $status"

# Stopped from outside (as a test's time limit does), it takes its server along.
timeout 3 "$session" bash -c 'echo "$XVFB_SESSION_SERVER" > "$0"; sleep 30' "$work/held" || true
server=$(cat "$work/held")
[ -n "$server" ] || fail "the stopped session wrote no server pid"
for _ in $(seq 1 50); do
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
! kill -0 "$server" 2>/dev/null || fail "the server (pid $server) outlived its stopped session"
echo "PASS"
