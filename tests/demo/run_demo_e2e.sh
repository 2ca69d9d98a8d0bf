#!/usr/bin/env bash
# scripts/demo on a display: the demo saver covers the screen with its cube
# and scrolls its banner along the bottom (two screenshots a second apart
# show the banner moved left in 4-pixel steps, one every 200 ms at most);
# a key press ends it with status 0.
set -u
source_dir="$1"
build_dir="$2"

source "$(dirname "$0")/../xvfb_session.sh"
require_programs xwd convert compare xdotool

width=640
height=480
start_xvfb "${width}x${height}"

# Where the machine has no sound device, the demo finds that out itself, and
# must stay quiet about it.
[ -e /dev/snd ] || unset SDL_AUDIODRIVER
GLIMMER_BUILD_DIR="$build_dir" "$source_dir/scripts/demo" >"$work/demo.log" 2>&1 &
demo=$!
pids+=($demo)

# Up to a minute for the build check and the saver to come up.
shot_seconds=60 shot_until "$demo" "scripts/demo ended before showing anything" root_shot "$work/first.png" cube_shows ||
  fail "no cube on the screen"

# Wait until the banner has come in, then two shots a second apart.
strip=14
banner_lit() {
  local lit
  lit=$(convert "$1" -crop "${width}x${strip}+0+$((height - strip))" +repage -threshold 50% -format "%[fx:mean]" info:)
  awk "BEGIN { exit !($lit > 0.01) }"
}
shot_until "$demo" "scripts/demo ended before its banner came in" root_shot "$work/lit.png" banner_lit ||
  fail "no banner text came in along the bottom"
now_ms() { echo $(($(date +%s%N) / 1000000)); }
before=$(now_ms)
root_shot "$work/a.png" || fail "xwd failed"
sleep 1
root_shot "$work/b.png" || fail "xwd failed"
after=$(now_ms)
convert "$work/a.png" -crop "${width}x${strip}+0+$((height - strip))" +repage "$work/strip_a.png"
convert "$work/b.png" -crop "${width}x${strip}+0+$((height - strip))" +repage "$work/strip_b.png"
[ "$(compare -metric AE "$work/strip_a.png" "$work/strip_b.png" null: 2>&1)" != 0 ] ||
  fail "the banner strip did not change in a second"
lit=$(convert "$work/strip_b.png" -threshold 50% -format "%[fx:mean]" info:)
awk "BEGIN { exit !($lit > 0.01) }" || fail "no banner text in the strip ($lit lit)"

# The second strip is the first moved left by a whole number of 4-pixel
# steps: about five a second, never more than one per 200 ms that passed
# between the shots (a busy machine may run the timer late, never early).
most=$(((after - before) / 200 + 1))
moved=""
for steps in 5 4 6 3 7 2 8 1 $(seq 9 "$most"); do
  [ "$steps" -le "$most" ] || continue
  shift=$((steps * 4))
  keep=$((width - shift))
  convert "$work/strip_a.png" -crop "${keep}x${strip}+${shift}+0" +repage "$work/from_a.png"
  convert "$work/strip_b.png" -crop "${keep}x${strip}+0+0" +repage "$work/from_b.png"
  if [ "$(compare -metric AE "$work/from_a.png" "$work/from_b.png" null: 2>&1)" = 0 ]; then
    moved=$shift
    break
  fi
done
[ -n "$moved" ] || {
  cp "$work/a.png" "$work/b.png" "${TMPDIR:-/tmp}/" 2>/dev/null
  fail "the banner strip of the second shot is not the first moved left by 4 to $((most * 4)) pixels in 4-pixel steps ($((after - before)) ms apart; shots kept in ${TMPDIR:-/tmp})"
}

xdotool key space
for _ in $(seq 50); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
kill -0 "$demo" 2>/dev/null && fail "a key press did not end the saver"
wait "$demo"
status=$?
[ "$status" = 0 ] || fail "the saver ended with status $status"
grep -qi "ALSA\|error" "$work/demo.log" && fail "scripts/demo was not quiet"
echo "e2e: scripts/demo showed the cube and a banner moving $moved pixels in a second, and a key ended it"
exit 0
