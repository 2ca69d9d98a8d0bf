#!/usr/bin/env bash
# The saver on the wayland backend under private weston compositors.
#   run_wayland_e2e.sh SAVER GLIMMERKIT DEMO_ROOT SAMPLE_WINDOW
# 1. weston headless (pixman, --debug for its screenshooter): a still package
#    run as NAME.scr /s is, in the compositor's own screenshot, every pixel
#    the headless backend's snapshot of the same package, and its verbose
#    output names the way its frames went; the demo package's
#    saver shows its cube; the compositor is found on its default socket
#    with no WAYLAND_DISPLAY named; modes that need another program's window (/p ID,
#    --root) end at once, with the program named in a message on stderr.
# 2. weston on its X11 backend in a private Xvfb, the one way to give weston
#    real input here: xdotool's key and pointer go through the compositor to
#    the saver. A key ends /s with 0, and so does a pointer move; /c shows the
#    settings dialog, and Escape ends it with 2. A key held in the sample
#    window repeats (Wayland leaves that to the client) and stops with its
#    release.
# 3. weston on X11 with two outputs, side by side: the saver covers both,
#    each its own part of the saver screen.
# Skipped (77) only when weston (or Xvfb) is missing; scripts/setup installs them.
set -u
saver_program="$1" glimmerkit="$2" demo_root="$3" sample_window="$4"

source "$(dirname "$0")/../xvfb_session.sh"
source "$(dirname "$0")/../weston_session.sh"
require_programs xdotool xwd convert compare
require_weston weston-screenshooter

unset DISPLAY
export GLIMMER_BACKEND= GLIMMER_REGISTRY="$work/user.reg" HOME="$work/home"
mkdir -p "$HOME"

# A still package (six flat pictures, no spin) under the saver name "still",
# and the demo package under its own, both in one data root.
root="$work/root"
mkdir -p "$root/vantrel/ssavers/still"
ln -s "$demo_root/vantrel/ssavers/glimmerdemo" "$root/vantrel/ssavers/glimmerdemo"
pictures=()
for colour in red lime blue yellow magenta cyan; do
  convert -size 64x64 "xc:$colour" "$work/$colour.jpg" || fail "convert could not make a picture"
  pictures+=("$work/$colour.jpg")
done
"$glimmerkit" pack --output "$root/vantrel/ssavers/still/still.DAT" --name "Still" --still --distance 0 "${pictures[@]}" \
  >"$work/pack.log" 2>&1 || fail "pack failed"
GLIMMER_BACKEND=headless "$glimmerkit" snapshot "$root/vantrel/ssavers/still/still.DAT" -o "$work/headless.png" \
  --size 320x240 >"$work/snapshot.log" 2>&1 || fail "the snapshot failed"
ln -s "$saver_program" "$work/still.scr"
ln -s "$saver_program" "$work/glimmerdemo.scr"
export GLIMMER_WINDOWS_DIR="$root"

start_saver() {
  "$work/$1" "${@:2}" >>"$work/saver.log" 2>&1 &
  saver=$!
  pids+=("$saver")
}

# --- 1. weston headless ------------------------------------------------------
# On the default socket, wayland-0 of the runtime folder, which the saver
# finds with no WAYLAND_DISPLAY named.
start_weston wayland-0 320x240 --debug
unset WAYLAND_DISPLAY

GLIMMER_VERBOSE=1 start_saver still.scr /s
same_as_headless() { [ "$(compare -metric AE "$1" "$work/headless.png" null: 2>&1)" = 0 ]; }
if ! shot_until "$saver" "the still saver ended by itself" wayland_shot "$work/still.png" same_as_headless; then
  cp "$work/still.png" "${TMPDIR:-/tmp}/wayland-e2e-screen.png" 2>/dev/null
  cp "$work/headless.png" "${TMPDIR:-/tmp}/wayland-e2e-snapshot.png" 2>/dev/null
  fail "weston's screenshot never equalled the headless snapshot (both kept in ${TMPDIR:-/tmp})"
fi
grep -q "running headless" "$work/saver.log" && fail "the saver did not run on the wayland backend"
# weston offers no buffers its renderer reads straight: the scene's frames
# are read back into the store, which goes to weston in shared memory.
grep -q "on the wayland backend: frames through egl, read back into the window's store" "$work/saver.log" ||
  fail "the saver did not say which way its frames went: $(cat "$work/saver.log")"
kill -TERM "$saver"
expect_exit 0 "SIGTERM"

start_saver glimmerdemo.scr /s
shot_until "$saver" "the demo saver ended by itself" wayland_shot "$work/demo.png" cube_shows ||
  fail "no cube of the demo saver in weston's screenshot"
kill -TERM "$saver"
expect_exit 0 "SIGTERM"

# No window of another program to draw in: each mode ends with a message
# that names the program.
for mode in "/p 4660" "--window-id 0x1234" "--root"; do
  : >"$work/saver.log"
  # shellcheck disable=SC2086
  start_saver still.scr $mode
  for _ in $(seq 100); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$saver" 2>/dev/null && fail "still.scr $mode still runs 10 s later"
  wait "$saver" && fail "still.scr $mode ended with status 0"
  grep -q "^still.scr: .*Wayland" "$work/saver.log" || fail "still.scr $mode said nothing of Wayland"
done

# --- 2. weston on X11, with real input -----------------------------------------
start_xvfb 640x480
x_display="$DISPLAY"
start_weston glimmer-b 640x480 --backend=x11-backend.so
unset DISPLAY
x() { DISPLAY="$x_display" "$@"; }
# weston names its window in _NET_WM_NAME only, which xdotool's name search
# does not read; its class is "weston-1".
weston_window=""
for _ in $(seq 100); do
  weston_window=$(x xdotool search --class '^weston' 2>/dev/null | head -n1)
  [ -n "$weston_window" ] && break
  sleep 0.1
done
[ -n "$weston_window" ] || fail "weston's window did not show"
x xdotool windowfocus "$weston_window"
x xdotool mousemove 100 100

x_shot() { x root_shot "$1"; }

# Starts the demo saver and waits until its cube shows in weston's window.
demo_shown() {
  : >"$work/saver.log"
  start_saver glimmerdemo.scr /s
  shot_until "$saver" "the demo saver ended by itself" x_shot "$work/x.png" cube_shows ||
    fail "no cube of the demo saver in weston's window"
}

demo_shown
x xdotool key space
expect_exit 0 "a key"

# Wayland tells the pointer's place only once it enters the saver's
# surface: a move of 3 pixels from there keeps the saver, a far one ends it.
demo_shown
x xdotool mousemove 102 101
sleep 1
kill -0 "$saver" 2>/dev/null || fail "a pointer move of 3 pixels ended the saver"
x xdotool mousemove 200 180
expect_exit 0 "a pointer move"

# The settings dialog is the platform's grey (#c0c0c0), over most of the
# output; weston's desktop has none of it.
start_saver glimmerdemo.scr /c
dialog_shows() {
  local grey
  grey=$(convert "$1" -crop 640x480+0+0 +repage -fill white -opaque "#c0c0c0" -fill black \
    +opaque white -format "%[fx:mean]" info:)
  awk "BEGIN { exit !($grey > 0.2) }"
}
shot_until "$saver" "the settings dialog ended by itself" x_shot "$work/dialog.png" dialog_shows ||
  fail "the settings dialog did not show"
sleep 0.5
x xdotool key Escape
expect_exit 2 "Escape in the settings dialog"

"$sample_window" --seconds 60 >"$work/sample.log" 2>&1 &
sample=$!
pids+=($sample)
wait_for "$work/sample.log" "^READY" 30 || fail "the sample window did not show"
# A key pressed before the compositor gave the window the keyboard goes to
# no window at all: the press waits for the focus the window reports.
wait_for "$work/sample.log" "^WM_SETFOCUS" 30 || fail "the sample window did not get the keyboard"
x xdotool keydown a
wait_for "$work/sample.log" "WM_CHAR 0x61" 30 || fail "a key held in the sample window did nothing"
# Held until it has repeated twice, however long the loaded machine takes.
for _ in $(seq 300); do
  [ "$(grep -c "WM_KEYDOWN 0x41" "$work/sample.log")" -ge 3 ] && break
  sleep 0.1
done
x xdotool keyup a
# The sample window tells key presses, not releases: once the release has
# arrived, the count stays as it is (half a second apart, for up to 10 s).
downs=$(grep -c "WM_KEYDOWN 0x41" "$work/sample.log")
for _ in $(seq 20); do
  sleep 0.5
  now=$(grep -c "WM_KEYDOWN 0x41" "$work/sample.log")
  [ "$now" = "$downs" ] && break
  downs=$now
done
[ "$now" = "$downs" ] || fail "the key went on repeating after its release"
[ "$downs" -ge 3 ] || fail "a key held for 30 s went down $downs times, without repeating"
kill "$sample"

# --- 3. two outputs -----------------------------------------------------------
DISPLAY="$x_display" start_weston glimmer-c 320x240 --backend=x11-backend.so --output-count=2
# The two outputs' windows open over each other on a bare X server: the
# second goes beside the first, so that the screen shows both.
second=""
for _ in $(seq 100); do
  for id in $(x xdotool search --class '^weston' 2>/dev/null); do
    x xwininfo -id "$id" 2>/dev/null | grep -q 'screen1"' && second="$id"
  done
  [ -n "$second" ] && break
  sleep 0.1
done
[ -n "$second" ] || fail "weston's second output did not show"
x xdotool windowmove "$second" 400 0
# The share of dark pixels in the window at X offset $2 of screenshot $1: the
# saver's black, where weston's desktop is a light grey pattern.
dark() {
  convert "$1" -crop "320x240+$2+0" +repage -colorspace Gray -threshold 10% -negate -format "%[fx:mean]" info:
}
: >"$work/saver.log"
start_saver glimmerdemo.scr /s
both_covered() { awk "BEGIN { exit !($(dark "$1" 0) > 0.6 && $(dark "$1" 400) > 0.6) }"; }
shot_until "$saver" "the demo saver ended by itself on two outputs" x_shot "$work/two.png" both_covered ||
  fail "the saver did not cover both outputs (dark shares $(dark "$work/two.png" 0) and $(dark "$work/two.png" 400))"
kill -TERM "$saver"
expect_exit 0 "SIGTERM"

echo "e2e: on weston the saver matched the headless snapshot, refused foreign windows, ended on a key, a pointer move and Escape, and covered two outputs"
exit 0
