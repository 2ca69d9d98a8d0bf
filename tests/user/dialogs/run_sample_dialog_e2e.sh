#!/usr/bin/env bash
# The sample dialog as a person uses it on a private Xvfb (the sdl backend):
# its screenshot equals the headless snapshot pixel for pixel, and typing a
# password, Tab, Space and Enter give the expected result.
set -u
sample="$1"

source "$(dirname "$0")/../../xvfb_session.sh"
require_programs xwd convert compare xdotool

GLIMMER_BACKEND=headless GLIMMER_CLOCK=virtual GLIMMER_SCREEN=400x300 GLIMMER_SNAPSHOT="500:$work/headless.png" \
  "$sample" --close-after 1000 >"$work/headless.log" 2>&1
[ -s "$work/headless.png" ] || fail "no headless snapshot"

start_xvfb 400x300

GLIMMER_BACKEND=sdl GLIMMER_CLOCK=real "$sample" >"$work/sample.log" 2>&1 &
pids+=($!)
wait_for "$work/sample.log" '^ready$' || fail "the dialog did not start"
# A busy machine may take a while to draw it.
screen_matches "$work/headless.png" 40

# The focus starts in the password edit.
xdotool type --delay 50 "secret" || fail "xdotool type failed"
xdotool key --delay 100 Tab space Return || fail "xdotool key failed"
wait_for "$work/sample.log" '^result ' || fail "the dialog did not end"
grep -qx 'result 1 sound 1 text secret' "$work/sample.log" || fail "unexpected result: $(grep '^result' "$work/sample.log")"
echo "e2e: the sample dialog matches its snapshot and answers the keyboard on display $DISPLAY"
exit 0
