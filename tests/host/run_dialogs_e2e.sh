#!/usr/bin/env bash
# The saver's dialogs on a bare X server (a private Xvfb, no window manager)
# with the sdl backend, driven by xdotool. Nothing here gives a window the
# keyboard on the program's behalf: the program must take it itself.
#   run_dialogs_e2e.sh CASE SAVER DEMO_ROOT
# CASE:
#   foreign-settings  /c:ID with another program's window as the owner: the
#                     settings dialog shows above it as a window of its own,
#                     marked as belonging to it, with the keyboard; Escape
#                     cancels it
#   foreign-password  the same for the Windows 95/98 family's /a ID and its
#                     password-change dialog
#   owner-closes      the owner of /c:ID's dialog goes away: the dialog goes
#                     with it and the settings mode ends
#   sub-dialog        /c, Alt+W opens the warranty dialog, Escape closes it,
#                     and the keyboard is back in the settings dialog: a
#                     second Escape cancels that too
set -u
case_name="$1" saver_program="$2" demo_root="$3"

source "$(dirname "$0")/../xvfb_session.sh"
require_programs xdotool xwininfo xprop xwd od xlogo

start_xvfb 1024x768

mkdir -m 700 "$work/run"
ln -s "$saver_program" "$work/glimmerdemo.scr"
export GLIMMER_WINDOWS_DIR="$demo_root" GLIMMER_REGISTRY="$work/user.reg" XDG_RUNTIME_DIR="$work/run"
settings_title="Glimmerkit Demo Screen Saver"

start_saver() {
  "$work/glimmerdemo.scr" "$@" >>"$work/saver.log" 2>&1 &
  saver=$!
  pids+=("$saver")
}

# Another program's window, all white, over most of the screen.
start_owner() {
  xlogo -fg white -bg white -geometry 900x700+50+30 >"$work/xlogo.log" 2>&1 &
  pids+=($!)
  owner=$(window_titled xlogo) || fail "xlogo did not show"
}

# Dialog $1 belongs to the owner: a window of the screen's own (not placed
# inside the owner), marked transient for it, above it (its face, not the
# owner's white, at its centre), with the keyboard.
expect_owned_dialog() {
  local dialog="$1" parent transient
  parent=$(xwininfo -tree -id "$dialog" | sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p')
  [ "$parent" = "$(xwininfo -root | sed -n 's/.*Window id: \(0x[0-9a-f]*\).*/\1/p')" ] ||
    fail "the dialog's window is inside window $parent, not a window of the screen"
  transient=$(xprop -id "$dialog" WM_TRANSIENT_FOR | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p')
  [ -n "$transient" ] && [ "$((transient))" = "$owner" ] ||
    fail "the dialog is transient for '${transient:-nothing}', not for its owner $(printf 0x%x "$owner")"
  eval "$(xwininfo -id "$dialog" | sed -n 's/^ *Absolute upper-left \([XY]\): *\(-\?[0-9]*\)/\1=\2/p;
                                          s/^ *Width: *\([0-9]*\)/W=\1/p; s/^ *Height: *\([0-9]*\)/H=\1/p')"
  [ "$(pixel $((X + W / 2)) $((Y + H - 4)))" = "192,192,192" ] || fail "the dialog does not show above its owner"
  wait_focus "$dialog" || fail "the dialog did not get the keyboard (it is on $(xdotool getwindowfocus))"
}

case "$case_name" in
foreign-settings)
  start_owner
  start_saver "/c:$owner"
  dialog=$(window_titled "$settings_title") || fail "/c:$owner showed no settings dialog"
  expect_owned_dialog "$dialog"
  xdotool key Escape
  expect_exit 2
  ;;
foreign-password)
  export GLIMMER_PLATFORM=win9x
  start_owner
  start_saver /a "$owner"
  dialog=$(window_titled "Change Password") || fail "/a $owner showed no password dialog"
  expect_owned_dialog "$dialog"
  xdotool key Escape
  expect_exit 0
  grep -q ScreenSave_Data "$GLIMMER_REGISTRY" 2>/dev/null && fail "a cancelled change stored a password"
  ;;
owner-closes)
  start_owner
  start_saver "/c:$owner"
  dialog=$(window_titled "$settings_title") || fail "/c:$owner showed no settings dialog"
  xdotool windowkill "$owner"
  window_gone "$settings_title" || fail "the dialog stayed after its owner went away"
  expect_exit 0
  ;;
sub-dialog)
  start_saver /c
  dialog=$(window_titled "$settings_title") || fail "/c showed no settings dialog"
  wait_focus "$dialog" || fail "the settings dialog did not get the keyboard"
  xdotool key alt+w
  warranty=$(window_titled Warranty) || fail "Alt+W opened no warranty dialog"
  wait_focus "$warranty" || fail "the warranty dialog did not get the keyboard"
  xdotool key Escape
  window_gone Warranty || fail "Escape did not close the warranty dialog"
  wait_focus "$dialog" || fail "the keyboard did not come back to the settings dialog (it is on $(xdotool getwindowfocus))"
  xdotool key Escape
  expect_exit 2
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "e2e: $case_name passed"
