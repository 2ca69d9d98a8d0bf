#!/usr/bin/env bash
# GLIMMER_BACKEND=sdl where only a Wayland compositor runs (a private weston,
# headless) and no X display is named: the sdl backend shows on X11 alone,
# so the saver says why it cannot use it and runs on as any backend that
# cannot start does, headless, until a termination signal ends it with 0.
#   run_sdl_without_x_e2e.sh SAVER DEMO_ROOT
set -u
saver_program="$1" demo_root="$2"

source "$(dirname "$0")/../xvfb_session.sh"
source "$(dirname "$0")/../weston_session.sh"
require_weston

unset DISPLAY
start_weston glimmer-sdl 320x240
mkdir -p "$work/home"
ln -s "$saver_program" "$work/glimmerdemo.scr"
GLIMMER_BACKEND=sdl GLIMMER_WINDOWS_DIR="$demo_root" GLIMMER_REGISTRY="$work/user.reg" HOME="$work/home" \
  "$work/glimmerdemo.scr" /s >"$work/saver.log" 2>&1 &
saver=$!
pids+=("$saver")
wait_for "$work/saver.log" "X11" || fail "the saver named no X11 display as what the sdl backend lacks"
grep -q "DISPLAY" "$work/saver.log" || fail "the saver did not say that DISPLAY names no X display"
grep -q "running headless" "$work/saver.log" || fail "the saver did not say it runs headless"
kill -0 "$saver" 2>/dev/null || fail "the saver ended instead of running headless"
kill -TERM "$saver"
expect_exit 0 "SIGTERM"
echo "e2e: without an X display the sdl backend said so and the saver ran headless"
exit 0
