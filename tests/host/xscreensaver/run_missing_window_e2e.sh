#!/usr/bin/env bash
# The saver told by xscreensaver's conventions to draw into a window that does
# not exist, under a private Xvfb with the sdl backend: --root with
# XSCREENSAVER_WINDOW naming no window, and --window-id naming none, each end
# at once with a failure status and a message naming the window, instead of
# running unseen. A window that existed and went away, and an id never given
# out, are both tried.
#
#   run_missing_window_e2e.sh GLIMMER_SAVER PACKAGE.DAT
set -uo pipefail
saver=$(realpath "$1")
package=$(realpath "$2")
source "$(dirname "$0")/../../xvfb_session.sh"
require_programs xlogo xwininfo timeout

start_xvfb 640x480
export GLIMMER_BACKEND=sdl GLIMMER_CLOCK=real SDL_AUDIODRIVER=dummy
export GLIMMER_WINDOWS_DIR="$work/data" GLIMMER_REGISTRY="$work/user.reg"
mkdir -p "$work/bin"
cp "$package" "$work/bin/glimmerdemo.DAT"
ln -s "$saver" "$work/bin/glimmerdemo.scr"

# A window that was there: xlogo's, once xlogo has ended.
xlogo -geometry 100x100+10+10 >"$work/xlogo.log" 2>&1 &
xlogo_pid=$!
pids+=($xlogo_pid)
gone=""
for _ in $(seq 100); do
  gone=$(xwininfo -root -tree 2>/dev/null | awk '/"xlogo"/ { print $1; exit }')
  [ -n "$gone" ] && break
  sleep 0.1
done
[ -n "$gone" ] || fail "xlogo showed no window"
kill "$xlogo_pid"
wait "$xlogo_pid" 2>/dev/null
for _ in $(seq 100); do
  xwininfo -id "$gone" >/dev/null 2>&1 || break
  sleep 0.1
done
xwininfo -id "$gone" >/dev/null 2>&1 && fail "xlogo's window $gone stayed"
never=0x0badf00d
xwininfo -id "$never" >/dev/null 2>&1 && fail "$never names a window after all"

# Runs the saver bounded by a generous 30 s; the status and the message on
# its standard error are checked by the caller.
run_saver() {
  local log=$1; shift
  timeout -s KILL 30 "$@" >"$work/$log.log" 2>&1
}

for id in "$gone" "$never"; do
  XSCREENSAVER_WINDOW="$id" run_saver root "$work/bin/glimmerdemo.scr" --root
  status=$?
  [ $status -ne 137 ] || fail "--root with XSCREENSAVER_WINDOW=$id still ran after 30 s"
  [ $status -ne 0 ] || fail "--root with XSCREENSAVER_WINDOW=$id ended with status 0"
  grep -q "XSCREENSAVER_WINDOW=$id names no window" "$work/root.log" ||
    fail "--root with XSCREENSAVER_WINDOW=$id said nothing of the window"

  run_saver preview "$work/bin/glimmerdemo.scr" --window-id "$id"
  status=$?
  [ $status -ne 137 ] || fail "--window-id $id still ran after 30 s"
  [ $status -ne 0 ] || fail "--window-id $id ended with status 0"
  grep -q "no window $((id)) to draw the preview in" "$work/preview.log" ||
    fail "--window-id $id said nothing of the window"
  echo "e2e: window $id, which does not exist: --root and --window-id ended at once with a message"
done
