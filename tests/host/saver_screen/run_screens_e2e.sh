#!/usr/bin/env bash
# The full-screen saver on two monitors of one X screen (a private Xvfb,
# 2560x1024, split by RandR monitors as xrandr --setmonitor does): a scene
# centred on each monitor, the same pixels as the headless snapshot of the
# same package and monitors, and a banner along each monitor's bottom. Then
# the monitors are set and deleted 200 times while the saver runs: it keeps
# running and covers the screen as each layout says (one scene over the
# whole screen once they are deleted, two again once they are set), and a
# key ends it.
#   run_screens_e2e.sh SAVER GLIMMERKIT MONITOR_PROBE
set -u
saver_program="$1" glimmerkit="$2" probe="$3"

source "$(dirname "$0")/../../xvfb_session.sh"
require_programs xdotool xwd convert compare

two=(1280x1024+0+0 1280x1024+1280+0)
# Everything above the banner strips (a text line is far less than 64
# pixels high).
scene_crop=2560x960+0+0

# A still panel (one picture, nothing turning) with a banner.
convert -size 64x64 xc:red "$work/red.jpg" || fail "convert could not make a picture"
package_dir="$work/root/vantrel/ssavers/screens"
mkdir -p "$package_dir"
"$glimmerkit" pack --output "$package_dir/screens.DAT" --name "Screens" --banner "Glimmer on every screen" \
  --still --distance 0 "$work/red.jpg" >"$work/pack.log" 2>&1 || fail "pack failed"
GLIMMER_MONITORS="${two[0]},${two[1]}" "$glimmerkit" snapshot "$package_dir/screens.DAT" -o "$work/headless.png" \
  --size 2560x1024 --at 3000 >"$work/snapshot.log" 2>&1 || fail "the snapshot failed"
convert "$work/headless.png" -crop "$scene_crop" +repage "png24:$work/headless-scenes.png" || fail "convert failed"
"$glimmerkit" snapshot "$package_dir/screens.DAT" -o "$work/headless-one.png" --size 2560x1024 --at 3000 \
  >>"$work/snapshot.log" 2>&1 || fail "the one-monitor snapshot failed"
convert "$work/headless-one.png" -crop "$scene_crop" +repage "png24:$work/headless-one-scene.png" ||
  fail "convert failed"

start_xvfb 2560x1024
"$probe" define "${two[@]}" >"$work/define.log" 2>&1 || fail "the monitors could not be defined"

mkdir -m 700 "$work/run"
ln -s "$saver_program" "$work/screens"
GLIMMER_WINDOWS_DIR="$work/root" GLIMMER_REGISTRY="$work/user.reg" XDG_RUNTIME_DIR="$work/run" \
  "$work/screens" /s >"$work/saver.log" 2>&1 &
saver=$!
pids+=("$saver")
window_titled "Screen Saver" >/dev/null || fail "no saver window"

# Screenshots, up to $2 of them 0.25 s apart, until the scenes equal the
# snapshot's crop $1 and, with two monitors ($3 "two"), both banner strips
# hold the same lit text.
screen_shows() {
  local want="$1" tries="$2" monitors="${3:-}" differ banner lit
  for _ in $(seq "$tries"); do
    sleep 0.25
    xwd -root -silent >"$work/screen.xwd" 2>/dev/null || continue
    convert "xwd:$work/screen.xwd" -alpha off "png24:$work/screen.png" || fail "convert failed"
    convert "$work/screen.png" -crop "$scene_crop" +repage "png24:$work/scenes.png" || fail "convert failed"
    differ=$(compare -metric AE "$work/scenes.png" "$want" null: 2>&1)
    [ "$differ" = "0" ] || continue
    [ "$monitors" = "two" ] || return 0
    convert "$work/screen.png" -crop 1280x64+0+960 +repage "png24:$work/left-strip.png" &&
      convert "$work/screen.png" -crop 1280x64+1280+960 +repage "png24:$work/right-strip.png" || fail "convert failed"
    banner=$(compare -metric AE "$work/left-strip.png" "$work/right-strip.png" null: 2>&1)
    lit=$(convert "$work/left-strip.png" -format "%[fx:maxima.r > 0.9 && maxima.g > 0.9]" info:)
    [ "$banner" = "0" ] && [ "$lit" = "1" ] && return 0
  done
  cp "$work/screen.png" "${TMPDIR:-/tmp}/$(basename "$0" .sh)-screen.png" 2>/dev/null
  cp "$want" "${TMPDIR:-/tmp}/$(basename "$0" .sh)-snapshot.png" 2>/dev/null
  fail "the screen is not as expected (scenes: $differ pixels differ from the snapshot; banners: ${banner:-?}," \
    "lit ${lit:-?}; both pictures kept in ${TMPDIR:-/tmp})"
}

# The banners come in from the right edges at 20 pixels a second.
screen_shows "$work/headless-scenes.png" 60 two
echo "e2e: a scene and a banner on each monitor"

for i in $(seq 200); do
  if [ $((i % 2)) = 1 ]; then
    "$probe" delete 2 >>"$work/changes.log" 2>&1 || fail "change $i: the monitors could not be deleted"
  else
    "$probe" define "${two[@]}" >>"$work/changes.log" 2>&1 || fail "change $i: the monitors could not be defined"
  fi
  kill -0 "$saver" 2>/dev/null || fail "the saver ended at change $i"
done
screen_shows "$work/headless-scenes.png" 60 two
echo "e2e: the saver ran through 200 changes of the monitors and covers both again"
"$probe" delete 2 >>"$work/changes.log" 2>&1 || fail "the monitors could not be deleted"
screen_shows "$work/headless-one-scene.png" 20
"$probe" define "${two[@]}" >>"$work/changes.log" 2>&1 || fail "the monitors could not be defined"
screen_shows "$work/headless-scenes.png" 20 two
echo "e2e: one scene over the screen once the monitors are deleted, two once they are set again"

xdotool key space
for _ in $(seq 100); do kill -0 "$saver" 2>/dev/null || break; sleep 0.1; done
kill -0 "$saver" 2>/dev/null && fail "a key did not end the saver"
wait "$saver" || fail "the saver did not end with 0"
echo "e2e: a key ends it"
