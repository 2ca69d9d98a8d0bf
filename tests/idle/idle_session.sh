# Sourced by the idle watcher's end-to-end scripts after xvfb_session.sh,
# with $idle the watcher:
#   now_ms                        the time in milliseconds
#   wait_until S COMMAND...       waits up to S s until COMMAND succeeds
#   status_says TEXT              whether the watcher's --status has TEXT
#   not_before MS S WHAT          fails unless S s passed since MS
#   start_bus                     a private session bus, exported; its pid in $bus

now_ms() { echo $(($(date +%s%N) / 1000000)); }
wait_until() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
status_says() { "$idle" --status 2>/dev/null | grep -qF "$1"; }
# $1 is taken before the input or the end of the inhibition that should
# have postponed the start.
not_before() {
  local passed=$(($(now_ms) - $1))
  [ "$passed" -ge $(($2 * 1000)) ] || fail "$3 started after $passed ms, before $2 s"
}
start_bus() {
  rm -f "$work/bus"
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >>"$work/dbus.log" 2>&1 &
  bus=$!
  pids+=($bus)
  wait_until 20 test -s "$work/bus" || fail "the session bus did not start"
  export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$work/bus")"
}
