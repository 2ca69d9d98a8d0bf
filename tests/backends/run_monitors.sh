#!/usr/bin/env bash
# The monitors the sdl backend reports on a real X server: one Xvfb screen,
# first as it starts (one monitor, the screen), then split into RandR
# monitors side by side with the second one primary.
set -u
probe="$1"

source "$(dirname "$0")/../xvfb_session.sh"
require_programs

start_xvfb 2560x1024

"$probe" list >"$work/one.log" 2>&1 || fail "the probe failed on the plain screen"
printf 'monitors 1\nmonitor 0 0 2560 1024 primary\n' | diff - "$work/one.log" >"$work/one.diff" ||
  fail "the plain screen is not one monitor: $(cat "$work/one.diff")"

"$probe" define 1280x1024+0+0 1280x1024+1280+0* >"$work/define.log" 2>&1 || fail "the monitors could not be defined"
"$probe" list >"$work/two.log" 2>&1 || fail "the probe failed on two monitors"
# The primary first, then the other.
printf 'monitors 2\nmonitor 1280 0 2560 1024 primary\nmonitor 0 0 1280 1024\n' | diff - "$work/two.log" \
  >"$work/two.diff" || fail "two monitors are not seen: $(cat "$work/two.diff")"
echo "e2e: monitors seen as defined"
