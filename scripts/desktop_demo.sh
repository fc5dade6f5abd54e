# Sourced, not run: starts a program's demo on its own virtual X server and drives it with xdotool.
# The caller sets top (the checkout), tree (the build tree), timeout (seconds per wait), work (a
# scratch folder), job (the demo's name, also its folder under work) and demo_tool (its own name
# for messages).

say() { echo "$demo_tool: $job: $*" >&2; }
# The run (and so the program) has ended: waiting on longer shows nothing.
run_ended() {
  [ -n "${run_pid:-}" ] && ! kill -0 "$run_pid" 2>/dev/null && { say "the program ended; its run's output:"; tail -n 30 "$work/$job.out" >&2; }
}

# The first visible window whose title matches, once it is there.
wait_window() {
  local pattern="$1" end=$((SECONDS + timeout)) w
  while [ $SECONDS -lt $end ]; do
    w="$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)"
    if [ -n "$w" ]; then echo "$w"; return 0; fi
    run_ended && return 1
    sleep 0.5
  done
  say "no window \"$pattern\" within $timeout s"
  return 1
}
wait_gone() {
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
    sleep 0.5
  done
  say "window \"$1\" still open after $timeout s"
  return 1
}
wait_log() {
  local end=$((SECONDS + timeout))
  while [ $SECONDS -lt $end ]; do
    grep -qE "$2" "$1" 2>/dev/null && return 0
    run_ended && return 1
    sleep 0.5
  done
  say "no \"$2\" in $1 within $timeout s"
  return 1
}
# Keys go to the window that has the focus; without a window manager it is given by hand.
keys_to() { xdotool windowfocus --sync "$1" && shift && xdotool "$@"; }
click() { xdotool mousemove --window "$1" "$2" "$3" click 1 && sleep 0.3; }
type_text() { xdotool type --delay 60 "$1"; }

# Starts one demo on its own X server: the run script's output and folder go to $work/$job.
start_demo() {
  local screen="$1"; shift
  Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp 5>"$work/$job.display" 2>"$work/$job.xvfb.log" &
  xvfb_pid=$!
  local end=$((SECONDS + timeout))
  while ! grep -q '[0-9]' "$work/$job.display" 2>/dev/null; do
    [ $SECONDS -lt $end ] && kill -0 "$xvfb_pid" 2>/dev/null || { say "Xvfb did not start"; return 1; }
    sleep 0.2
  done
  export DISPLAY=":$(tr -dc '0-9' <"$work/$job.display")"
  # The user's own settings (list layouts, the protection key) stay out of the pictures, and
  # the pictures' runs stay out of them.
  export XDG_CONFIG_HOME="$work/$job.config"
  mkdir -p "$XDG_CONFIG_HOME"
  # Its own process group, so the run, its servers and the program stop together.
  set -m
  "$top/scripts/run" "$@" --tree "$tree" --folder "$work/$job" >"$work/$job.out" 2>&1 </dev/null &
  run_pid=$!
  set +m
}
stop_demo() {
  [ -n "${run_pid:-}" ] && kill -TERM -- "-$run_pid" 2>/dev/null
  [ -n "${run_pid:-}" ] && wait "$run_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  return 0
}
password_of() { wait_log "$work/$job.out" "$1" && sed -nE "s/.*$1.*/\\1/p" "$work/$job.out" | head -n 1; }
