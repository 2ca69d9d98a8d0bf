#!/usr/bin/env bash
# The idle watcher under GNOME's compositor: Mutter headless on a private
# session bus, a stand-in saver that notes each start. The watcher takes
# Mutter's IdleMonitor although WAYLAND_DISPLAY is set; the saver starts
# after the idle time, again only after input (Mutter's ResetIdletime) and
# a new idle time; GNOME's session inhibitors hold it off by the idle flag
# only; the lock screen holds it off and ends a saver running under it;
# Mutter leaving ends the watcher. Mutter without its bus name, a
# compositor that offers no idle protocol, is refused in one line.
set -u
idle="$(readlink -f "$1")"
here="$(cd "$(dirname "$0")" && pwd)"

source "$here/../xvfb_session.sh"
source "$here/idle_session.sh"
command -v mutter >/dev/null || { echo "e2e: mutter is not installed; skipped"; exit 77; }
require_programs dbus-daemon gdbus timeout
/usr/bin/python3 -c 'from gi.repository import Gio' 2>/dev/null || { echo "e2e: python3-gi is missing"; exit 1; }

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/bin"
chmod 700 "$XDG_RUNTIME_DIR"
unset DISPLAY
bin="$work/bin"
# The stand-in saver notes its start and stays until it is ended, as a real
# saver does at the user's input.
cat >"$bin/standin.scr" <<SAVER
#!/bin/sh
echo "\$*" >>"$work/started"
exec sleep 600
SAVER
chmod +x "$bin/standin.scr"
starts() { cat "$work/started" 2>/dev/null | wc -l; }
starts_reach() { [ "$(starts)" -ge "$1" ]; }
idle_call() {
  gdbus call --session -d org.gnome.Mutter.IdleMonitor -o /org/gnome/Mutter/IdleMonitor/Core \
    -m "org.gnome.Mutter.IdleMonitor.$1" >/dev/null || fail "Mutter's IdleMonitor refused $1"
}
# Input: the saver ends, as a real one does, and Mutter's idle time restarts.
user_input() {
  pkill -P "$watcher" 2>/dev/null
  idle_call ResetIdletime
}
session_call() { gdbus call --session -d "$1" -o "$2" -m "$1.$3" "${@:4}"; }
name_owned() {
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.NameHasOwner "$1" 2>/dev/null | grep -q true
}

start_bus
export WAYLAND_DISPLAY=glimmer-idle-e2e
MUTTER_DEBUG_RESET_IDLETIME=1 mutter --headless --wayland --no-x11 --wayland-display="$WAYLAND_DISPLAY" --virtual-monitor 640x480 \
  >"$work/mutter.log" 2>&1 &
mutter=$!
pids+=($mutter)
wait_until 60 name_owned org.gnome.Mutter.IdleMonitor || fail "Mutter's IdleMonitor did not appear"
wait_until 30 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "Mutter's Wayland socket did not appear"

# --- 1. refused: Mutter's compositor without its bus name --------------------
# Without the session bus Mutter's idle monitor cannot be seen, and Mutter
# 43 offers no Wayland idle protocol: the watcher must say so, not wait.
DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" timeout 20 "$idle" --saver standin --bin-dir "$bin" \
  >"$work/refused.out" 2>"$work/refused.err"
code=$?
[ "$code" != 0 ] && [ "$code" != 124 ] || fail "the watcher without Mutter's bus name ended with $code"
grep -q "offers no idle protocol" "$work/refused.err" || fail "no idle protocol was not named: $(cat "$work/refused.err")"
[ "$(wc -l <"$work/refused.err")" = 1 ] || fail "more than the cause: $(cat "$work/refused.err")"

# --- 2. the saver starts after the idle time, from Mutter's idle monitor ----
timeout_s=4
idle_call ResetIdletime
began=$(now_ms)
GLIMMER_IDLE_SECONDS=$timeout_s "$idle" --saver standin --bin-dir "$bin" >>"$work/idle.log" 2>&1 &
watcher=$!
pids+=($watcher)
wait_until 30 status_says "GNOME (org.gnome.Mutter.IdleMonitor)" || fail "--status does not name Mutter's idle monitor"
wait_until 60 starts_reach 1 || fail "the saver did not start after the idle time"
not_before "$began" $timeout_s "the saver"
wait_until 20 status_says "saver started this idle spell" || fail "the watcher does not wait for input"
user_input
moved=$(now_ms)
wait_until 60 starts_reach 2 || fail "the saver did not start again after input and a new idle time"
not_before "$moved" $timeout_s "the second saver"

# --- 3. GNOME's session inhibitors, by their flags ---------------------------
/usr/bin/python3 "$here/gnome_session_stub.py" >"$work/stub.log" 2>&1 &
pids+=($!)
wait_for "$work/stub.log" '^READY' 30 || fail "the GNOME session stand-in did not start"
wait_until 20 status_says "GNOME session inhibitors (org.gnome.SessionManager): none" ||
  fail "--status does not show GNOME's session manager"
manager=(org.gnome.SessionManager /org/gnome/SessionManager)
n=2
# Each row: the flags an application inhibits with | whether idle is held.
# 4 is suspend only, 12 idle and suspend, 8 idle alone.
for row in "4|no" "12|yes" "8|yes"; do
  IFS='|' read -r flags holds <<<"$row"
  cookie=$(session_call "${manager[@]}" Inhibit test-player 0 "playing a video" "$flags" | tr -dc '0-9 ' | awk '{print $NF}')
  [ -n "$cookie" ] || fail "the stand-in session manager gave no cookie"
  if [ "$holds" = yes ]; then
    wait_until 20 status_says "idle inhibited" || fail "--status does not show the idle inhibitor ($flags)"
  fi
  user_input
  if [ "$holds" = yes ]; then
    wait_until 60 status_says "idle, inhibited" || fail "the watcher never saw the inhibited idle time ($flags)"
    [ "$(starts)" = $n ] || fail "the saver started although GNOME inhibited idle ($flags)"
    released=$(now_ms)
    session_call "${manager[@]}" Uninhibit "$cookie" >/dev/null
    wait_until 20 status_says "inhibitors (org.gnome.SessionManager): none" || fail "the inhibition did not end"
    n=$((n + 1))
    wait_until 60 starts_reach $n || fail "the saver did not start after the inhibition ended ($flags)"
    not_before "$released" $timeout_s "the saver after the inhibition"
  else
    n=$((n + 1))
    wait_until 60 starts_reach $n || fail "an inhibitor with flags $flags held the saver off"
    session_call "${manager[@]}" Uninhibit "$cookie" >/dev/null
  fi
done

# --- 4. never over the lock screen -------------------------------------------
lock=(org.gnome.ScreenSaver /org/gnome/ScreenSaver)
wait_until 20 status_says "saver: $bin/standin.scr (running)" || fail "the saver does not run before the lock"
saver=$(pgrep -P "$watcher" | head -n1)
session_call "${lock[@]}" SetActive true >/dev/null
wait_until 20 status_says "GNOME lock screen (org.gnome.ScreenSaver): locked" || fail "--status does not show the lock"
wait_until 30 bash -c "! kill -0 $saver 2>/dev/null" || fail "the saver ran on under the lock screen"
idle_call ResetIdletime
wait_until 60 status_says "idle, inhibited" || fail "the watcher never saw the idle time while locked"
[ "$(starts)" = $n ] || fail "the saver started over the lock screen"
unlocked=$(now_ms)
session_call "${lock[@]}" SetActive false >/dev/null
n=$((n + 1))
wait_until 60 starts_reach $n || fail "the saver did not start after the unlock and the idle time"
not_before "$unlocked" $timeout_s "the saver after the unlock"

# --- 5. Mutter leaving ends the watcher and its saver -------------------------
saver=$(pgrep -P "$watcher" | head -n1)
[ -n "$saver" ] || fail "no saver runs before Mutter ends"
kill "$mutter"
wait_until 60 bash -c "! kill -0 $watcher 2>/dev/null" || fail "the watcher still runs after Mutter left"
wait "$watcher"
code=$?
[ "$code" = 0 ] || fail "the watcher ended with $code when Mutter left"
kill -0 "$saver" 2>/dev/null && fail "the saver outlived the watcher"
grep -q "left the session bus" "$work/idle.log" || fail "the watcher did not say Mutter left"

echo "e2e: under Mutter the watcher started the saver after the idle time, held off by GNOME's inhibitors and lock"
exit 0
