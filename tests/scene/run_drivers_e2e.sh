#!/usr/bin/env bash
# glimmerkit show on a private Xvfb through GLX and through EGL
# (GLIMMER_GL=egl), for each kind of solid: the two screenshots are the same
# pixel for pixel, and a still scene is the headless snapshot too. The
# preloaded present counter ($2) tells which way each frame went: GLX frames
# through GLX alone, EGL ones never, and a small moving scene's later frames
# as the part of the buffer that changed (glXCopySubBufferMESA). A still
# scene runs on the virtual clock from the snapshot's start, which seeds the
# satellites' tilt as the snapshot's. The moving scene (spins alone: the
# tilt, seeded by the real clock, moves nothing) ticks every 1200 ms; the
# counter stops the program at the present that `wait` names, so both
# screenshots catch the same frame however busy the machine is.
set -u
tool="$1"
counter="$2"

source "$(dirname "$0")/../xvfb_session.sh"
require_programs xwd convert compare

pictures=()
for colour in red lime blue yellow magenta cyan; do
  convert -size 64x64 "xc:$colour" "$work/$colour.jpg" || fail "convert could not make a picture"
  pictures+=("$work/$colour.jpg")
done

# name | pictures (the solid: 2 a panel, 5 a pyramid, 6 a cube) | more pack
# options | what to wait for: "still", or the frames to catch (a square
# turning by 45 degrees a frame has a smaller box every other frame, which
# the changed part must still clear)
cases=(
  "panel|2|--distance 0|still"
  "pyramid with satellites|5|--satellites 2 --distance 1|still"
  "cube with satellites|6|--satellites 1 --distance 2|still"
  "spinning cube|6|--distance 3 --spin-x 7 --spin-y 11 --spin-z 3 --slow-timer|4 5"
  "square turning by eighths|6|--distance 3 --spin-z 45 --slow-timer|4 5"
)

start_xvfb 320x240

# The fields of the present counter's line: all, first, GL, GLX, parts (and read-backs).
presents() { [ -s "$work/presents" ] && read -r all _ gl glx parts _ <"$work/presents"; }

# A screen dump into $1 once two dumps in a row are the same: the count
# tells that a frame was handed to the X server, and the server may draw it
# a moment after another client's dump.
settled_shot() {
  xwd -root -silent >"$work/before.xwd" || return 1
  for _ in $(seq 20); do
    xwd -root -silent >"$1" || return 1
    cmp -s "$work/before.xwd" "$1" && return 0
    mv "$1" "$work/before.xwd"
  done
  return 1
}

# Whether process $1 is stopped.
stopped() { [ "$(ps -o stat= -p "$1" 2>/dev/null | cut -c1)" = T ]; }

# Shows package $1 through driver $2 and takes screenshot $work/$2-N.png at
# each GL frame N that `wait` ($3) names: the third (or a later one) for a
# still scene, else exactly those: the present counter stops the program
# once each of them is on the display, and lets it go on after the shot.
shoot() {
  local package="$1" driver="$2" wait="$3" targets=3 clock=real target stops=""
  [ "$wait" = still ] && clock=virtual:1000 || { targets="$wait"; stops="$wait"; }
  rm -f "$work/presents"
  GLIMMER_BACKEND=sdl GLIMMER_CLOCK="$clock" GLIMMER_GL="$driver" LD_PRELOAD="$counter" GLIMMER_SWAP_STOP_AT="$stops" \
    GLIMMER_SWAP_COUNT_FILE="$work/presents" "$tool" show "$package" --for 86400000 >"$work/show-$driver.log" 2>&1 &
  local show=$!
  pids+=($show)
  for target in $targets; do
    gl=0
    for _ in $(seq 1200); do
      presents
      if [ "${gl:-0}" -ge "$target" ] && { [ "$wait" = still ] || stopped "$show"; }; then break; fi
      kill -0 "$show" 2>/dev/null || fail "$driver: show ended early"
      sleep 0.05
    done
    [ "${gl:-0}" -ge "$target" ] || fail "$driver: $target frames did not come within 60 s (${gl:-0})"
    if [ "$wait" != still ] && [ "$gl" -ne "$target" ]; then
      kill -CONT "$show"
      fail "$driver: stopped at frame $gl, not $target"
    fi
    settled_shot "$work/screen.xwd" || { kill -CONT "$show"; fail "$driver: the screen did not settle at frame $target"; }
    [ "$wait" = still ] || kill -CONT "$show"
    convert "xwd:$work/screen.xwd" -alpha off "png24:$work/$driver-$target.png" || fail "convert failed"
  done
  kill "$show"
  wait "$show" 2>/dev/null
}

# Fails unless screenshots $1 and $2 are the same pixel for pixel; both are
# kept in TMPDIR for a person to look at when they are not.
same() {
  local d
  d=$(compare -metric AE "$1" "$2" null: 2>&1)
  [ "$d" = 0 ] && return 0
  cp "$1" "${TMPDIR:-/tmp}/drivers-e2e-$3-1.png"
  cp "$2" "${TMPDIR:-/tmp}/drivers-e2e-$3-2.png"
  fail "$name: $d pixels differ between $3 (both kept in ${TMPDIR:-/tmp})"
}

for entry in "${cases[@]}"; do
  IFS='|' read -r name count options wait <<<"$entry"
  # shellcheck disable=SC2086  # the options are words
  "$tool" pack --output "$work/case.DAT" --name "Case" --still $options "${pictures[@]:0:count}" >"$work/pack.log" 2>&1 ||
    fail "$name: pack failed"

  shoot "$work/case.DAT" glx "$wait"
  [ "${glx:-0}" -gt 0 ] && [ "$glx" -eq "$gl" ] || fail "$name: GLX showed $glx of $gl GL frames"
  if [ "$wait" != still ]; then
    [ "${parts:-0}" -gt 0 ] || fail "$name: no frame showed only its changed part"
  fi
  glxParts=$parts
  shoot "$work/case.DAT" egl "$wait"
  [ "${gl:-0}" -gt 0 ] && [ "${glx:-0}" -eq 0 ] || fail "$name: EGL showed $gl GL frames, $glx of them by GLX"

  if [ "$wait" = still ]; then
    same "$work/glx-3.png" "$work/egl-3.png" "GLX-and-EGL"
    "$tool" snapshot "$work/case.DAT" -o "$work/headless.png" --size 320x240 >"$work/snapshot.log" 2>&1 ||
      fail "$name: the snapshot failed"
    same "$work/glx-3.png" "$work/headless.png" "GLX-and-the-snapshot"
  else
    for frame in $wait; do same "$work/glx-$frame.png" "$work/egl-$frame.png" "GLX-and-EGL-at-frame-$frame"; done
  fi
  echo "e2e: $name: GLX and EGL show the same pixels (GLX frames showing a part: $glxParts)"
done
exit 0
