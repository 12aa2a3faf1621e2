#!/usr/bin/env bash
# Runs inside a virtual X server: starts the program and drives it by keys as
# a user would, checking what it shows and writes. Arguments: the program and
# a scratch folder.
set -euo pipefail
program=$1
work=$2
here=$(dirname "$0")
say() { echo "smoke: $*"; }
# The visible window whose name matches, waiting for it up to 15 s.
window() {
  for _ in $(seq 150); do
    local id
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1) || true
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "smoke: no window \"$1\" came up" >&2
  return 1
}
# Waits until `count` visible windows match the name (15 s at most).
windows_named() {
  for _ in $(seq 150); do
    [ "$(xdotool search --onlyvisible --name "$1" 2>/dev/null | wc -l)" -eq "$2" ] && return 0
    sleep 0.1
  done
  echo "smoke: not $2 windows \"$1\"" >&2
  return 1
}
# Waits until the program shows this many windows (15 s at most).
program_windows() {
  for _ in $(seq 150); do
    [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -eq "$1" ] && return 0
    sleep 0.1
  done
  echo "smoke: the program does not show $1 windows" >&2
  xdotool search --onlyvisible --pid "$pid" getwindowname %@ >&2 || true
  return 1
}
keys() { xdotool key --delay 60 "$@"; sleep 0.4; }
# Keys for the main window: without a window manager nobody gives it the
# focus back when a dialog closes.
main_keys() { xdotool windowfocus --sync "$main"; keys "$@"; }
title() { xdotool getwindowname "$main"; }
expect_title() {
  for _ in $(seq 50); do [ "$(title)" = "$1" ] && return 0; sleep 0.1; done
  echo "smoke: the title is \"$(title)\", not \"$1\"" >&2
  return 1
}

"$program" &
pid=$!
main=$(window "STRATILE - Rule 0231123003")
xdotool windowfocus --sync "$main"
sleep 1

say "Run"
main_keys alt+c r
sleep 1
main_keys alt+c p
xwd -silent -id "$main" > "$work/run.xwd"
python3 "$here/check.py" run "$work/run.xwd"

say "a preset: Necklaces"
main_keys alt+o p n
expect_title "STRATILE -  Rule 0131010201"
sleep 1
xwd -silent -id "$main" > "$work/preset.xwd"
convert "xwd:$work/preset.xwd" "$work/screenshot.png"

say "Save As"
main_keys ctrl+shift+s
window "Save As" > /dev/null
xdotool type --delay 20 "$work/smoke.RUL"
keys Return
windows_named "Save As" 2   # the dialog and its question
keys Return                 # yes, create it
windows_named "Save As" 0
program_windows 2           # the main window and the description dialog, which has no caption
xdotool type --delay 20 "smoke test"
keys Return
for _ in $(seq 50); do [ -s "$work/smoke.RUL" ] && break; sleep 0.1; done
python3 "$here/check.py" rule "$work/smoke.RUL" $((33 + 11 + 1024))

say "Open"
main_keys alt+o p r   # Rivers, so that Open has something to change back
main_keys ctrl+o
window "Open" > /dev/null
xdotool type --delay 20 "$work/smoke.RUL"
keys Return
window "Rule File Description" > /dev/null
keys Return
expect_title "STRATILE - File smoke.RUL Rule 0131010201"

say "Bitmap"
main_keys alt+f b
window "Save As" > /dev/null
xdotool type --delay 20 "$work/smoke.bmp"
keys Return
windows_named "Save As" 2
keys Return   # yes, create it
# The export writes beside the file and renames it when complete.
for _ in $(seq 150); do [ -s "$work/smoke.bmp" ] && break; sleep 0.1; done
python3 "$here/check.py" bitmap "$work/smoke.bmp" "$work/smoke.RUL"

say "Rule atlas: complex rules by keys, the third one taken"
third=$("$(dirname "$program")/stratile-survey" --codes 0-4095 --quiescent |
  awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) if ($i == "class") c = i } NR > 1 && $c == "complex" { print $2 }' |
  sed -n 3p)
main_keys alt+o a
atlas=$(window "Rule atlas")
xdotool windowfocus --sync "$atlas"
sleep 2   # the first thumbnails
xwd -silent -id "$atlas" > "$work/atlas.xwd"
convert "xwd:$work/atlas.xwd" "$work/atlas.png"
keys Right Right Return
expect_title "STRATILE - Rule $third"
main_keys alt+c p
xwd -silent -id "$main" > "$work/taken.xwd"
python3 "$here/check.py" taken "$work/taken.xwd" "$third" "$work/smoke.RUL"
xdotool windowfocus --sync "$atlas"
keys Escape
program_windows 1

say "Exit"
main_keys ctrl+q
wait "$pid"
status=$?
[ "$status" -eq 0 ] || { echo "smoke: the program ended with $status" >&2; exit 1; }
say "passed"
