#!/usr/bin/env bash
# First start of the Windows build under Wine with an empty ProgramData: the
# banner on standard output (LF only), exactly the two files in RED-EDO, the
# note's CRLF lines with the banner's password, nothing of libgcrypt's on the
# console. Then a malformed configuration stops the next start with status 1
# and "Loi nap cau hinh: doc cau hinh loi: ..." and is left as it was.
# Usage: lan_dau_test.sh PATH/TO/zekvpn.exe
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
exe=$1
run=$root/scripts/wine-run.sh
export WINEPREFIX=${WINEPREFIX:-$root/build/windows/wineprefix}
"$run" cmd /c exit </dev/null >/dev/null 2>&1 || true  # makes the prefix on first use

pd=$(mktemp -d "$WINEPREFIX/drive_c/zek-lan-dau-XXXXXX")
trap 'rm -rf "$pd"' EXIT
pd_win="C:\\$(basename "$pd")"
data=$pd/RED-EDO
exe_win=$("$run" winepath -w "$exe" </dev/null 2>/dev/null | tr -d '\r')

# Wine's programs take ProgramData from the prefix's registry, not from the
# Linux environment: a batch file sets it for each start.
printf '@set ProgramData=%s\r\n@"%s" %%*\r\n@exit /b %%ERRORLEVEL%%\r\n' \
  "$pd_win" "$exe_win" >"$pd/chay.cmd"

rc=0
chay() {
  rc=0
  "$run" cmd /c "$pd_win\\chay.cmd" "$@" </dev/null >"$pd/out" 2>"$pd/err" || rc=$?
}
fail() {
  {
    echo "FAIL: $*"
    echo "--- exit status $rc; standard output:"
    cat -A "$pd/out"
    echo "--- standard error:"
    cat -A "$pd/err"
  } >&2
  exit 1
}
files() { (cd "$data" && ls -A | tr '\n' ' '); }

lan_dau="ap-dung.chot mat-khau-ban-dau.txt rededo.chot rededo.conf rededo.json rededo.sync.conf "

# --- First start ------------------------------------------------------------
# "--apdung" ends after one line whatever WireGuard the prefix holds; its
# outcome is not what this test is about.
chay --apdung
grep -q $'\r' "$pd/out" && fail "a carriage return on standard output"
grep -qi 'diskperf\|gcrypt\|NOTE:' "$pd/out" "$pd/err" && fail "libgcrypt reached the console"

line4=$(sed -n 4p "$pd/out")
[[ $line4 =~ ^"   Mat khau           : "([A-HJ-NP-Za-km-z2-9]{10})$ ]] ||
  fail "line 4 is no password line: $line4"
mk=${BASH_REMATCH[1]}
eq=$(printf '=%.0s' {1..50})
expected=$(printf '%s\n' "$eq" " ZEK VPN - KHOI TAO LAN DAU" "   Tai khoan quan tri : admin" \
  "   Mat khau           : $mk" "   (Dang nhap xong doi mat khau trong muc Thiet lap)" "$eq")
[[ $(head -n 6 "$pd/out") == "$expected" ]] || fail "banner differs"

# The record, the note and the empty file whose lock every save holds; the
# apply's server files and lock.
[[ $(files) == "$lan_dau" ]] || fail "data folder holds: $(files)"
printf 'ZEK VPN\r\nTai khoan: admin\r\nMat khau: %s\r\n\r\n%s\r\n' "$mk" \
  "Dang nhap xong hay DOI mat khau (muc Thiet lap) va XOA file nay." |
  cmp -s - "$data/mat-khau-ban-dau.txt" || fail "note differs: $(cat -A "$data/mat-khau-ban-dau.txt")"

json=$data/rededo.json
# The opening brace alone on the first line, nothing after the closing one.
[[ $(head -n 1 "$json") == '{' && $(tail -c 1 "$json") == '}' ]] || fail "rededo.json layout"
grep -q $'\r' "$json" && fail "rededo.json holds a carriage return"
for want in '"ten_tunnel": "rededo",' '"peers": []' '"dia_chi_web": "127.0.0.1:8777",' \
  '"admin_user": "admin",'; do
  grep -qF "  $want" "$json" || fail "rededo.json lacks $want"
done
grep -qE '^  "admin_hash": "[0-9a-f]{64}",$' "$json" || fail "rededo.json has no 64-digit hash"

# --- Malformed configuration ---------------------------------------------------
for bad in '{"khoa_rieng_mc": ' '{"mask_mang": "24"}'; do
  printf '%s' "$bad" >"$json"
  cp "$json" "$pd/truoc"
  chay --apdung  # go-bo and --go-tunnel go on past a damaged file
  [[ $rc == 1 ]] || fail "status $rc for: $bad"
  [[ ! -s "$pd/out" ]] || fail "standard output not empty for: $bad"
  grep -q $'\r' "$pd/err" && fail "a carriage return on standard error"
  err=$(head -n 1 "$pd/err")
  [[ $err == "Loi nap cau hinh: doc cau hinh loi: "?* ]] || fail "error line: $err"
  cmp -s "$json" "$pd/truoc" || fail "rededo.json was changed"
  [[ $(files) == "$lan_dau" ]] || fail "data folder holds: $(files)"
done
echo "ok"
