#!/usr/bin/env bash
# Runs a command under a virtual X server of its own and ends the server
# afterwards.  The server picks a free display itself (-displayfd: it takes the
# first display whose lock it can create and writes the number when it accepts
# connections), so two sessions started at the same moment never share or race
# for a display as with `xvfb-run -a`.
#   xvfb_session.sh COMMAND [ARG...]
# The command runs with DISPLAY set to the new server (1024x768, 24 bits, no
# TCP) and XVFB_SESSION_SERVER to the server's process id.  Exit status: the command's; 77 when Xvfb is not installed; 1 when the
# server does not come up.
set -euo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/deps.sh installs it)"
  exit 77
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/xvfb-session.XXXXXX")
server=""
session=""
cleanup() {
  if [ -n "$session" ]; then kill "$session" 2>/dev/null || true; fi
  if [ -n "$server" ]; then
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

fail() {
  echo "FAIL: $*"
  if [ -s "$work/server.log" ]; then
    echo "--- Xvfb's output"
    cat "$work/server.log"
  fi
  exit 1
}

Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" >"$work/server.log" 2>&1 &
server=$!

# The number arrives with its newline once the server listens.
display=""
for _ in $(seq 1 200); do
  kill -0 "$server" 2>/dev/null || fail "Xvfb ended at start"
  if [ "$(tail -c 1 "$work/display" 2>/dev/null | od -An -c | tr -d ' ')" = '\n' ]; then
    display=$(head -1 "$work/display")
    break
  fi
  sleep 0.05
done
[ -n "$display" ] || fail "Xvfb gave no display number within 10 s"
export DISPLAY=":$display" XVFB_SESSION_SERVER=$server

# A first request answered: the server is really serving.
if command -v xdotool >/dev/null 2>&1; then
  answered=""
  for _ in $(seq 1 100); do
    if xdotool getdisplaygeometry >/dev/null 2>&1; then
      answered=yes
      break
    fi
    sleep 0.05
  done
  [ -n "$answered" ] || fail "the virtual display $DISPLAY does not answer"
fi

"$@" &
session=$!
status=0
wait "$session" || status=$?
session=""
exit "$status"
