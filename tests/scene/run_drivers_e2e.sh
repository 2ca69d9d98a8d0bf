#!/usr/bin/env bash
# glimmerkit show on a private Xvfb through GLX and through EGL
# (GLIMMER_GL=egl), for each kind of solid: the two screenshots are the same
# pixel for pixel, and a still scene is the headless snapshot too. The
# preloaded present counter ($2) tells which way each frame went: GLX frames
# through GLX alone, EGL ones never, and a small moving scene's later frames
# as the part of the buffer that changed (glXCopySubBufferMESA). A still
# scene runs on the virtual clock from the snapshot's start, which seeds the
# satellites' tilt as the snapshot's. The moving scene (spins alone: the
# tilt, seeded by the real clock, moves nothing) ticks every 1200 ms, so
# both screenshots catch the same frame: the one shown by the present that
# `wait` counts.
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
# options | what to wait for: "still", or the present to catch
cases=(
  "panel|2|--distance 0|still"
  "pyramid with satellites|5|--satellites 2 --distance 1|still"
  "cube with satellites|6|--satellites 1 --distance 2|still"
  "spinning cube|6|--distance 3 --spin-x 7 --spin-y 11 --spin-z 3 --slow-timer|4"
)

start_xvfb 320x240

# The fields of the present counter's line: all, first, GL, GLX, parts.
presents() { [ -s "$work/presents" ] && read -r all _ gl glx parts <"$work/presents"; }

# Shows package $1 through driver $2 and takes screenshot $3 once `wait` ($4)
# is met: three GL frames presented for a still scene, else exactly that many.
shoot() {
  local package="$1" driver="$2" shot="$3" wait="$4" target clock=real
  [ "$wait" = still ] && clock=virtual:1000
  rm -f "$work/presents"
  GLIMMER_BACKEND=sdl GLIMMER_CLOCK="$clock" GLIMMER_GL="$driver" LD_PRELOAD="$counter" \
    GLIMMER_SWAP_COUNT_FILE="$work/presents" "$tool" show "$package" --for 86400000 >"$work/show-$driver.log" 2>&1 &
  local show=$!
  pids+=($show)
  target=$([ "$wait" = still ] && echo 3 || echo "$wait")
  gl=0
  for _ in $(seq 300); do
    presents
    [ "${gl:-0}" -ge "$target" ] && break
    kill -0 "$show" 2>/dev/null || fail "$driver: show ended early"
    sleep 0.05
  done
  [ "${gl:-0}" -ge "$target" ] || fail "$driver: $target presents did not come within 15 s (${gl:-0})"
  [ "$wait" = still ] || [ "$gl" -eq "$target" ] || fail "$driver: present $target was passed before the shot"
  xwd -root -silent >"$work/screen.xwd" || fail "xwd failed"
  convert "xwd:$work/screen.xwd" -alpha off "png24:$shot" || fail "convert failed"
  presents
  [ "$wait" = still ] || [ "$gl" -eq "$target" ] || fail "$driver: the frame changed during the screenshot"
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
  "$tool" pack --output "$work/case.DAT" --name "Case" $options "${pictures[@]:0:count}" >"$work/pack.log" 2>&1 ||
    fail "$name: pack failed"

  shoot "$work/case.DAT" glx "$work/glx.png" "$wait"
  [ "${glx:-0}" -gt 0 ] && [ "$glx" -eq "$gl" ] || fail "$name: GLX showed $glx of $gl GL frames"
  if [ "$wait" != still ]; then
    [ "${parts:-0}" -gt 0 ] || fail "$name: no frame showed only its changed part"
  fi
  glxParts=$parts
  shoot "$work/case.DAT" egl "$work/egl.png" "$wait"
  [ "${gl:-0}" -gt 0 ] && [ "${glx:-0}" -eq 0 ] || fail "$name: EGL showed $gl GL frames, $glx of them by GLX"

  same "$work/glx.png" "$work/egl.png" "GLX-and-EGL"
  if [ "$wait" = still ]; then
    "$tool" snapshot "$work/case.DAT" -o "$work/headless.png" --size 320x240 >"$work/snapshot.log" 2>&1 ||
      fail "$name: the snapshot failed"
    same "$work/glx.png" "$work/headless.png" "GLX-and-the-snapshot"
  fi
  echo "e2e: $name: GLX and EGL show the same pixels (GLX frames showing a part: $glxParts)"
done
exit 0
