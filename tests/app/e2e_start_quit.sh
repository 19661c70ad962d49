#!/usr/bin/env bash
# The built program under a virtual X server with a fresh profile: its main
# window appears with the start menu over it (closed with Esc; screenshots
# are saved), a second start ends at once and
# leaves the first running, the menu's exit ends the program cleanly, and the
# profile is then in the user's config folder.
#   e2e_start_quit.sh SUIREI ARTEFACT_DIR
set -euo pipefail
suirei=$1
artefacts=$2

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/deps.sh installs it)"
  exit 77
fi
for tool in xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

mkdir -p "$artefacts"
home=$(mktemp -d "${TMPDIR:-/tmp}/suirei-e2e.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/runtime" "$home/tmp"
chmod 700 "$home/runtime"

cat > "$home/session.sh" <<'SESSION'
set -euo pipefail
suirei=$1 artefacts=$2 home=$3
title='翠嶺将棋２Olva段位戦記'
fail() { echo "FAIL: $*"; exit 1; }

"$suirei" > "$home/first.log" 2>&1 &
first=$!

# Until the main window is up (a fresh profile measures the speed first),
# answer each message box with Enter (no sound card under the virtual
# server: start-up says so and goes on).
frame=""
for _ in $(seq 1 400); do
  kill -0 "$first" 2>/dev/null || fail "the program ended during start-up: $(cat "$home/first.log")"
  frame=$(xdotool search --onlyvisible --name "^無題 - $title\$" 2>/dev/null | head -1 || true)
  [ -n "$frame" ] && break
  box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
  if [ -n "$box" ]; then
    echo "answering a message box"
    xdotool windowfocus --sync "$box" key Return || true
  fi
  sleep 0.1
done
[ -n "$frame" ] || fail "no main window within 40 s"

# A fresh profile shows the start menu after the first paint: Esc closes it.
menu_title='翠嶺将棋２Olva①段位戦記'
menu=""
for _ in $(seq 1 100); do
  menu=$(xdotool search --onlyvisible --name "^$menu_title\$" 2>/dev/null | head -1 || true)
  [ -n "$menu" ] && break
  sleep 0.1
done
[ -n "$menu" ] || fail "no start menu within 10 s of the main window"
sleep 0.5
import -window root "$artefacts/suirei_start_menu.png"
echo "screenshot: $artefacts/suirei_start_menu.png"
xdotool windowfocus --sync "$menu" key Escape || true
for _ in $(seq 1 50); do
  xdotool search --onlyvisible --name "^$menu_title\$" >/dev/null 2>&1 || break
  sleep 0.1
done
xdotool search --onlyvisible --name "^$menu_title\$" >/dev/null 2>&1 && fail "Esc did not close the start menu"

sleep 1
import -window root "$artefacts/suirei_window.png"
echo "screenshot: $artefacts/suirei_window.png"

# A second copy ends by itself, without a window of its own.
start=$(date +%s)
timeout 15 "$suirei" > "$home/second.log" 2>&1 || fail "the second copy failed or hung (status $?)"
echo "second copy ended after $(( $(date +%s) - start )) s"
kill -0 "$first" 2>/dev/null || fail "the first copy ended when the second started"
[ "$(xdotool search --onlyvisible --name "$title" 2>/dev/null | wc -l)" -eq 1 ] || fail "more than one window after the second start"

# File menu, Exit.
xdotool windowfocus --sync "$frame"
xdotool key --clearmodifiers alt+f
sleep 0.5
import -window root "$artefacts/suirei_file_menu.png"
xdotool key x
for _ in $(seq 1 100); do
  kill -0 "$first" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$first" 2>/dev/null; then
  kill "$first"
  fail "the program did not end within 10 s of the menu's exit"
fi
wait "$first" || fail "the program ended with status $?"
echo "ended from the menu"
SESSION

# libxkbcommon-x11 hands strndup buffers that are not terminated (with their
# length, as strndup allows), which AddressSanitizer's strict string checks
# take for an overflow: the program under X runs without that check.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi

XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
  timeout 55 "$(dirname "$0")/xvfb_session.sh" bash "$home/session.sh" "$suirei" "$artefacts" "$home"

profile="$home/config/MZN/翠嶺将棋２Olva段位戦記.ini"
[ -f "$profile" ] || { echo "FAIL: no profile at $profile"; ls -R "$home/config"; exit 1; }
grep -q '^User1=' "$profile" || { echo "FAIL: the profile has no User1"; cat "$profile"; exit 1; }
grep -q '^WindowPos=' "$profile" || { echo "FAIL: the profile has no WindowPos"; cat "$profile"; exit 1; }
# The fresh profile had no speed: the engine measured it at start-up.
speed=$(sed -n 's/^User1=//p' "$profile" | cut -d: -f10)
[ "${speed:-0}" -gt 0 ] || { echo "FAIL: no measured speed in User1 (the engine did not answer)"; cat "$profile"; exit 1; }
echo "profile written: $profile"
cat "$profile"
