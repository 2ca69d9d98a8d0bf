#!/usr/bin/env bash
# The idle watcher's own cost while it waits for a ten-minute idle time on a
# private Xvfb with a private session bus, for BENCH_SECONDS (60): its CPU
# time as a share of the wall time (and scaled to ten minutes), its wake-ups
# (context switches of all its threads) and its resident memory. The ratio
# is its CPU time against the wall time that passed in the same run.
set -u
idle="$(readlink -f "$1")"
seconds=${BENCH_SECONDS:-60}
source "$(dirname "$0")/../../tests/xvfb_session.sh"
require_programs dbus-daemon

export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
mkdir -p "$XDG_RUNTIME_DIR" "$HOME/.local/bin"
chmod 700 "$XDG_RUNTIME_DIR"
printf '#!/bin/sh\nexec sleep 1\n' >"$HOME/.local/bin/bench.scr"
chmod +x "$HOME/.local/bin/bench.scr"
start_xvfb 320x240
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >"$work/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"

"$idle" --saver bench --minutes 10 >"$work/idle.log" 2>&1 &
watcher=$!
pids+=($watcher)
for _ in $(seq 100); do "$idle" --status >/dev/null 2>&1 && break; sleep 0.1; done

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
switches() { cat /proc/"$1"/task/*/status | awk '/ctxt_switches/ { n += $2 } END { print n }'; }
hz=$(getconf CLK_TCK)
cpu0=$(ticks $watcher) wake0=$(switches $watcher)
wait_start=$(date +%s%N)
sleep "$seconds"
wall=$((($(date +%s%N) - wait_start) / 1000000))
cpu=$((($(ticks $watcher) - cpu0) * 1000 / hz))
wakes=$(($(switches $watcher) - wake0))
rss=$(awk '/VmRSS/ { print $2 }' "/proc/$watcher/status")
echo "idle watcher over $wall ms of waiting: CPU $cpu ms ($(awk "BEGIN { printf \"%.5f\", $cpu / $wall }") of a core; $(awk "BEGIN { printf \"%.0f\", $cpu * 600000 / $wall }") ms per ten minutes), $wakes wake-ups, resident $rss kB"
