# Sourced by the end-to-end scripts: a scratch folder, cleanup of every
# process started, and a private Xvfb on a display number it picks itself.
#   require_programs PROGRAM...   skips (77) without Xvfb, fails without the rest
#   skip REASON                   exits 77 (skipped); under CI=true, where the
#                                 setup installs every prerequisite, a missing
#                                 one is a failure instead
#   start_xvfb WxH                starts Xvfb and exports DISPLAY
#   wait_for FILE REGEX [S]       waits up to S s (10) for a matching line
#   fail MESSAGE                  prints the message and every log, exits 1
#   window_titled TITLE [S]       the id of the window titled TITLE, waiting up
#                                 to S s (30)
#   window_gone TITLE             waits up to 30 s until no window has TITLE
#   wait_focus ID                 waits up to 30 s until window ID has the focus
#   pixel X Y                     the colour "R,G,B" of a screen pixel
#   wait_pixel X Y R,G,B [S]      waits up to S s (30) until that pixel shows
#                                 the colour; prints the last colour seen
#   screen_matches PNG [TRIES]    fails unless a screenshot equals PNG pixel for
#                                 pixel, trying TRIES times 0.25 s apart (1)
#   expect_exit CODE [AFTER]      waits up to 20 s for the process $saver to
#                                 end (AFTER: what should have ended it) and
#                                 fails unless its exit status is CODE
# Processes started in the background go into `pids` to be ended on exit.

work=$(mktemp -d)
pids=()
# No session bus unless a test starts its own: where dbus-x11 is installed, a
# client without one starts dbus-launch, which outlives the test's X server
# and whose X connection may be handed the ids of a window that went away.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-session-bus"
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "e2e: FAILED: $*"
  for log in "$work"/*.log; do echo "--- $log"; cat "$log"; done
  exit 1
}

skip() {
  if [ "${CI:-}" = true ]; then
    echo "e2e: FAILED: $1 (CI=true: every prerequisite must be there)"
    exit 1
  fi
  echo "e2e: $1; skipped"
  exit 77
}

require_programs() {
  if ! command -v Xvfb >/dev/null; then
    skip "Xvfb is not installed"
  fi
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || { echo "e2e: $program is missing"; exit 1; }
  done
}

wait_for() {
  for _ in $(seq $((${3:-10} * 10))); do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb() {
  # -noreset: the server otherwise resets when its last client leaves, and a
  # program starting in that moment finds no display.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  unset WAYLAND_DISPLAY
}

# The colour "R,G,B" of screen pixel ($1, $2) in a fresh xwd screenshot,
# read with od (TrueColor, 24 or 32 bits a pixel, as Xvfb dumps its screen).
pixel() {
  xwd -root -silent >"$work/screen.xwd" || fail "xwd failed"
  field() { od -An -t u4 --endian=big -j "$1" -N 4 "$work/screen.xwd" | tr -d ' '; }
  local header bytesPerLine bytesPerPixel colours byteOrder offset b0 b1 b2 b3
  header=$(field 0)
  byteOrder=$(field 28)
  bytesPerPixel=$(($(field 44) / 8))
  bytesPerLine=$(field 48)
  colours=$(field 76)
  offset=$((header + colours * 12 + $2 * bytesPerLine + $1 * bytesPerPixel))
  read -r b0 b1 b2 b3 < <(od -An -t u1 -j "$offset" -N 4 "$work/screen.xwd")
  if [ "$byteOrder" = 0 ]; then
    echo "$b2,$b1,$b0"
  elif [ "$bytesPerPixel" = 3 ]; then
    echo "$b0,$b1,$b2"
  else
    echo "$b1,$b2,$b3"
  fi
}

wait_pixel() {
  local seen=""
  for _ in $(seq $((${4:-30} * 10))); do
    seen=$(pixel "$1" "$2")
    [ "$seen" = "$3" ] && return 0
    sleep 0.1
  done
  echo "$seen"
  return 1
}

# Screenshots until one equals PNG pixel for pixel, at most TRIES of them;
# on a mismatch both pictures are kept in TMPDIR for a person to look at.
screen_matches() {
  local want="$1" tries="${2:-1}" differ=unknown
  for _ in $(seq "$tries"); do
    if xwd -root -silent >"$work/screen.xwd" 2>/dev/null; then
      convert "xwd:$work/screen.xwd" -alpha off "png24:$work/screen.png" || fail "convert failed"
      differ=$(compare -metric AE "$work/screen.png" "$want" null: 2>&1)
      [ "$differ" = "0" ] && return 0
    fi
    [ "$tries" -gt 1 ] && sleep 0.25
  done
  cp "$work/screen.png" "${TMPDIR:-/tmp}/$(basename "$0" .sh)-screen.png" 2>/dev/null
  cp "$want" "${TMPDIR:-/tmp}/$(basename "$0" .sh)-snapshot.png" 2>/dev/null
  fail "$differ pixels differ between the screen and the snapshot (both kept in ${TMPDIR:-/tmp})"
}

# The id of the window titled $1, waiting up to $2 s (30 by default: the
# machine may be busy) for it.
window_titled() {
  local id
  for _ in $(seq $((${2:-30} * 10))); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits up to 30 s until no window is titled $1.
window_gone() {
  for _ in $(seq 300); do
    xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}

# Waits up to 30 s until window $1 has the keyboard focus.
wait_focus() {
  for _ in $(seq 300); do
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

expect_exit() {
  local after="${2:-the last key}"
  for _ in $(seq 200); do
    kill -0 "$saver" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$saver" 2>/dev/null && fail "the saver still runs 20 s after $after"
  wait "$saver"
  local code=$?
  [ "$code" = "$1" ] || fail "the saver ended with $code after $after, not $1"
}

# A screenshot of the X display's root window, into PNG file $1.
root_shot() {
  xwd -root -silent >"$work/root.xwd" 2>/dev/null || return 1
  convert "xwd:$work/root.xwd" -alpha off "png24:$1"
}

# The share of strongly coloured pixels of picture $1: the demo cube's faces
# (the banner is white on black, the background black); cube_shows: enough
# of them that the cube is there.
coloured() {
  convert "$1" -colorspace HSL -channel G -separate +channel -threshold 50% -format "%[fx:mean]" info:
}
cube_shows() { awk "BEGIN { exit !($(coloured "$1") > 0.002) }"; }

# shot_until PID ENDED SHOOTER SHOT CHECK [ARG...]: every 0.25 s, SHOOTER SHOT
# takes a screenshot and CHECK ARG... SHOT asks whether it shows what is
# awaited; true as soon as it does, false after $shot_seconds (40 s unless
# set: on a loaded machine a first frame can take seconds). While waiting,
# fails with ENDED once process PID has ended (no PID: nothing watched). A
# screenshot that could not be taken is taken again.
shot_until() {
  local pid=$1 ended=$2 shooter=$3 shot=$4
  shift 4
  for _ in $(seq $((${shot_seconds:-40} * 4))); do
    sleep 0.25
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then fail "$ended"; fi
    "$shooter" "$shot" || continue
    "$@" "$shot" && return 0
  done
  return 1
}
