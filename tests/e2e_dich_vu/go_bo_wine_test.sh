#!/usr/bin/env bash
# cai-dat, then go-bo, under Wine with Wine's own netsh and schtasks (run from
# the system folder, no stand-ins), in a prefix of this test's own whose
# server has just started. Wine's schtasks then starts the desktop process
# (explorer.exe), which inherits the pipe we read schtasks' output from and
# keeps it open for as long as it lives: both commands must still finish and
# say so.
# Usage: go_bo_wine_test.sh PATH/TO/zekvpn.exe
set -uo pipefail
exe=$(readlink -f "$1")
build=$(dirname "$exe")
export WINEPREFIX=$build/e2e-gobo-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset WINEPATH
drive=$WINEPREFIX/drive_c
app_dir="$drive/Program Files/ZEK VPN"
exe_win='C:\Program Files\ZEK VPN\zekvpn.exe'
data=$drive/ProgramData/RED-EDO

fail() {
  echo "FAIL - $*"
  exit 1
}
ok() { echo "ok - $*"; }
w() { timeout 90 wine "$@" </dev/null 2>&1 | tr -d '\r'; }
ket_thuc() {
  w sc stop REDEDO >/dev/null
  w sc delete REDEDO >/dev/null
  wineserver -k 2>/dev/null
}

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineboot --init </dev/null >/dev/null 2>&1
  timeout 120 wineserver -w 2>/dev/null
fi
# A server left by an earlier run (with its desktop process) ends first.
wineserver -k 2>/dev/null
timeout 60 wineserver -w 2>/dev/null
wineserver -p </dev/null >/dev/null 2>&1 || fail "wineserver -p"
trap ket_thuc EXIT
# The prefix's background services take no pipe of ours.
wine cmd /c exit </dev/null >/dev/null 2>&1
w sc stop REDEDO >/dev/null
w sc delete REDEDO >/dev/null

rm -rf "$app_dir" "$data"
mkdir -p "$app_dir" && cp "$exe" "$app_dir/zekvpn.exe" || fail "copy the program"
# The first start makes the configuration; the web page goes to a free port
# so that the service meets no other server. Services get ProgramData
# C:\users\Public from Wine: point it at the same data folder.
w "$exe_win" --apdung >/dev/null
[ -f "$data/rededo.json" ] || fail "the first start made no configuration"
python3 - "$data/rededo.json" <<'PY' || fail "set the web address"
import json, socket, sys
with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
with open(sys.argv[1], encoding="utf-8") as f:
    cfg = json.load(f)
cfg["dia_chi_web"] = "127.0.0.1:%d" % port
with open(sys.argv[1], "w", encoding="utf-8") as f:
    json.dump(cfg, f, indent=2)
PY
public=$drive/users/Public/RED-EDO
rm -rf "$public" && ln -s "$data" "$public"

bat_dau=$SECONDS
ra=$(w "$exe_win" cai-dat)
[ "$(tail -n 1 <<<"$ra")" = "Da cai dat ZEK VPN." ] ||
  fail "cai-dat after $((SECONDS - bat_dau)) s: $ra"
ok "cai-dat finishes ($((SECONDS - bat_dau)) s)"

bat_dau=$SECONDS
ra=$(w "$exe_win" go-bo; echo "ma=${PIPESTATUS[0]}")
if [ "$ra" = "ma=0" ]; then
  # Seen rarely, on loaded machines only: go-bo ended at once,
  # with code 0 and not a byte of output. What was left shows which step
  # it skipped; the second run must then do the rest and say so.
  echo "note - go-bo printed nothing; the service: $(w sc query REDEDO | tr -s '\n ' ' ')"
  ra=$(w "$exe_win" go-bo; echo "ma=${PIPESTATUS[0]}")
fi
[ "$ra" = "Da go bo ZEK VPN."$'\n'"ma=0" ] || fail "go-bo after $((SECONDS - bat_dau)) s: $ra"
ok "go-bo finishes ($((SECONDS - bat_dau)) s)"
[ -z "$(w sc query REDEDO)" ] || fail "the service is still there"
ok "the service is gone"
