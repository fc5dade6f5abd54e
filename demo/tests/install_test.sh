#!/usr/bin/env bash
# The installed program folder, as a user gets it: `cmake --install` lays out the program, its skin,
# the system indicator library and the default files (a start without the library stops at its error
# box and never logs in); pointed at a quote server the way the README says (the server list in
# bin/SERVER.INI, the account in the user folder), the installed zenterm starts, logs in to the
# information server and then to the real-time server.
#   install_test.sh BUILD_DIR ZEN_QUOTE_SIM
set -euo pipefail
build="$1"
sim="$2"

work="$(mktemp -d)"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "install_test: $*" >&2
  [ -f "$work/server.log" ] && tail -n 20 "$work/server.log" >&2
  [ -f "$work/zenterm.log" ] && tail -n 20 "$work/zenterm.log" >&2
  exit 1
}

prefix="$work/zenterm"
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/zenterm bin/libKobaltrader.so bin/version.txt bin/SERVER.INI bin/skin/default/skin.ini bin/skin/default/lefttop.bmp \
         bin/skin/default/closenormal.bmp cfg/SETTING.INI cfg/ZkIndexS.dat; do
  [ -f "$prefix/$f" ] || fail "the install has no $f"
done

# The user's own folders, as on a fresh account.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"
mkdir -m 0700 "$XDG_RUNTIME_DIR"

# A quote server on this machine with the account demo.
"$sim" --port 0 --seed 3 --user demo --password-stdin >"$work/ports" 2>"$work/server.log" <<<"secret1" &
pids+=($!)
for _ in $(seq 1 300); do
  grep -q '^relay=' "$work/ports" 2>/dev/null && break
  sleep 0.1
done
grep -q '^relay=' "$work/ports" || fail "the quote server did not start"
port() { sed -n "s/^$1=//p" "$work/ports"; }

# The README's steps: the server list with the dispatcher's address and port, the ports of the
# information and real-time servers, and the quote account (its password is stored protected at
# the first connect).
printf '[RIGHT]\r\nlastindex=0\r\ncompany0=行情主站\r\nsvraddr0=127.0.0.1\r\nsvrport0=%s\r\nNetwork0=1\r\n[Server]\r\nPort1=%s\r\nPort2=%s\r\n' \
  "$(port dispatcher)" "$(port info)" "$(port realtime)" | iconv -f UTF-8 -t GBK >"$prefix/bin/SERVER.INI"
mkdir -p "$XDG_CONFIG_HOME/zentrik"
printf '[Server]\r\nVersion=1\r\nUserName=demo\r\nPassword=secret1\r\nSavePass=1\r\n[ProxyServer]\r\nVersion=1\r\n' \
  >"$XDG_CONFIG_HOME/zentrik/SERVER.INI"

(cd "$prefix/bin" && QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 exec ./zenterm -auto) >"$work/zenterm.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 600); do
  grep -q 'realtime#[0-9]* login user=demo' "$work/server.log" && break
  kill -0 "${pids[1]}" 2>/dev/null || fail "zenterm ended before it logged in"
  sleep 0.1
done
grep -q 'user=demo network=[0-9]* accepted' "$work/server.log" || fail "zenterm did not log in to the information server"
grep -q 'realtime#[0-9]* login user=demo' "$work/server.log" || fail "zenterm did not log in to the real-time server"
[ -f "$XDG_CONFIG_HOME/zentrik/SETTING.INI" ] || fail "no user folder was made"
if grep -q '^Password=secret1' "$XDG_CONFIG_HOME/zentrik/SERVER.INI"; then fail "the password stayed in the clear"; fi
echo "1 passed, 0 failed"
