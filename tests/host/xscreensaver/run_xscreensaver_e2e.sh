#!/usr/bin/env bash
# The saver as xscreensaver runs it, under a private Xvfb with the sdl
# backend:
#   1. --window-id into a window that another program (xlogo) owns: the
#      preview covers that window; SIGTERM ends it within a second and the
#      owner's window stays.
#   2. --root with XSCREENSAVER_WINDOW naming that window: the full saver in
#      it; SIGTERM ends it within a second. A preview whose window goes away
#      ends too.
#   3. Debian's xscreensaver daemon: after glimmerkit install --xscreensaver
#      --select, -activate runs the saver in the daemon's window (the cubes
#      in the middle, the banner along the foot), -deactivate ends it, and no
#      process of ours is left; glimmerkit uninstall then gives
#      ~/.xscreensaver back byte for byte.
# The daemon launches no programs for root, so as root it, glimmerkit and
# the home they share belong to a user made for the test and removed after
# it ("nobody" where no user can be made).
#
#   run_xscreensaver_e2e.sh GLIMMER_SAVER GLIMMERKIT PACKAGE.DAT
set -uo pipefail
saver=$(realpath "$1")
glimmerkit=$(realpath "$2")
package=$(realpath "$3")
source "$(dirname "$0")/../../xvfb_session.sh"
require_programs xlogo xwininfo xwd convert xscreensaver xscreensaver-command

chmod 755 "$work"
start_xvfb 640x480
export GLIMMER_BACKEND=sdl GLIMMER_CLOCK=real SDL_AUDIODRIVER=dummy
export GLIMMER_WINDOWS_DIR="$work/data" GLIMMER_REGISTRY="$work/user.reg"

# The demo saver beside its package, as the Debian package lays it out.
mkdir -p "$work/bin"
cp "$package" "$work/bin/glimmerdemo.DAT"
ln -s "$saver" "$work/bin/glimmerdemo.scr"

# Fraction of the pixels in WxH+X+Y of a screenshot that are pure white
# (xlogo's background), and that are lit (not black).
shot() { root_shot "$work/$1.png"; }
white() { convert "$work/$1.png" -crop "$2" +repage -fill black +opaque white -colorspace Gray -format '%[fx:mean]' info:; }
lit() { convert "$work/$1.png" -crop "$2" +repage -colorspace Gray -threshold 3% -format '%[fx:mean]' info:; }
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }
# Screenshot NAME again and again until a check holds (shot_until).
shot_named_until() { shot_until "" "" shot "$@"; }

# Ends process $1 with SIGTERM; fails unless it closes its windows and
# exits with status 0, not the signal's. It ends in a few tens of
# milliseconds; the 4 s allowed are for a machine loaded to 8 (a second was
# seen to fall short there) and stay below the 5 s after which the program
# would end itself with the signal's status.
end_on_sigterm() {
  kill -TERM "$1"
  for _ in $(seq 40); do
    if ! kill -0 "$1" 2>/dev/null; then
      wait "$1"
      local status=$?
      [ $status -eq 0 ] || fail "$2 ended with status $status on SIGTERM"
      return 0
    fi
    sleep 0.1
  done
  fail "$2 still runs 4 s after SIGTERM"
}

xlogo -geometry 320x240+100+80 >"$work/xlogo.log" 2>&1 &
xlogo_pid=$!
pids+=($xlogo_pid)
# The window that xlogo draws in: the child of its top-level shell.
for _ in $(seq 50); do
  id=$(xwininfo -name xlogo -children 2>/dev/null | awk '/child:/ {getline; print $1; exit}')
  [ -n "$id" ] && break
  sleep 0.1
done
[ -n "${id:-}" ] || fail "xlogo's window did not appear"
area=300x220+110+90  # inside xlogo's window
drawn_white() { w=$(white before "$area"); below 0.5 "$w"; }
shot_named_until before drawn_white || fail "xlogo's window is not white before the saver ($w)"

# 1. A preview in another program's window, its id in hexadecimal.
"$work/bin/glimmerdemo.scr" --window-id "$id" >"$work/preview.log" 2>&1 &
preview=$!
pids+=($preview)
preview_covers() { w=$(white preview "$area"); below "$w" 0.02; }
shot_named_until preview preview_covers || fail "--window-id $id: xlogo's window still shows white ($w)"
end_on_sigterm $preview "--window-id"
kill -0 $xlogo_pid 2>/dev/null || fail "xlogo ended with the preview"
echo "e2e: --window-id $id covered the window (white $w) and ended on SIGTERM"

# The same id in decimal, once xlogo has painted its window again.
shot_named_until before drawn_white || fail "xlogo's window is not white again after the preview ($w)"
"$work/bin/glimmerdemo.scr" -window-id "$((id))" >"$work/preview-decimal.log" 2>&1 &
preview=$!
pids+=($preview)
shot_named_until preview preview_covers || fail "-window-id $((id)): xlogo's window still shows white ($w)"
kill -0 $preview 2>/dev/null || fail "-window-id $((id)) ended by itself"
end_on_sigterm $preview "-window-id (decimal)"

# 2. The full saver in the window XSCREENSAVER_WINDOW names.
XSCREENSAVER_WINDOW="$id" "$work/bin/glimmerdemo.scr" --root >"$work/root.log" 2>&1 &
root=$!
pids+=($root)
# The window covered, the scene above and the banner scrolling in along the
# window's foot.
root_shows() {
  w=$(white root "$area")
  scene=$(lit root 320x200+100+80)
  banner=$(lit root 320x24+100+296)
  below "$w" 0.02 && below 0.02 "$scene" && below 0.005 "$banner"
}
shot_named_until root root_shows
below "$w" 0.02 || fail "--root into $id: the window still shows white ($w)"
below 0.02 "$scene" || fail "--root into $id: no scene in the window ($scene lit)"
below 0.005 "$banner" || fail "--root into $id: no banner along the window's foot ($banner lit)"
end_on_sigterm $root "--root"
kill -0 $xlogo_pid 2>/dev/null || fail "xlogo ended with the saver"
echo "e2e: --root with XSCREENSAVER_WINDOW=$id covered the window (white $w) and ended on SIGTERM"

# The window goes away: the saver goes with it.
shot_named_until before drawn_white || fail "xlogo's window is not white again after the saver ($w)"
"$work/bin/glimmerdemo.scr" --window-id "$id" >"$work/orphan.log" 2>&1 &
orphan=$!
pids+=($orphan)
shot_named_until preview preview_covers || fail "--window-id $id (the orphan): xlogo's window still shows white ($w)"
kill $xlogo_pid
# It goes in tens of milliseconds; the 5 s allowed are for a loaded machine
# (a machine loaded to 10 took over a second).
for _ in $(seq 50); do kill -0 $orphan 2>/dev/null || break; sleep 0.1; done
! kill -0 $orphan 2>/dev/null || fail "the preview still runs 5 s after its window went away"
wait $orphan || fail "the preview ended with status $? when its window went away"
echo "e2e: the preview ended with its window"

# 3. Debian's xscreensaver daemon, with the saver installed by glimmerkit.
runner=()
export HOME="$work/home"
mkdir -p "$HOME" "$work/data" "$work/links"
# Another program chosen, at random: only --select makes the daemon show ours.
cat >"$HOME/.xscreensaver" <<'SETTINGS'
mode:		random
selected:	0
timeout:	0:30:00
lock:		False
splash:		False
fade:		False
unfade:		False
programs:								      \
				maze --root				    \n\

SETTINGS
cp "$HOME/.xscreensaver" "$work/xscreensaver.before"
if [ "$(id -u)" -eq 0 ]; then
  tester="glimmer-e2e-$$"
  group=nogroup
  if useradd --system --user-group --no-create-home --home-dir "$HOME" --shell /usr/sbin/nologin "$tester" \
      >"$work/useradd.log" 2>&1; then
    group=$tester
    # After the cleanup has ended the user's processes.
    trap 'cleanup; userdel "$tester" >/dev/null 2>&1' EXIT
  else
    tester=nobody
  fi
  runner=(setpriv --reuid="$tester" --regid="$group" --clear-groups)
  chmod -R a+rX "$work/bin" "$(dirname "$saver")" "$(dirname "$glimmerkit")" 2>/dev/null || true
  chown -R "$tester:$group" "$HOME" "$work/data" "$work/links"
  echo "e2e: glimmerkit and the daemon run as $tester"
fi
"${runner[@]}" "$glimmerkit" install "$package" --name glimmerdemo --bin-dir "$work/links" --saver "$saver" \
  --xscreensaver --select >"$work/install.log" 2>&1 || fail "glimmerkit install --xscreensaver --select: $(cat "$work/install.log")"
# The daemon's programs inherit its environment; a runtime folder that is not
# theirs would refuse them a temporary folder.
"${runner[@]}" env -u XDG_RUNTIME_DIR xscreensaver --no-splash >"$work/xscreensaver.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do xscreensaver-command -version >/dev/null 2>&1 && break; sleep 0.1; done
xscreensaver-command -activate >"$work/command.log" 2>&1 || fail "xscreensaver-command -activate"
ours="$work/links/glimmerdemo.scr --root"
for _ in $(seq 50); do pgrep -f "$ours" >/dev/null && break; sleep 0.1; done
pgrep -f "$ours" >/dev/null || fail "the daemon did not run $ours"
daemon_shows() {
  scene=$(lit daemon 400x300+120+90)
  banner=$(lit daemon 640x24+0+456)
  below 0.05 "$scene" && below 0.003 "$banner"
}
shot_named_until daemon daemon_shows
below 0.05 "$scene" || fail "no scene in the daemon's window ($scene lit)"
below 0.003 "$banner" || fail "no banner along the foot of the daemon's window ($banner lit)"
echo "e2e: the daemon runs the saver: the scene ($scene lit) and the banner ($banner lit)"
xscreensaver-command -deactivate >>"$work/command.log" 2>&1
for _ in $(seq 30); do pgrep -f "$ours" >/dev/null || break; sleep 0.1; done
! pgrep -f "$ours" >/dev/null || fail "the saver still runs after -deactivate"
! pgrep -f "$work/bin/glimmerdemo.scr" >/dev/null || fail "a saver of ours is left"
xscreensaver-command -exit >/dev/null 2>&1
echo "e2e: -deactivate ended it; no process of ours is left"

"${runner[@]}" "$glimmerkit" uninstall glimmerdemo --bin-dir "$work/links" --saver "$saver" >"$work/uninstall.log" 2>&1 ||
  fail "glimmerkit uninstall: $(cat "$work/uninstall.log")"
cmp "$work/xscreensaver.before" "$HOME/.xscreensaver" || fail "~/.xscreensaver differs from before the install"
[ ! -e "$HOME/.xscreensaver.glimmerkit-backup" ] || fail "uninstall left the backup of ~/.xscreensaver"
echo "e2e: uninstall gave ~/.xscreensaver back byte for byte"
