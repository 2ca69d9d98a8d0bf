#!/usr/bin/env bash
# The Debian package, as a user gets it: made by cpack from the build, no
# errors from lintian, installed with dpkg, the demo saver and glimmerkit
# run from the installed paths, and nothing of ours left after dpkg -r.
#
#   check_deb.sh BUILD_DIR           dpkg works on a private root in a scratch
#                                    folder (its own database; the machine is
#                                    not touched)
#   check_deb.sh BUILD_DIR --system  dpkg -i and dpkg -r on this machine
#                                    (as root; refused when glimmerkit is
#                                    installed already)
set -euo pipefail
build=$(realpath "$1")
mode=${2:-private}

scratch=$(mktemp -d /tmp/glimmer-deb-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "check_deb: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$scratch"/out/glimmerkit_*.deb)
echo "check_deb: made $(basename "$deb") ($(stat -c %s "$deb") bytes)"

if command -v lintian >/dev/null; then
  lintian --no-tag-display-limit "$deb" 2>/dev/null | tee "$scratch/lintian.txt" || true
  ! grep -q '^E:' "$scratch/lintian.txt" || fail "lintian reports errors"
  echo "check_deb: lintian: no errors"
else
  fail "lintian is not installed (scripts/setup installs it)"
fi

dpkg_do=(dpkg)
root=/
if [ "$mode" = --system ]; then
  [ "$(id -u)" -eq 0 ] || fail "--system needs root"
  ! dpkg-query -W glimmerkit >/dev/null 2>&1 || fail "glimmerkit is installed on this machine already"
else
  root="$scratch/root"
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status"
  # A private root has no libraries in its own database: its dependencies
  # are the machine's.
  dpkg_do=(dpkg --root="$root" --force-not-root --force-depends --force-script-chrootless)
fi
"${dpkg_do[@]}" -i "$deb" >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -i failed"; }
root=${root%/}
ours=$(dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' | grep -v '/$')
for f in $ours; do
  [ -e "$root$f" ] || [ -L "$root$f" ] || fail "not installed: $f"
done
echo "check_deb: installed $(echo "$ours" | wc -l) files"

# Run from the installed paths, in a data root and settings of their own.
export GLIMMER_WINDOWS_DIR="$scratch/data" GLIMMER_REGISTRY="$scratch/user.reg" HOME="$scratch/home"
export GLIMMER_BACKEND=headless GLIMMER_CLOCK=virtual SDL_AUDIODRIVER=dummy
mkdir -p "$HOME"
"$root/usr/bin/glimmerkit" --version | grep -q '^glimmerkit ' || fail "glimmerkit --version"
demo="$root/usr/share/glimmerkit/glimmerdemo"
"$root/usr/bin/glimmerkit" info "$demo/glimmerdemo.DAT" >/dev/null || fail "the installed demo package"
# The demo saver itself, started through its link as xscreensaver or a
# person starts it; the snapshot shows what it draws.
# It runs until ended: it is ended once the snapshot is there, or after 60 s
# (a loaded machine takes seconds to decode the pictures).
GLIMMER_SNAPSHOT="3000:$scratch/saver.png" "$demo/glimmerdemo.scr" /s >/dev/null 2>&1 &
saver=$!
for _ in $(seq 600); do
  [ -s "$scratch/saver.png" ] || ! kill -0 "$saver" 2>/dev/null && break
  sleep 0.1
done
kill "$saver" 2>/dev/null
wait "$saver" 2>/dev/null
[ -s "$scratch/saver.png" ] || fail "the demo saver drew nothing from $demo/glimmerdemo.scr"
"$root/usr/bin/glimmerkit" snapshot "$demo/glimmerdemo.DAT" -o "$scratch/scene.png" --at 3000 || fail "snapshot"
lit=$(convert "$scratch/scene.png" -colorspace Gray -threshold 10% -format '%[fx:mean]' info:)
awk -v lit="$lit" 'BEGIN { exit !(lit > 0.01) }' || fail "the demo's scene is dark ($lit lit)"
echo "check_deb: the installed demo runs (scene $lit lit)"
# xscreensaver-settings reads a program's description from
# /usr/share/xscreensaver/config/ and the program's file name with .xml; the
# daemon takes its system list only from xscreensaver's own app-defaults
# file, so the demo joins a user's list, and leaves it with no trace.
grep -q '<screensaver name="glimmerdemo.scr"' "$root/usr/share/xscreensaver/config/glimmerdemo.scr.xml" ||
  fail "no description of glimmerdemo.scr for xscreensaver-settings"
"$root/usr/bin/glimmerkit" install "$demo/glimmerdemo.DAT" --xscreensaver --select >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log" >&2; fail "install of the demo for xscreensaver"; }
grep -q "^  GL:.*/glimmerdemo.scr --root" "$HOME/.xscreensaver" || fail "the demo is not in ~/.xscreensaver's list"
grep -q "^selected:.0$" "$HOME/.xscreensaver" || fail "the demo is not the saver xscreensaver shows"
"$root/usr/bin/glimmerkit" uninstall glimmerdemo >/dev/null || fail "uninstall of the demo"
[ ! -e "$HOME/.xscreensaver" ] || fail "uninstall left the ~/.xscreensaver that install made"
echo "check_deb: the demo joins and leaves a user's xscreensaver list"
man -l "$root/usr/share/man/man1/glimmerkit.1.gz" >/dev/null 2>&1 || fail "glimmerkit(1) does not format"
man -l "$root/usr/share/man/man1/glimmer-saver.1.gz" >/dev/null 2>&1 || fail "glimmer-saver(1) does not format"
man -l "$root/usr/share/man/man1/glimmer-idle.1.gz" >/dev/null 2>&1 || fail "glimmer-idle(1) does not format"
"$root/usr/bin/glimmer-idle" --version | grep -q '^glimmer-idle ' || fail "glimmer-idle --version"

"${dpkg_do[@]}" -r glimmerkit >"$scratch/dpkg.log" 2>&1 || { cat "$scratch/dpkg.log" >&2; fail "dpkg -r failed"; }
for f in $ours; do
  if [ -e "$root$f" ] || [ -L "$root$f" ]; then fail "left behind: $f"; fi
done
for d in /usr/share/glimmerkit /usr/share/doc/glimmerkit; do
  [ ! -e "$root$d" ] || fail "left behind: $d"
done
if [ "$mode" != --system ]; then
  left=$(cd "$root" && find . -mindepth 1 -not -path './var' -not -path './var/*')
  [ -z "$left" ] || fail "left behind: $left"
fi
echo "check_deb: dpkg -r left nothing behind"
