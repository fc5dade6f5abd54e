#!/usr/bin/env bash
# scripts/run --corvord / --deltrex --prepare-only over the programs of a build tree: the program
# folder holds the terminal and the settings naming the back end's ports and pin, the demo
# password is kept protected (Corvord) or only shown (Deltrex), never written in the clear, and
# the back end is stopped afterwards with its log left in the folder.
#   run_terminal_test.sh corvord|deltrex BUILD_DIR
set -euo pipefail
terminal="$1"
tree="$2"
top="$(cd "$(dirname "$0")/../.." && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() {
  echo "run_terminal_test: $*" >&2
  [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2
  [ -f "$work/demo/backend.log" ] && tail -n 20 "$work/demo/backend.log" >&2
  exit 1
}
# The user's own folders, as on a fresh account (the protection key is made there).
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0"

demo="$work/demo"
"$top/scripts/run" "--$terminal" --prepare-only --tree "$tree" --folder "$demo" >"$work/out.txt" 2>&1 \
  || fail "the run did not prepare the folder"
value() { sed -n "s/^$1=//p" "$demo/ports.txt" | head -n 1; }
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
trade="$(value trade)"
[ -n "$trade" ] || fail "no trade port in ports.txt"
grep -q 'stopping on SIGTERM\|listening' "$demo/backend.log" || fail "the back end's log is not in the folder"
for _ in $(seq 1 50); do listening "$trade" || break; sleep 0.1; done
listening "$trade" && fail "the back end still listens after the folder was made"

if [ "$terminal" = corvord ]; then
  for f in Corvord Config.ini Comm.ini Data/ServerList.dat VerFile.txt; do [ -f "$demo/$f" ] || fail "no $f"; done
  # The release notes the first start shows: two heading lines, an empty line, the newest entry.
  iconv -f GBK -t UTF-8 "$demo/VerFile.txt" | tr -d '\r' | sed -n 4p | grep -qE '^\[[0-9]+(\.[0-9]+){3}\]$' \
    || fail "VerFile.txt has no version entry after its headings"
  [ -d "$demo/Log" ] || fail "no Log folder"
  [ "$(stat -c %s "$demo/Data/ServerList.dat")" -eq 198 ] || fail "ServerList.dat is not the trade and the quote server"
  grep -qF "ServerCertSHA256=$(value fingerprint)" "$demo/Comm.ini" || fail "Comm.ini does not pin the back end's certificate"
  grep -q '^Psd=PROT:' "$demo/Config.ini" || fail "the remembered password is not protected"
  grep -qF "PublicKey=$(value upgrade_key)" "$demo/Config.ini" || fail "Config.ini lacks the upgrade key"
  grep -qF "Port=$(value udp_to)" "$demo/Config.ini" || fail "Config.ini lacks the UDP quote port"
  grep -qE 'password [A-Za-z0-9]{8}' "$work/out.txt" && fail "the run showed the password"
  # The quote board starts with the back end's products: the near month of each, one a line.
  [ "$(tr -d '\r' <"$demo/Data/ShowCommodity.dat" | tr '\n' ',' | sed 's/,$//')" = "$(value board)" ] \
    || fail "ShowCommodity.dat does not list the back end's board"
else
  for f in Deltrex Deltrex.ini; do [ -f "$demo/$f" ] || fail "no $f"; done
  password="$(sed -n 's/.*demo client 10001, password \([0-9]*\) .*/\1/p' "$work/out.txt")"
  [ ${#password} -eq 6 ] || fail "the run did not show the demo client's password"
  grep -qF "$password" "$demo/Deltrex.ini" "$demo/ports.txt" "$demo/backend.log" && fail "the password is written in the folder"
  grep -qF "ServerPort1=$trade" "$demo/Deltrex.ini" || fail "Deltrex.ini lacks the trade site"
  grep -qF "UdpPort1=$(value returns)" "$demo/Deltrex.ini" || fail "Deltrex.ini lacks the returns port"
  grep -qF "ServerPort1=$(value price)" "$demo/Deltrex.ini" || fail "Deltrex.ini lacks the price site"
  grep -q '^IP1=127.0.0.1' "$demo/Deltrex.ini" && fail "a site address is in the clear"
  grep -qF "PublicKey=$(value upgrade_key)" "$demo/Deltrex.ini" || fail "Deltrex.ini lacks the upgrade key"
  grep -q '^UserPassword=proxy123' "$demo/Deltrex.ini" && fail "the proxy password is in the clear"
  # The self-selected board starts with the contracts the back end picked, each code with its
  # name, in GBK like every file of the folder.
  [ "$(iconv -f GBK -t UTF-8 "$demo/10001/SelectPriceCode.ini" | tr -d '\r' | tr '\n' ',' | sed 's/,$//')" = "$(value picks)" ] \
    || fail "SelectPriceCode.ini does not list the back end's picks"
  value picks | grep -q '^cu[0-9]*|[^,|]' || fail "the picks carry no contract names"
fi
echo "run_terminal_test: $terminal folder ready"
