#!/usr/bin/env bash
# The idle watcher under a wlroots compositor: sway headless, no input
# devices, a stand-in saver that notes each start. The watcher takes the
# compositor's own idle protocol (sway 1.7 offers org_kde_kwin_idle, newer
# ones ext-idle-notify-v1), starts the saver after the idle time, once, and
# ends with its saver when sway goes. sway refuses to run as root: as root
# it runs as a user made for the test ("nobody" where none can be made).
set -u
idle="$(readlink -f "$1")"
here="$(cd "$(dirname "$0")" && pwd)"

source "$here/../xvfb_session.sh"
source "$here/idle_session.sh"
command -v sway >/dev/null || { echo "e2e: sway is not installed; skipped"; exit 77; }
require_programs timeout setpriv

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/bin"
chmod 700 "$XDG_RUNTIME_DIR"
chmod 755 "$work"
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
bin="$work/bin"
cat >"$bin/standin.scr" <<SAVER
#!/bin/sh
echo "\$*" >>"$work/started"
exec sleep 600
SAVER
chmod +x "$bin/standin.scr"
starts() { cat "$work/started" 2>/dev/null | wc -l; }
starts_reach() { [ "$(starts)" -ge "$1" ]; }

runner=()
if [ "$(id -u)" -eq 0 ]; then
  tester="glimmer-e2e-$$"
  group=nogroup
  if useradd --system --user-group --no-create-home --home-dir "$HOME" --shell /usr/sbin/nologin "$tester" \
      >"$work/useradd.log" 2>&1; then
    group=$tester
    trap 'cleanup; userdel "$tester" >/dev/null 2>&1' EXIT
  else
    tester=nobody
  fi
  runner=(setpriv --reuid="$tester" --regid="$group" --clear-groups)
  chown "$tester:$group" "$XDG_RUNTIME_DIR" "$HOME"
fi
: >"$work/sway.conf"
chmod 644 "$work/sway.conf"
WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  "${runner[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
sway=$!
pids+=($sway)
socket_up() { ls "$XDG_RUNTIME_DIR" 2>/dev/null | grep -qx 'wayland-[0-9]*'; }
wait_until 60 socket_up || fail "sway's Wayland socket did not appear"
export WAYLAND_DISPLAY="$(ls "$XDG_RUNTIME_DIR" | grep -x 'wayland-[0-9]*' | head -n1)"

# --- the saver starts after the idle time, through the idle protocol ----------
timeout_s=3
began=$(now_ms)
GLIMMER_IDLE_SECONDS=$timeout_s "$idle" --saver standin --bin-dir "$bin" >>"$work/idle.log" 2>&1 &
watcher=$!
pids+=($watcher)
wait_until 30 status_says "idle source: Wayland (the compositor's" || fail "--status does not name the idle protocol"
"$idle" --status | grep -qE "org_kde_kwin_idle|ext-idle-notify-v1" || fail "--status: $("$idle" --status)"
wait_until 60 starts_reach 1 || fail "the saver did not start after the idle time"
not_before "$began" $timeout_s "the saver"
wait_until 20 status_says "saver started this idle spell" || fail "the watcher does not wait for input"
[ "$(starts)" = 1 ] || fail "the saver was started $(starts) times in one idle spell"

# --- sway going ends the watcher and its saver --------------------------------
saver=$(pgrep -P "$watcher" | head -n1)
[ -n "$saver" ] || fail "the saver is not the watcher's child"
kill "$sway"
wait_until 60 bash -c "! kill -0 $watcher 2>/dev/null" || fail "the watcher still runs after sway went"
wait "$watcher"
code=$?
[ "$code" = 0 ] || fail "the watcher ended with $code when sway went"
kill -0 "$saver" 2>/dev/null && fail "the saver outlived the watcher"
grep -q "the Wayland compositor went away" "$work/idle.log" || fail "the watcher did not say sway went"

echo "e2e: under sway the watcher started the saver after the idle time through the compositor's idle protocol"
exit 0
