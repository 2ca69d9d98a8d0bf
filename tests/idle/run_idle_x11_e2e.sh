#!/usr/bin/env bash
# The idle watcher on a private Xvfb with a private session bus, starting
# the demo saver (a link glimmerdemo.scr to the engine, as glimmerkit
# install makes it): refused arguments; the saver starts after the idle
# time and a pointer move postpones it; once an idle spell, again after
# input; a crashed saver is not restarted until the next input; an Inhibit
# holds it off until UnInhibit or the caller leaving the bus; one watcher a
# session; SIGTERM and the display going end the watcher and the saver; the
# session bus going ends the watcher with a message.
set -u
idle="$(readlink -f "$1")" saver_program="$(readlink -f "$2")" demo_root="$(readlink -f "$3")"
here="$(cd "$(dirname "$0")" && pwd)"

source "$here/../xvfb_session.sh"
source "$here/idle_session.sh"
require_programs xdotool dbus-daemon timeout pgrep
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || { echo "e2e: python3-gi is missing"; exit 1; }

export GLIMMER_REGISTRY="$work/user.reg" HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/root/vantrel/ssavers" "$work/bin"
chmod 700 "$XDG_RUNTIME_DIR"
ln -s "$demo_root/vantrel/ssavers/glimmerdemo" "$work/root/vantrel/ssavers/glimmerdemo"
export GLIMMER_WINDOWS_DIR="$work/root"
bin="$work/bin"
ln -s "$saver_program" "$bin/glimmerdemo.scr"

starts() { grep -c '^glimmer-idle: started ' "$work/idle.log" 2>/dev/null; }
starts_reach() { [ "$(starts)" -ge "$1" ]; }

start_xvfb 320x240
xvfb=${pids[-1]}
start_bus

# --- 1. refused arguments: one line naming the cause, a non-zero status ----
# Each row: env arguments ("-" for none) | watcher arguments | the message.
refusals=(
  "-|--saver glimmerdemo --minutes abc|'abc' is not a whole number of minutes from 1 to 1440"
  "-|--saver glimmerdemo --minutes 0|'0' is not a whole number of minutes"
  "-|--saver glimmerdemo --minutes 1441|'1441' is not a whole number of minutes"
  "-|--saver glimmerdemo --minutes -5|'-5' is not a whole number of minutes"
  "-|--saver glimmerdemo --minutes 3x|'3x' is not a whole number of minutes"
  "-|--saver nosuch|no saver nosuch is installed"
  "-|--saver ../glimmerdemo|is not a saver name"
  "-|--minutes 5|no saver named"
  "-|--saver glimmerdemo --frobnicate|unknown option --frobnicate"
  "GLIMMER_IDLE_SECONDS=soon|--saver glimmerdemo|GLIMMER_IDLE_SECONDS 'soon' is not a whole number of seconds"
  "-u DISPLAY|--saver glimmerdemo|no X display (DISPLAY is not set) and no Wayland display"
  "WAYLAND_DISPLAY=wayland-9|--saver glimmerdemo|cannot connect to the Wayland compositor 'wayland-9'"
  "DISPLAY=:4242|--saver glimmerdemo|cannot open the X display ':4242'"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r envs args want <<<"$row"
  [ "$envs" = - ] && envs=""
  # shellcheck disable=SC2086
  env $envs timeout 20 "$idle" $args --bin-dir "$bin" >"$work/refused.out" 2>"$work/refused.err"
  code=$?
  [ "$code" != 0 ] && [ "$code" != 124 ] || fail "'$args' ($envs) ended with $code, not a refusal"
  [ "$(wc -l <"$work/refused.err")" = 1 ] || fail "'$args' ($envs) did not say one line: $(cat "$work/refused.err")"
  grep -qF -- "$want" "$work/refused.err" || fail "'$args' ($envs) said '$(cat "$work/refused.err")', not '$want'"
done
"$idle" --status >"$work/status.out" 2>&1
[ $? = 3 ] && grep -q "no watcher runs" "$work/status.out" || fail "--status without a watcher: $(cat "$work/status.out")"

# --- 2. the saver starts after the idle time; pointer moves postpone it ----
timeout_s=8
start_watcher() {
  GLIMMER_IDLE_SECONDS=$1 "$idle" --saver glimmerdemo --bin-dir "$bin" >>"$work/idle.log" 2>&1 &
  watcher=$!
  pids+=($watcher)
  wait_until 30 status_says "offered by this watcher" || fail "the watcher did not take org.freedesktop.ScreenSaver"
}
# The X server counts idle time from its start: without input first, a slow
# start of the watcher would find the idle time already reached.
xdotool mousemove 100 100
start_watcher $timeout_s
"$idle" --status >"$work/status.out"
for want in "IDLETIME" "timeout: $timeout_s s" "saver: $bin/glimmerdemo.scr" "inhibitors: 0"; do
  grep -qF "$want" "$work/status.out" || fail "--status lacks '$want': $(cat "$work/status.out")"
done
# Moves every half second for longer than the idle time: no start meanwhile.
for step in $(seq 24); do
  last=$(now_ms)
  xdotool mousemove $((100 + step)) 100
  sleep 0.5
done
[ "$(starts)" = 0 ] || fail "the saver started while the pointer moved"
window_titled "Screen Saver" 60 >/dev/null || fail "no saver window after the idle time"
not_before "$last" $timeout_s "the saver"
[ "$(starts)" = 1 ] || fail "the saver was started $(starts) times in one idle spell"

# --- 3. one watcher a session ----------------------------------------------
"$idle" --saver glimmerdemo --bin-dir "$bin" >"$work/second.out" 2>&1
[ $? = 0 ] && grep -q "already runs" "$work/second.out" || fail "a second watcher: $(cat "$work/second.out")"

# --- 4. input ends the saver; the next idle spell starts it again ----------
moved=$(now_ms)
xdotool mousemove 200 150
window_gone "Screen Saver" || fail "the pointer move did not end the saver"
wait_until 60 starts_reach 2 || fail "the saver did not start again after input and a new idle time"
not_before "$moved" $timeout_s "the second saver"
window_titled "Screen Saver" 60 >/dev/null || fail "no saver window in the second idle spell"

# A saver that dies is logged once and not restarted within the same spell.
saver=$(pgrep -P "$watcher" | head -n1)
[ -n "$saver" ] || fail "the saver is not the watcher's child"
kill -KILL "$saver"
wait_until 20 grep -q "glimmerdemo.scr ended by signal 9" "$work/idle.log" || fail "the saver's crash was not logged"
sleep $((timeout_s + 4))
[ "$(starts)" = 2 ] || fail "the saver was started again without input after it crashed"
[ "$(grep -c 'ended by signal' "$work/idle.log")" = 1 ] || fail "the crash was logged more than once"
moved=$(now_ms)
xdotool mousemove 210 150
wait_until 60 starts_reach 3 || fail "no start in the idle spell after the crash"
not_before "$moved" $timeout_s "the third saver"
window_titled "Screen Saver" 60 >/dev/null || fail "no saver window after the crash and new input"

# --- 5. inhibitors ----------------------------------------------------------
# Each row: the object path the client calls | how it lets go.
n=3
for row in "/org/freedesktop/ScreenSaver|USR1" "/ScreenSaver|TERM"; do
  IFS='|' read -r path release <<<"$row"
  /usr/bin/python3 "$here/inhibit_client.py" "$path" >"$work/client.log" 2>&1 &
  client=$!
  pids+=($client)
  wait_for "$work/client.log" '^INHIBITED' || fail "the client could not inhibit at $path"
  wait_until 20 status_says "inhibitors: 1" || fail "--status does not show the inhibitor"
  xdotool mousemove 100 $((n * 10))
  window_gone "Screen Saver" || fail "the pointer move did not end the saver"
  wait_until 60 status_says "idle, inhibited" || fail "the watcher never saw the inhibited idle time"
  [ "$(starts)" = $n ] || fail "the saver started although inhibited ($path)"
  released=$(now_ms)
  kill -"$release" "$client"
  [ "$release" = USR1 ] && { wait_for "$work/client.log" '^UNINHIBITED' || fail "UnInhibit failed"; }
  wait_until 20 status_says "inhibitors: 0" || fail "the inhibition did not end after $release"
  n=$((n + 1))
  wait_until 60 starts_reach $n || fail "the saver did not start after the inhibition ended ($release)"
  not_before "$released" $timeout_s "the saver after the inhibition"
  window_titled "Screen Saver" 60 >/dev/null || fail "no saver window after the inhibition ended"
done

# --- 6. SIGTERM ends the watcher and its saver ------------------------------
saver=$(pgrep -P "$watcher" | head -n1)
[ -n "$saver" ] || fail "no saver runs before SIGTERM"
kill -TERM "$watcher"
wait "$watcher"
code=$?
[ "$code" = 0 ] || fail "the watcher ended with $code after SIGTERM"
kill -0 "$saver" 2>/dev/null && fail "the saver outlived the watcher"
window_gone "Screen Saver" || fail "the saver window stayed after the watcher ended"
"$idle" --status >/dev/null 2>&1
[ $? = 3 ] || fail "--status still finds a watcher after SIGTERM"

# --- 7. the session bus going ends the watcher with a message --------------
start_watcher 600
kill "$bus"
for _ in $(seq 300); do kill -0 "$watcher" 2>/dev/null || break; sleep 0.1; done
kill -0 "$watcher" 2>/dev/null && fail "the watcher still runs 30 s after the session bus went"
wait "$watcher"
code=$?
[ "$code" = 1 ] || fail "the watcher ended with $code, not 1, when the session bus went"
grep -q "the session bus went away" "$work/idle.log" || fail "the watcher did not say the session bus went"
start_bus

# --- 8. the display going ends the watcher and its saver -------------------
start_watcher 2
window_titled "Screen Saver" 60 >/dev/null || fail "no saver window from the new watcher"
saver=$(pgrep -P "$watcher" | head -n1)
kill "$xvfb"
for _ in $(seq 300); do kill -0 "$watcher" 2>/dev/null || break; sleep 0.1; done
kill -0 "$watcher" 2>/dev/null && fail "the watcher still runs 30 s after the display went"
wait "$watcher"
code=$?
[ "$code" = 0 ] || fail "the watcher ended with $code when the display went"
[ -n "$saver" ] && kill -0 "$saver" 2>/dev/null && fail "the saver outlived the display and the watcher"
grep -q "the X display went away" "$work/idle.log" || fail "the watcher did not say the display went"

echo "e2e: the idle watcher started the saver after the idle time, again after input, held off while inhibited"
exit 0
