# Sourced by the Wayland end-to-end scripts, after xvfb_session.sh (the
# scratch folder, cleanup, fail, wait_for): private weston compositors whose
# sockets live in a runtime folder of the scratch folder (mode 0700).
#   require_weston PROGRAM...     skips (77) without weston, fails without the
#                                 rest
#   start_weston NAME WxH [ARG...] starts weston on socket NAME with an output
#                                 of WxH (headless unless ARG names another
#                                 backend) and exports WAYLAND_DISPLAY
#   wayland_shot PNG              a screenshot through weston's screenshooter
#                                 (the compositor must run with --debug)

require_weston() {
  if ! command -v weston >/dev/null; then
    skip "weston is not installed"
  fi
  local program
  for program in "$@"; do
    command -v "$program" >/dev/null || { echo "e2e: $program is missing"; exit 1; }
  done
  mkdir -p -m 0700 "$work/runtime"
  export XDG_RUNTIME_DIR="$work/runtime"
}

start_weston() {
  local name="$1" size="$2"
  shift 2
  local backend=(--backend=headless-backend.so)
  [[ "$*" == *--backend=* ]] && backend=()
  # The pixman renderer: headless weston draws nothing by default, and its
  # screenshots would be empty.
  weston "${backend[@]}" --socket="$name" --idle-time=0 --use-pixman --width="${size%x*}" \
    --height="${size#*x}" "$@" >"$work/weston-$name.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$name" ] && break; sleep 0.1; done
  [ -S "$XDG_RUNTIME_DIR/$name" ] || fail "weston did not start on socket $name"
  export WAYLAND_DISPLAY="$name"
}

wayland_shot() {
  rm -rf "$work/shots"
  mkdir "$work/shots"
  (cd "$work/shots" && weston-screenshooter) >"$work/shooter.log" 2>&1 || return 1
  local shot
  shot=$(ls "$work/shots"/*.png 2>/dev/null | head -n1)
  [ -n "$shot" ] || return 1
  # The screenshooter keeps the unused alpha byte of XRGB surfaces as zero.
  convert "$shot" -alpha off "png24:$1"
}
