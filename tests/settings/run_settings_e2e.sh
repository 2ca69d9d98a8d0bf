#!/usr/bin/env bash
# The settings mode as a person uses it, on a private Xvfb with the sdl
# backend: "glimmerdemo.scr /c" of a saver made from the demo package shows
# "Glimmerkit Demo Screen Saver"; xdotool unchecks "&Enable Sound" and
# presses Enter, and the settings file holds "Sound" = 0; a second /c shows
# the box unchecked, pixel for pixel as the headless snapshot shows it.
set -u
engine="$1"
demo="$2"

source "$(dirname "$0")/../xvfb_session.sh"
require_programs xdotool xwd convert compare

[ -f "$demo/glimmerdemo.DAT" ] || fail "no demo package in $demo (build everything first)"

# The saver: the engine under the saver's name, its package and songs in a
# data root of our own, and a settings file of our own.
saver_folder="$work/root/vantrel/ssavers/glimmerdemo"
mkdir -p "$saver_folder"
cp -- "$demo/glimmerdemo.DAT" "$demo"/juk* "$saver_folder/" || fail "could not copy the demo package"
ln -s "$engine" "$work/glimmerdemo.scr"
export GLIMMER_WINDOWS_DIR="$work/root"
export GLIMMER_REGISTRY="$work/user.reg"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$work/runtime"
title="Glimmerkit Demo Screen Saver"

start_xvfb 640x480

# Starts the settings mode on the display and waits for its window.
start_settings() {
  GLIMMER_BACKEND=sdl "$work/glimmerdemo.scr" /c >"$work/settings-$1.log" 2>&1 &
  settings=$!
  pids+=($settings)
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search --name "^$title\$" 2>/dev/null | head -n1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window titled \"$title\""
}

# Waits for the settings mode to end and checks its exit code.
expect_end() {
  for _ in $(seq 50); do kill -0 "$settings" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$settings" 2>/dev/null && fail "the dialog did not close"
  wait "$settings"
  local code=$?
  [ "$code" = "$1" ] || fail "the settings mode ended with $code, not $1"
}

start_settings first
xdotool windowfocus --sync "$window" 2>/dev/null
# The dialog takes the keys in the order they come.
xdotool key alt+e
xdotool key Return
expect_end 1
grep -q '^"Sound"=dword:00000000' "$work/user.reg" || { cat "$work/user.reg"; fail "the settings file does not hold Sound = 0"; }

# The headless snapshot of the same saver with the same settings.
GLIMMER_BACKEND=headless GLIMMER_SCREEN=640x480 GLIMMER_SNAPSHOT="300:$work/headless.png" \
  "$work/glimmerdemo.scr" /c >"$work/headless.log" 2>&1 &
headless=$!
pids+=($headless)
# The snapshot appears whole (written beside, then renamed).
for _ in $(seq 100); do [ -s "$work/headless.png" ] && break; sleep 0.1; done
kill "$headless" 2>/dev/null
[ -s "$work/headless.png" ] || fail "no headless snapshot"
# The snapshot shows the dialog (its face below the description), not an
# empty screen that an empty screen would match.
face=$(convert "$work/headless.png" -crop 1x1+100+400 -format '%[hex:p{0,0}]' info: 2>/dev/null)
[ "$face" = "C0C0C0" ] || fail "the headless snapshot shows $face where the dialog's face should be"

start_settings second
xdotool windowfocus --sync "$window" 2>/dev/null
screen_matches "$work/headless.png" 20
xdotool key Escape
expect_end 2
grep -q '^"Sound"=dword:00000000' "$work/user.reg" || fail "Escape changed the settings file"
echo "e2e: the settings dialog on display $DISPLAY stores Sound = 0 and matches the snapshot"
exit 0
