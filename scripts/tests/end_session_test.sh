#!/usr/bin/env bash
# The desktop ending the session: each program on its demo, on its own virtual X server, gets
# SIGTERM (zenterm SIGHUP) with its main window up, ends with 0 and has written what its close
# writes: Corvord its day's records (Data/<account>Orders.db) and layout, Deltrex the client's
# settings and its log-out to the back end, zenterm its SETTING.INI.
#   end_session_test.sh BUILD_DIR
# Ends with 77 when Xvfb or xdotool is missing.
set -uo pipefail
top="$(cd "$(dirname "$0")/../.." && pwd)"
tree="$(cd "${1:?the build tree}" && pwd)" || exit 1
timeout=90
for tool in Xvfb xdotool; do command -v "$tool" >/dev/null || exit 77; done
work="$(mktemp -d "${TMPDIR:-/tmp}/end_session.XXXXXX")"
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0:strict_string_checks=0"
unset WAYLAND_DISPLAY
demo_tool=end_session_test
# shellcheck source=../desktop_demo.sh
. "$top/scripts/desktop_demo.sh"

# Sends the signal to the program behind the window and waits for its run to end; the run's
# status is the program's.
end_by() {
  local signal="$1" window="$2" pid end
  pid="$(xdotool getwindowpid "$window")" || { say "no process behind the window"; return 1; }
  touch "$work/$job.stamp"
  sleep 1   # a file written now is newer than the stamp
  kill "-$signal" "$pid" || return 1
  end=$((SECONDS + timeout))
  while kill -0 "$pid" 2>/dev/null; do
    [ $SECONDS -lt $end ] || { say "still running $timeout s after SIG$signal"; return 1; }
    sleep 0.5
  done
  wait "$run_pid"
  local status=$?
  run_pid=""
  [ "$status" -eq 0 ] || { say "the run ended with $status after SIG$signal"; tail -n 20 "$work/$job.out" >&2; return 1; }
}
written() {
  local found
  found="$(find "$work/$job" -newer "$work/$job.stamp" -type f -path "$1" | head -n 1)"
  [ -n "$found" ] || { say "nothing matching $1 was written at the end"; return 1; }
}

end_corvord() {
  local main w
  start_demo 1280x800x24 --corvord || return 1
  w="$(wait_window '^Corvane下单7')" || return 1
  keys_to "$w" key Return
  main="$(wait_window '^Corvane下单 - \[帐号')" || return 1
  w="$(wait_window '^版本信息')" || return 1
  keys_to "$w" key Return && wait_gone '^版本信息' || return 1
  end_by TERM "$main" || return 1
  written '*/Data/80001Orders.db' && written '*/Config.ini'
}

end_deltrex() {
  local main w pw
  start_demo 1280x800x24 --deltrex || return 1
  pw="$(password_of 'demo client 10001, password ([0-9]+) ')" || return 1
  w="$(wait_window '^登录')" || return 1
  click "$w" 209 111 && type_text 10001 && keys_to "$w" key Return
  type_text "$pw" && keys_to "$w" key Return
  w="$(wait_window '^最近帐单')" || return 1
  click "$w" 163 455
  w="$(wait_window '^信息$')" || return 1
  keys_to "$w" key Return && wait_gone '^信息$' || return 1
  main="$(wait_window '^Quorix')" || return 1
  wait_log "$work/$job/backend.log" 'returns: .*10001' || return 1
  end_by TERM "$main" || return 1
  wait_log "$work/$job/backend.log" 'returns: LogOut 10001' && written '*/10001/*.ini'
}

end_zenterm() {
  local main w
  start_demo 1280x800x24 || return 1
  main="$(wait_window '^Vexlo大师')" || return 1
  w="$(wait_window '^欢迎使用')" || return 1
  keys_to "$w" key Escape && wait_gone '^欢迎使用' || return 1
  w="$(wait_window '^系统消息')" || return 1
  keys_to "$w" key Escape && wait_gone '^系统消息' || return 1
  wait_log "$work/$job/servers.log" 'realtime#[0-9]+ subscribe' || return 1
  end_by HUP "$main" || return 1
  written '*/SETTING.INI'
}

pids=()
jobs=(corvord deltrex zenterm)
for job in "${jobs[@]}"; do
  (
    xvfb_pid="" run_pid=""
    trap stop_demo EXIT
    "end_$job"
  ) >"$work/$job.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!pids[@]}"; do
  if ! wait "${pids[$i]}"; then
    status=1
    echo "end_session_test: ${jobs[$i]} failed; its log and folder are in $work:" >&2
    cat "$work/${jobs[$i]}.log" >&2
  fi
done
[ "$status" -eq 0 ] && [ -z "${KEEP:-}" ] && rm -rf "$work"
exit "$status"
