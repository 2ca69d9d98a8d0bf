#!/usr/bin/env bash
# The saver as a person meets it: the built executable under a saver's name
# on a private Xvfb with the sdl backend, driven by xdotool.
#   run_saver_e2e.sh PART SAVER KEYED_VERIFIER_SAVER GRAB_PROBE DEMO_ROOT
# PART: keys (twenty starts, each ended by one key), mouse (4 pixels stay, 5
# end), preview (inside another program's window, ended with it), single (a
# second start raises the first and leaves), password (the Windows 95/98
# family's verifier with the X grabs held while it is needed).
set -u
part="$1" saver_program="$2" keyed_program="$3" grab_probe="$4" demo_root="$5"

source "$(dirname "$0")/../xvfb_session.sh"
require_programs xdotool xwd od xlogo

start_xvfb 640x480

mkdir -m 700 "$work/run"
ln -s "$saver_program" "$work/glimmerdemo"
export GLIMMER_WINDOWS_DIR="$demo_root" GLIMMER_REGISTRY="$work/user.reg" XDG_RUNTIME_DIR="$work/run"

# Starts the saver (link or program $1) with the remaining arguments; its
# pid goes to $saver.
start_saver() {
  local program="$1"
  shift
  "$program" "$@" >>"$work/saver.log" 2>&1 &
  saver=$!
  pids+=("$saver")
}

# Asks the Windows 95/98 family's saver for its password dialog and waits
# until it has the keyboard. The saver ignores input for a moment after each
# answer (measured from when the answer is checked, which a busy machine
# delays), so the key is sent again until the dialog shows; shift types
# nothing into the dialog should one arrive there all the same.
ask_password() {
  for _ in $(seq 20); do
    xdotool key shift
    dialog=$(window_titled "Windows Screen Saver" 3) && break
  done
  [ -n "${dialog:-}" ] || return 1
  wait_focus "$dialog"
}

# Waits for the saver's window to show and have the focus.
saver_window() {
  local id
  id=$(window_titled "Screen Saver") || fail "no saver window"
  wait_focus "$id" || fail "the saver window $id did not get the focus (it is on $(xdotool getwindowfocus))"
}

# Whether pid $1 ends within $2 s.
ends_within() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}

# Waits up to $2 s for pid $1 to end; its status goes to $status.
wait_exit() {
  for _ in $(seq $(($2 * 10))); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$1" 2>/dev/null && fail "process $1 still runs after $2 s"
  wait "$1"
  status=$?
}

still_running() {
  kill -0 "$1" 2>/dev/null || fail "$2"
}

# Waits up to 10 s for screen pixel ($1, $2) to be (or, with "not", to differ
# from) colour $3.
wait_pixel() {
  local x="$1" y="$2" want="$3" negate="${4:-}" seen
  for _ in $(seq 50); do
    seen=$(pixel "$x" "$y")
    if [ -z "$negate" ] && [ "$seen" = "$want" ]; then return 0; fi
    if [ -n "$negate" ] && [ "$seen" != "$want" ]; then return 0; fi
    sleep 0.2
  done
  echo "pixel ($x, $y) is $seen" >>"$work/pixels.log"
  return 1
}

case "$part" in
keys)
  for round in $(seq 20); do
    start_saver "$work/glimmerdemo" /s
    saver_window
    xdotool key a
    wait_exit "$saver" 20
    [ "$status" = 0 ] || fail "round $round: the saver ended with $status, not 0"
  done
  ;;
mouse)
  start_saver "$work/glimmerdemo" /s
  saver_window
  # The saver measures moves from where the pointer stood when it started.
  eval "$(xdotool getmouselocation --shell)"
  sleep 0.5
  xdotool mousemove $((X + 3)) $((Y + 1))
  sleep 1
  still_running "$saver" "a move of 4 pixels ended the saver"
  xdotool mousemove $((X + 3)) $((Y + 2))
  wait_exit "$saver" 10
  [ "$status" = 0 ] || fail "the saver ended with $status after a move of 5 pixels, not 0"
  ;;
preview)
  # Another program's window, all white; its drawing area is the child that
  # covers it, as a display settings dialog's preview area would be.
  xlogo -fg white -bg white -geometry 240x180+40+30 >"$work/xlogo.log" 2>&1 &
  host_pid=$!
  pids+=("$host_pid")
  top=$(window_titled xlogo) || fail "xlogo did not show"
  host=$(xwininfo -children -id "$top" | sed -n 's/^ *\(0x[0-9a-f]*\) .*/\1/p' | head -n1)
  [ -n "$host" ] || fail "xlogo has no drawing window"
  host=$((host))
  wait_pixel 160 120 "255,255,255" || fail "xlogo's window is not white before the preview"
  start_saver "$work/glimmerdemo" /p "$host"
  wait_pixel 160 120 "255,255,255" not || fail "the preview did not draw inside the host's window"
  still_running "$saver" "the preview ended on its own"
  kill "$host_pid"
  wait_exit "$saver" 10
  [ "$status" = 0 ] || fail "the preview ended with $status when its host went away, not 0"
  ;;
single)
  start_saver "$work/glimmerdemo" /s
  first=$saver
  saver_window
  wait_pixel 150 150 "0,0,0" || fail "the saver does not cover the screen in black"
  xlogo -fg white -bg white -geometry 200x200+50+50 >"$work/xlogo.log" 2>&1 &
  pids+=($!)
  logo=$(window_titled xlogo) || fail "xlogo did not show"
  # The saver is topmost and may stack itself above a window mapped while it
  # settles; xlogo is raised as a window manager raises a window clicked.
  xdotool windowraise "$logo"
  wait_pixel 150 150 "255,255,255" || fail "xlogo does not show over the saver"
  start_saver "$work/glimmerdemo" /s
  wait_exit "$saver" 20
  [ "$status" = 0 ] || fail "a second start ended with $status, not 0"
  wait_pixel 150 150 "0,0,0" || fail "the running saver was not brought to the front"
  still_running "$first" "the running saver ended when a second one started"
  [ "$(xdotool search --name '^Screen Saver$' | wc -l)" = 1 ] || fail "more than one saver window"
  xdotool key a
  wait_exit "$first" 10
  [ "$status" = 0 ] || fail "the first saver ended with $status, not 0"
  ;;
password)
  # "free" or "held": both X grabs free, or both held by another program.
  grabs() {
    case "$("$grab_probe")" in
    "keyboard free pointer free") echo free ;;
    "keyboard grabbed pointer grabbed") echo held ;;
    *) echo mixed ;;
    esac
  }
  [ "$(grabs)" = free ] || fail "the X grabs are held before the saver runs"
  # The NT family: no password, no grab.
  printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Control Panel\\Desktop]\n"ScreenSaveUsePassword"=dword:00000001\n' \
    >"$GLIMMER_REGISTRY"
  start_saver "$keyed_program" /s
  saver_window
  [ "$(grabs)" = free ] || fail "the NT family's saver holds the X grabs"
  xdotool key a
  wait_exit "$saver" 10
  [ "$status" = 0 ] || fail "the NT family's saver ended with $status, not 0"
  grep -q asked "$work/saver.log" && fail "the NT family's saver asked for a password"

  export GLIMMER_PLATFORM=win9x
  start_saver "$keyed_program" /s
  saver_window
  # The grabs follow the focus, which SDL reports a moment after X gives it.
  for _ in $(seq 50); do [ "$(grabs)" = held ] && break; sleep 0.1; done
  [ "$(grabs)" = held ] || fail "the X grabs are not held while the password is needed"
  xdotool key a
  wait_for "$work/saver.log" '^asked$' || fail "a key did not ask for the password"
  xdotool key n
  wait_for "$work/saver.log" '^answered N$' || fail "the wrong answer did not arrive"
  sleep 1
  still_running "$saver" "a wrong password ended the saver"
  [ "$(grabs)" = held ] || fail "the X grabs were given up after a wrong password"
  xdotool mousemove 300 300
  for _ in $(seq 100); do [ "$(grep -c '^asked$' "$work/saver.log")" = 2 ] && break; sleep 0.1; done
  [ "$(grep -c '^asked$' "$work/saver.log")" = 2 ] || fail "a mouse move did not ask again"
  xdotool key y
  wait_exit "$saver" 10
  [ "$status" = 0 ] || fail "the right password ended the saver with $status, not 0"
  [ "$(grabs)" = free ] || fail "the X grabs are still held after the saver ended"
  ;;
win9x)
  # The Windows 95/98 family's own password modules: a password set through
  # /a with typed keys is asked for by /s; a wrong one keeps the saver, the
  # right one ends it.
  export GLIMMER_PLATFORM=win9x
  grabs() { "$grab_probe" >/dev/null && echo free || echo held; }
  # Keys typed before the dialog has the keyboard would go elsewhere. On a
  # loaded machine a key typed in the first moments after the display gave
  # the dialog the keyboard can still be lost (the toolkit below reports the
  # focus up to 200 ms late), and the two entries then differ: the dialog
  # says so and stays. Such a run is ended and /a started again, at most
  # three times.
  for attempt in 1 2 3; do
    start_saver "$work/glimmerdemo" /a
    dialog=$(window_titled "Change Password") || fail "/a showed no password dialog"
    wait_focus "$dialog" || fail "the password dialog did not get the keyboard"
    xdotool type --delay 20 "Glimmer7"
    xdotool key Tab
    xdotool type --delay 20 "Glimmer7"
    xdotool key Return
    ends_within "$saver" 20 && break
    echo "e2e: /a still asks after attempt $attempt; starting it again"
    kill "$saver"
    wait "$saver"
  done
  wait_exit "$saver" 1
  [ "$status" = 0 ] || fail "/a ended with $status, not 0"
  grep -q '^"ScreenSave_Data"="\$argon2id\$' "$GLIMMER_REGISTRY" || fail "no argon2id hash in the settings file"
  grep -q Glimmer7 "$GLIMMER_REGISTRY" && fail "the settings file holds the password itself"
  # The user turns the password on, as the display settings would.
  sed -i '/^\[HKEY_CURRENT_USER\\Control Panel\\Desktop\]$/a "ScreenSaveUsePassword"=dword:00000001' \
    "$GLIMMER_REGISTRY"
  grep -q '^"ScreenSaveUsePassword"=dword:00000001' "$GLIMMER_REGISTRY" || fail "could not turn the password on"

  start_saver "$work/glimmerdemo" /s
  saver_window
  for _ in $(seq 50); do [ "$(grabs)" = held ] && break; sleep 0.1; done
  [ "$(grabs)" = held ] || fail "the X grabs are not held while the password is needed"
  ask_password || fail "a key did not ask for the password"
  xdotool type --delay 20 "wrong"
  xdotool key Return
  # Checking a password takes a while on a busy machine.
  window_gone "Windows Screen Saver" || fail "the password dialog stayed after a wrong password"
  still_running "$saver" "a wrong password ended the saver"
  [ "$(grabs)" = held ] || fail "the X grabs were given up after a wrong password"
  # The right password ends it. As in /a, a key typed in the first moments
  # after the dialog took the keyboard can be lost on a loaded machine; the
  # password then reads wrong, the dialog goes and the saver stays: it is
  # asked for again, at most three times.
  for attempt in 1 2 3; do
    ask_password || fail "a key after a wrong password did not ask again"
    xdotool type --delay 20 "Glimmer7"
    xdotool key Return
    ends_within "$saver" 20 && break
    echo "e2e: the right password did not end the saver at attempt $attempt; asking again"
    window_gone "Windows Screen Saver" || fail "the password dialog stayed after a password was typed"
  done
  wait_exit "$saver" 1
  [ "$status" = 0 ] || fail "the right password ended the saver with $status, not 0"
  [ "$(grabs)" = free ] || fail "the X grabs are still held after the saver ended"
  grep -q Glimmer7 "$GLIMMER_REGISTRY" && fail "the settings file holds the password itself"
  ;;
*)
  fail "unknown part $part"
  ;;
esac
echo "e2e: $part passed"
