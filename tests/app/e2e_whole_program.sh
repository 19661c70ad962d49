#!/usr/bin/env bash
# The whole program as a new user meets it, under a virtual X server with a
# fresh profile, driven with the keyboard as a user would: start-up and the
# start menu, a normal game (moves with the keyboard cursor, suspend, resume,
# save), a dojo game (first rank, moves, no suspending, resign, save),
# reopening both records, printing the first to a PDF file, another board
# design from the settings sheet, a last game from the start menu left
# unsaved, and the menu's exit with its question to save.
# Screenshots of every step go to the artefacts folder; the saved records and
# the profile are checked afterwards.
#   e2e_whole_program.sh SUIREI ARTEFACT_DIR
set -euo pipefail
suirei=$1
artefacts=$2
here=$(cd "$(dirname "$0")" && pwd)

if ! command -v Xvfb >/dev/null 2>&1; then
  echo "SKIP: Xvfb is not installed (scripts/deps.sh installs it)"
  exit 77
fi
for tool in xdotool import convert compare identify iconv python3 pdftotext; do
  command -v "$tool" >/dev/null 2>&1 || { echo "FAIL: $tool is missing (scripts/deps.sh installs it)"; exit 1; }
done

mkdir -p "$artefacts"
rm -f "$artefacts"/whole_*.png
home=$(mktemp -d "${TMPDIR:-/tmp}/suirei-whole.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/config" "$home/runtime" "$home/tmp" "$home/records" "$home/home"
chmod 700 "$home/runtime"

# Finds the board picture of the current design on a screenshot: the board
# view draws the design's picture unscaled, so its top rows appear on the
# screen exactly as in the bitmap.  Prints "design size x y square-w square-h
# board-x board-y picture-w picture-h" (the picture's top-left corner on the
# screen, the square size and the board's corner in the picture from the
# design file, the picture's size), or with --menu-item0 DESIGN "x y", the
# middle of item 0's rectangle in that design's start-menu record.
cat > "$home/locate.py" <<'PYTHON'
import struct, subprocess, sys

def designs(data_dir):
    out = []
    for raw in open(data_dir + "/configV5.dat", "rb").read().decode("cp932").splitlines():
        f = raw.split()
        if not f:
            continue
        if f[0] == "%koma":
            break
        if f[0] == "%number":
            out.append({"sizes": [], "menu": []})
        elif f[0] == "%data" and out and len(f) > 10 and f[2].endswith(".bmp"):
            n = list(map(int, f[3:11]))
            out[-1]["sizes"].append({"picture": f[2], "w": n[4], "h": n[5], "bx": n[6], "by": n[7]})
        elif f[0] == "%menuitem" and out:
            out[-1]["menu"].append(list(map(int, f[1:5])))
    return out

def bmp_rows(path, count):
    d = open(path, "rb").read()
    off, = struct.unpack_from("<I", d, 10)
    hs, w, h, _, bpp = struct.unpack_from("<IiiHH", d, 14)
    if bpp != 8:
        return w, [], abs(h)
    pal = d[14 + hs:off]
    colours = [bytes((pal[4 * i + 2], pal[4 * i + 1], pal[4 * i])) for i in range(len(pal) // 4)]
    stride = (w + 3) & ~3
    rows = []
    for y in range(count):
        src = y if h < 0 else abs(h) - 1 - y
        rows.append(b"".join(colours[i] for i in d[off + src * stride:off + src * stride + w]))
    return w, rows, abs(h)

def screen(path):
    w, h = map(int, subprocess.run(["identify", "-format", "%w %h", path], capture_output=True, text=True,
                                   check=True).stdout.split())
    raw = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return [raw[y * 3 * w:(y + 1) * 3 * w] for y in range(h)]

def find(rows, picture):
    pw, prows, _ = picture
    if not prows:
        return None
    for y in range(len(rows) - len(prows)):
        start = 0
        while True:
            x3 = rows[y].find(prows[0], start)
            if x3 < 0:
                break
            start = x3 + 1
            if x3 % 3 == 0 and all(rows[y + r][x3:x3 + 3 * pw] == prows[r] for r in range(1, len(prows))):
                return x3 // 3, y
    return None

data, bitmaps = sys.argv[1], sys.argv[2]
table = designs(data)
if sys.argv[3] == "--menu-item0":
    l, t, r, b = table[int(sys.argv[4])]["menu"][0]
    print((l + r) // 2, (t + b) // 2)
    sys.exit(0)
rows = screen(sys.argv[3])
for d, design in enumerate(table):
    for s, size in enumerate(design["sizes"]):
        picture = bmp_rows(bitmaps + "/" + size["picture"], 10)
        at = find(rows, picture)
        if at:
            print(d, s, at[0], at[1], size["w"], size["h"], size["bx"], size["by"], picture[0], picture[2])
            sys.exit(0)
sys.exit(1)
PYTHON

cat > "$home/session.sh" <<'SESSION'
set -euo pipefail
suirei=$1 artefacts=$2 home=$3
bin=$(dirname "$suirei")
title='翠嶺将棋２Olva段位戦記'
records=$home/records
program=""
shot_number=0

windows() {
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $w '$(xdotool getwindowname "$w" 2>/dev/null || true)'"
  done
}
# Also from inside $(...): everything goes to standard error.
fail() {
  {
    echo "FAIL: $*"
    echo "--- windows on screen"
    windows
    import -window root "$artefacts/whole_failure.png" 2>/dev/null && echo "screen: $artefacts/whole_failure.png"
    echo "--- the program's output"
    cat "$home/suirei.log" 2>/dev/null || true
  } >&2
  [ -n "$program" ] && kill "$program" 2>/dev/null
  exit 1
}
shot() {
  shot_number=$((shot_number + 1))
  local file
  file=$(printf '%s/whole_%02d_%s.png' "$artefacts" "$shot_number" "$1")
  import -window root "$file"
  echo "screenshot at $SECONDS s: $file"
}
alive() { kill -0 "$program" 2>/dev/null || fail "the program ended: $(tail -5 "$home/suirei.log")"; }

# The first visible window whose whole name matches, within LIMIT tenths of a second.
wait_window() {
  local pattern=$1 limit=$2 w
  for _ in $(seq 1 "$limit"); do
    alive
    w=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
    if [ -n "$w" ]; then
      echo "$w"
      return 0
    fi
    sleep 0.1
  done
  return 1
}
wait_gone() {
  local window=$1 limit=$2
  for _ in $(seq 1 "$limit"); do
    xdotool getwindowname "$window" >/dev/null 2>&1 || return 0
    xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$window" || return 0
    sleep 0.1
  done
  return 1
}
frame() { wait_window "^.* - $title\$" 50 || fail "no main window"; }
# Menu key MNEMONIC... on the main window (Alt+MENU then the item's letter).
menu() {
  local f
  f=$(frame)
  xdotool windowfocus --sync "$f"
  xdotool key --clearmodifiers "alt+$1"
  sleep 0.5
  xdotool key "$2"
}

# ---- the board on the screen
# Where the design's picture is (see locate.py); sets design, origin, square.
locate_board() {
  local shotfile=$home/locate.png found
  for _ in $(seq 1 20); do
    import -window root "$shotfile"
    if found=$(python3 "$home/locate.py" "$bin/data" "$bin/bitmaps" "$shotfile"); then
      read -r design size ox oy sw sh bx by pw ph <<< "$found"
      return 0
    fi
    sleep 0.2
  done
  fail "no board picture of any design on the screen"
}
# Gives the board view the keyboard focus: a click on the picture's top-left
# corner (the view's background, neither a square nor a stand).
focus_view() {
  xdotool windowfocus --sync "$(frame)"
  xdotool mousemove "$((ox + 3))" "$((oy + 3))" click 1
  sleep 0.1
}
# The keyboard cursor's square as "FILE RANK" when its frame (palette slot 249,
# red) is on the board picture, else nothing.
cursor_square() {
  local shotfile=$home/cursor.png box
  import -window root -crop "${pw}x$ph+$ox+$oy" +repage "$shotfile"
  box=$(convert "$shotfile" -fill black +opaque 'rgb(255,0,0)' -fill white -opaque 'rgb(255,0,0)' \
          -define connected-components:verbose=true -connected-components 8 null: |
        awk -v want="${sw}x${sh}" 'NR > 1 && $NF ~ /255,255,255/ && $2 ~ "^" want "[+]" {print $2; exit}')
  [ -n "$box" ] || return 0
  local x y
  x=$(echo "$box" | cut -d+ -f2) y=$(echo "$box" | cut -d+ -f3)
  echo "$((9 - (x - bx) / sw)) $((1 + (y - by) / sh))"
}
# Waits until the user is to move: the view accepts the cursor keys only
# then, and the first accepted key shows the cursor where it was.
wait_turn() {
  local limit=$1 at=""
  for _ in $(seq 1 "$limit"); do
    alive
    at=$(cursor_square)
    [ -n "$at" ] && { echo "$at"; return 0; }
    xdotool key Up
    sleep 0.1
  done
  fail "the user's turn did not come within $((limit / 5)) s (or the view has no keyboard focus)"
}
# Until the cursor's frame is at "FILE RANK" (or hidden, for ""), 2 s at most.
wait_cursor() {
  for _ in $(seq 1 10); do
    [ "$(cursor_square)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}
# Walks the shown cursor from FILE RANK to TO_FILE TO_RANK (Left raises the file).
walk() {
  local f=$1 r=$2 tf=$3 tr=$4 keys=()
  while [ "$f" -lt "$tf" ]; do keys+=(Left); f=$((f + 1)); done
  while [ "$f" -gt "$tf" ]; do keys+=(Right); f=$((f - 1)); done
  while [ "$r" -lt "$tr" ]; do keys+=(Down); r=$((r + 1)); done
  while [ "$r" -gt "$tr" ]; do keys+=(Up); r=$((r - 1)); done
  [ ${#keys[@]} -eq 0 ] || xdotool key --delay 30 "${keys[@]}"
}
# One move with the keyboard cursor, waiting first for the user's turn.
play() {
  local from_file=$1 from_rank=$2 to_file=$3 to_rank=$4 limit=$5 at
  at=$(wait_turn "$limit")
  walk $at "$from_file" "$from_rank"
  wait_cursor "$from_file $from_rank" || fail "the cursor is at '$(cursor_square)', not at $from_file $from_rank"
  xdotool key space
  # A lifted piece hides the cursor's frame.
  wait_cursor "" || fail "the piece at $from_file $from_rank was not lifted"
  walk "$from_file" "$from_rank" "$to_file" "$to_rank"
  xdotool key space
  echo "played $from_file$from_rank-$to_file$to_rank"
}
# Types PATH into the name field of Qt's file dialog WINDOW and accepts it.
answer_file_dialog() {
  local dialog=$1 path=$2
  xdotool windowfocus --sync "$dialog"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$path"
  xdotool key Return
  wait_gone "$dialog" 50 || fail "the file dialog for $path stayed open"
}
# Ctrl+KEY on the main window opens the file dialog named PATTERN, which gets
# PATH; the window's title then names the file.
record_file() {
  local key=$1 pattern=$2 path=$3 dialog
  xdotool windowfocus --sync "$(frame)"
  xdotool key --clearmodifiers "ctrl+$key"
  dialog=$(wait_window "$pattern" 50) || fail "no file dialog on Ctrl+$key"
  answer_file_dialog "$dialog" "$path"
  wait_window "^$(basename "$path") - $title\$" 50 > /dev/null || fail "the title does not name $(basename "$path")"
}
save_as() {
  record_file s '^棋譜の保存$' "$1"
  [ -s "$1" ] || fail "nothing saved at $1"
  echo "saved $1"
}
open_record() {
  record_file o '開' "$1"
  echo "opened $1"
}
# Chooses item 0 of the start menu WINDOW: the mouse comes over the middle of
# the item's rectangle in DESIGN's menu record (the panel lies at the
# dialog's top-left corner), then clicks.
start_menu_item0() {
  local window=$1 design=$2 item_x item_y X Y WIDTH HEIGHT SCREEN
  read -r item_x item_y < <(python3 "$home/locate.py" "$bin/data" "$bin/bitmaps" --menu-item0 "$design")
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove "$((X + item_x + 40))" "$((Y + item_y))"
  sleep 0.1
  xdotool mousemove "$((X + item_x))" "$((Y + item_y))"
  sleep 0.2
  shot start_menu_item0
  xdotool click 1
  wait_gone "$window" 50 || fail "the start menu stayed open after a click on item 0"
}

# ---- start-up
HOME="$home/home" "$suirei" > "$home/suirei.log" 2>&1 &
program=$!
# Until the start menu is up (a fresh profile measures the speed first),
# answer each message box with Enter (no sound card under the virtual server).
menu_window=""
for _ in $(seq 1 300); do
  alive
  menu_window=$(xdotool search --onlyvisible --name "^翠嶺将棋２Olva①段位戦記\$" 2>/dev/null | head -1 || true)
  [ -n "$menu_window" ] && break
  box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
  if [ -n "$box" ]; then
    echo "answering a start-up message box"
    shot startup_box
    xdotool windowfocus --sync "$box"
    xdotool key Return || true
  fi
  sleep 0.1
done
[ -n "$menu_window" ] || fail "no start menu within 30 s"
wait_window "^無題 - $title\$" 10 > /dev/null || fail "no main window behind the start menu"
echo "start menu up after $SECONDS s"
sleep 0.5
shot start_menu

# ---- a normal game at level 0, the user sente, from the start menu's item 0
# (a fresh profile has the first design)
start_menu_item0 "$menu_window" 0
dialog=$(wait_window '^通常対局$' 50) || fail "no normal-game dialog"
xdotool windowfocus --sync "$dialog"
xdotool key Home
sleep 0.2
shot normal_game_dialog
xdotool key Return
wait_gone "$dialog" 50 || fail "the normal-game dialog stayed open"
locate_board
echo "board: design $design size $size picture at $ox,$oy square ${sw}x$sh"
focus_view
play 2 7 2 6 50
play 2 6 2 5 100
wait_turn 100 > /dev/null
shot normal_game_moves
menu g s
sleep 0.5
shot normal_game_suspended
menu g p
sleep 0.3
focus_view
play 3 9 4 8 50
wait_turn 100 > /dev/null
menu g s
sleep 0.3
save_as "$records/normal.kif"
shot normal_game_saved

# ---- a dojo game: the first dojo, first challenge (the rank asked first)
menu g d
dialog=$(wait_window '^道場破り$' 50) || fail "no dojo dialog"
shot dojo_dialog
xdotool windowfocus --sync "$dialog"
xdotool key Return
wait_gone "$dialog" 50 || fail "the dojo dialog stayed open"
dialog=$(wait_window '^あなたの段級位$' 50) || fail "no first-rank dialog"
shot dojo_first_rank
xdotool windowfocus --sync "$dialog"
xdotool key Return
wait_gone "$dialog" 50 || fail "the first-rank dialog stayed open"
wait_window "^無題 - $title\$" 50 > /dev/null || fail "the dojo game did not start a new record"
locate_board
focus_view
play 2 7 2 6 150
play 2 6 2 5 150
wait_turn 150 > /dev/null
shot dojo_game_moves
# A dojo game cannot be suspended: 中断 is off in its menu (the menu stays
# open on the letter; two Esc close it) and the game goes on with the user
# to move.
menu g s
sleep 0.3
shot dojo_suspend_refused
xdotool key Escape
sleep 0.2
xdotool key Escape
sleep 0.2
focus_view
wait_turn 20 > /dev/null
# The user resigns, the result box is answered, and the record is saved.
menu g t
box=$(wait_window "^$title\$" 50) || fail "no result box after resigning"
shot dojo_game_resigned
xdotool windowfocus --sync "$box"
xdotool key Return
wait_gone "$box" 50 || fail "the result box stayed open"
save_as "$records/dojo.kif"

# ---- open both records again (Ctrl+O, the path typed into Qt's file dialog)
open_record "$records/normal.kif"
open_record "$records/dojo.kif"
shot dojo_game_reopened
open_record "$records/normal.kif"
shot normal_game_reopened

# ---- print it to a PDF file (Qt's print dialog: the output file's field is Alt+F)
menu f p
dialog=$(wait_window '^(Print|印刷)$' 50) || fail "no print dialog"
xdotool windowfocus --sync "$dialog"
xdotool key --clearmodifiers alt+f
sleep 0.2
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 5 "$records/normal.pdf"
sleep 0.2
shot print_dialog
xdotool key Return
wait_gone "$dialog" 50 || fail "the print dialog stayed open"
for _ in $(seq 1 100); do
  [ -s "$records/normal.pdf" ] && break
  sleep 0.1
done
[ -s "$records/normal.pdf" ] || fail "no PDF at $records/normal.pdf"
echo "printed $records/normal.pdf"

# ---- the settings sheet: the board design (the second page's second list)
before_design=$design
import -window root "$home/design_before.png"
menu v o
dialog=$(wait_window '^各種設定$' 50) || fail "no settings sheet"
xdotool windowfocus --sync "$dialog"
sleep 0.3
shot settings_sheet
xdotool key --clearmodifiers ctrl+Tab
sleep 0.3
xdotool key Tab
sleep 0.1
if [ "$before_design" -eq 0 ]; then xdotool key Down; else xdotool key Up; fi
sleep 0.3
shot settings_design_page
xdotool key Return
wait_gone "$dialog" 50 || fail "the settings sheet stayed open"
locate_board
[ "$design" -ne "$before_design" ] || fail "the board still shows design $design after the settings"
import -window root "$home/design_after.png"
picture=${pw}x$ph
convert "$home/design_before.png" -crop "$picture+$ox+$oy" +repage "$home/board_before.png"
convert "$home/design_after.png" -crop "$picture+$ox+$oy" +repage "$home/board_after.png"
changed=$(compare -metric AE "$home/board_before.png" "$home/board_after.png" null: 2>&1 || true)
echo "design $before_design -> $design: $changed pixels of the board picture changed"
[ "${changed%% *}" -gt 10000 ] 2>/dev/null || fail "the board area hardly changed with the design ($changed)"
shot settings_new_design

# ---- one more normal game from the start menu (Ctrl+N), left unsaved
xdotool windowfocus --sync "$(frame)"
xdotool key --clearmodifiers ctrl+n
menu_window=$(wait_window "^翠嶺将棋２Olva①段位戦記\$" 50) || fail "no start menu on Ctrl+N"
start_menu_item0 "$menu_window" "$design"
dialog=$(wait_window '^通常対局$' 50) || fail "no normal-game dialog from the start menu"
# The level chosen last (0) is chosen again.
xdotool windowfocus --sync "$dialog"
xdotool key Return
wait_gone "$dialog" 50 || fail "the normal-game dialog stayed open"
wait_window "^無題 - $title\$" 50 > /dev/null || fail "the new game did not start a new record"
focus_view
play 7 7 7 6 50
wait_turn 100 > /dev/null
shot last_game

# ---- exit from the file menu: the question to save the new game is answered
# Yes (the default), and the save dialog gets a name.
menu f x
asked=""
for _ in $(seq 1 150); do
  kill -0 "$program" 2>/dev/null || break
  box=$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null | head -1 || true)
  if [ -n "$box" ]; then
    echo "answering the question at exit"
    shot exit_question
    asked=yes
    xdotool windowfocus --sync "$box"
    xdotool key Return || true
    wait_gone "$box" 30 || fail "the question at exit stayed open"
  fi
  dialog=$(xdotool search --onlyvisible --name '^棋譜の保存$' 2>/dev/null | head -1 || true)
  [ -z "$dialog" ] || answer_file_dialog "$dialog" "$records/last.kif"
  sleep 0.1
done
[ -n "$asked" ] || fail "the exit asked nothing about the unsaved game"
kill -0 "$program" 2>/dev/null && fail "the program did not end within 15 s of the menu's exit"
status=0
wait "$program" || status=$?
program=""
[ "$status" -eq 0 ] || { cat "$home/suirei.log"; echo "FAIL: the program ended with status $status"; exit 1; }
echo "ended from the menu after $SECONDS s"
SESSION

# libxkbcommon-x11 hands strndup buffers that are not terminated (with their
# length, as strndup allows), which AddressSanitizer's strict string checks
# take for an overflow: the program under X runs without that check.
if [ -n "${ASAN_OPTIONS:-}" ]; then export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"; fi

status=0
XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/runtime" TMPDIR="$home/tmp" \
  timeout 110 "$here/xvfb_session.sh" bash "$home/session.sh" "$suirei" "$artefacts" "$home" || status=$?
if [ "$status" -ne 0 ]; then
  [ "$status" -eq 77 ] && exit 77
  if [ "$status" -eq 124 ]; then
    echo "FAIL: the session took more than 110 s; the program's output:"
    cat "$home/suirei.log" 2>/dev/null || true
    echo "the last screenshots: $(ls "$artefacts"/whole_*.png 2>/dev/null | tail -2 | tr '\n' ' ')"
  fi
  exit 1
fi

# ---- what the run left behind
fail() { echo "FAIL: $*"; exit 1; }
kif() { iconv -f CP932 -t UTF-8 "$1"; }
# The moves of a record: "number move" for each numbered line.
moves() { kif "$1" | awk '/^ *[0-9]+ / {print $1, $2}'; }

normal=$home/records/normal.kif
moves "$normal" > "$home/normal.moves"
echo "normal game:"; cat "$home/normal.moves"
kif "$normal" | grep -q '^手合割：平手' || fail "the normal game is not even"
kif "$normal" | grep -q '^後手：翠嶺将棋２' || fail "the computer is not gote in the normal game"
# The user's three moves as sente, each answered by the computer.
[ "$(sed -n 1p "$home/normal.moves")" = "1 ２六歩(27)" ] || fail "move 1 of the normal game"
[ "$(sed -n 3p "$home/normal.moves")" = "3 ２五歩(26)" ] || fail "move 3 of the normal game"
[ "$(sed -n 5p "$home/normal.moves")" = "5 ４八銀(39)" ] || fail "move 5 of the normal game"
[ "$(wc -l < "$home/normal.moves")" -eq 6 ] || fail "the normal game has not 6 moves"

dojo=$home/records/dojo.kif
moves "$dojo" > "$home/dojo.moves"
echo "dojo game:"; cat "$home/dojo.moves"
kif "$dojo" | grep -q '^手合割：' || fail "the dojo record names no handicap"
# The computer (the handicap giver) moves first; the user's moves follow.
grep -q '^[0-9]* ２六歩(27)$' "$home/dojo.moves" || fail "the dojo game lacks 2六歩"
grep -q '^[0-9]* ２五歩(26)$' "$home/dojo.moves" || fail "the dojo game lacks 2五歩"
[ "$(wc -l < "$home/dojo.moves")" -ge 5 ] || fail "the dojo game has fewer than 5 moves"
[ "$(tail -1 "$home/dojo.moves" | cut -d' ' -f2)" = "投了" ] || fail "the dojo game does not end with the resignation"

# The game saved at exit: the user's 7六歩 and the computer's answer.
last=$home/records/last.kif
[ -s "$last" ] || fail "the game was not saved at exit"
moves "$last" > "$home/last.moves"
echo "saved at exit:"; cat "$home/last.moves"
[ "$(sed -n 1p "$home/last.moves")" = "1 ７六歩(77)" ] || fail "move 1 of the game saved at exit"
[ "$(wc -l < "$home/last.moves")" -eq 2 ] || fail "the game saved at exit has not 2 moves"

# The printed record: its header and its moves.
pdftotext -layout "$home/records/normal.pdf" "$home/normal.txt"
echo "printed:"; cat "$home/normal.txt"
for word in 先手： 後手：翠嶺将棋２ ２六歩 ２五歩 ４八銀; do
  grep -q "$word" "$home/normal.txt" || fail "the printed record lacks $word"
done

profile="$home/config/MZN/翠嶺将棋２Olva段位戦記.ini"
[ -f "$profile" ] || { ls -R "$home/config"; fail "no profile at $profile"; }
cat "$profile"
grep -q '^User1=' "$profile" || fail "the profile has no User1"
# The first dojo has a rank now (初段, the first-rank dialog's default) and
# one loss in its history.
grep -q '^TrainingCenter=7 2 ' "$profile" || fail "the first dojo is not at 初段 with one loss in the profile"
grep -q "^File1=$last\$" "$profile" || fail "the record saved at exit is not the newest recent file"
grep -q "^File2=$normal\$" "$profile" || fail "the reopened record is not the second recent file"
# User1: the board design chosen in the settings (the third field, the
# second design) and the start menu still shown at start (the ninth).
user1=$(sed -n 's/^User1=//p' "$profile")
[ "$(echo "$user1" | cut -d: -f3)" = 1 ] || fail "the profile does not keep the second board design"
[ "$(echo "$user1" | cut -d: -f9)" = 1 ] || fail "the profile does not keep the start menu shown at start"
echo "PASS"
