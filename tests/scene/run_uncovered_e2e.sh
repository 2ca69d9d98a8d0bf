#!/usr/bin/env bash
# Another program's window over the full-screen saver, then gone: none of its
# pixels stay on the saver. The saver ticks every 1200 ms here, and between
# whole frames it shows only the part of a frame its solids changed; what the
# window covered (a corner the solid never reaches) must come back with the
# next present, not with the next whole frame some 48 s on. The preloaded
# present counter ($3) tells when the saver has presented since.
#   run_uncovered_e2e.sh SAVER GLIMMERKIT COUNTER
set -u
saver_program="$1" glimmerkit="$2" counter="$3"

source "$(dirname "$0")/../xvfb_session.sh"
require_programs xdotool xwd convert xlogo

convert -size 64x64 xc:red "$work/red.jpg" || fail "convert could not make a picture"
package_dir="$work/root/vantrel/ssavers/uncovered"
mkdir -p "$package_dir"
"$glimmerkit" pack --output "$package_dir/uncovered.DAT" --name "Uncovered" --still --distance 3 --spin-z 45 --slow-timer \
  "$work/red.jpg" >"$work/pack.log" 2>&1 || fail "pack failed"

start_xvfb 320x240
mkdir -m 700 "$work/run"
ln -s "$saver_program" "$work/uncovered"
LD_PRELOAD="$counter" GLIMMER_SWAP_COUNT_FILE="$work/presents" GLIMMER_WINDOWS_DIR="$work/root" GLIMMER_REGISTRY="$work/user.reg" XDG_RUNTIME_DIR="$work/run" \
  "$work/uncovered" /s >"$work/saver.log" 2>&1 &
saver=$!
pids+=("$saver")
window_titled "Screen Saver" >/dev/null || fail "no saver window"

# The corner the other window covers, 100 x 80 pixels at the top left, with
# its border.
corner() { convert "$1" -crop 110x90+0+0 +repage -colorspace Gray -format "%[fx:maxima]" info:; }
square_shows() { [ "$(convert "$1" -format "%[fx:p{160,120}.r > 0.5 && p{160,120}.g < 0.2]" info:)" = 1 ]; }
corner_white() { [ "$(convert "$1" -crop 80x60+10+10 +repage -colorspace Gray -format "%[fx:minima]" info:)" = 1 ]; }
corner_black() { [ "$(corner "$1")" = 0 ]; }

shot_until "$saver" "the saver ended by itself" root_shot "$work/shown.png" square_shows ||
  fail "the saver's square did not show"
corner_black "$work/shown.png" || fail "the saver's corner is not black before another window covers it"

xlogo -fg white -bg white -geometry 100x80+0+0 >"$work/xlogo.log" 2>&1 &
logo_pid=$!
pids+=("$logo_pid")
logo=$(window_titled xlogo) || fail "xlogo did not show"
# The saver keeps itself on top; xlogo is raised as a window manager raises
# a window clicked.
xdotool windowraise "$logo"
shot_until "$saver" "the saver ended under xlogo" root_shot "$work/covered.png" corner_white ||
  fail "xlogo did not show over the saver"

# The GL frames the saver has presented so far.
gl_presents() { local _all _first gl=0; [ -s "$work/presents" ] && read -r _all _first gl _ <"$work/presents"; echo "$gl"; }
kill "$logo_pid"
window_gone xlogo || fail "xlogo's window stayed"
# Two presents after the window went (whole frames come every 40), the
# corner is the saver's again.
after=$(($(gl_presents) + 2))
for _ in $(seq 600); do
  [ "$(gl_presents)" -ge "$after" ] && break
  kill -0 "$saver" 2>/dev/null || fail "the saver ended when xlogo went"
  sleep 0.1
done
[ "$(gl_presents)" -ge "$after" ] || fail "the saver presented no two frames in 60 s"
root_shot "$work/uncovered.png" || fail "no screenshot"
corner_black "$work/uncovered.png" ||
  fail "xlogo's pixels stayed on the saver (the corner's brightest grey $(corner "$work/uncovered.png"))"
kill -0 "$saver" 2>/dev/null || fail "the saver ended"
echo "e2e: the saver showed its own pixels again where another window had been"
exit 0
