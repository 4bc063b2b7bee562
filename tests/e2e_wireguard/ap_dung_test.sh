#!/usr/bin/env bash
# The real program drives real WireGuard: `zekvpn --apdung` in a server
# namespace installs the tunnel from its server file, a client namespace
# brings up the client text the program hands out and reaches the server
# through the tunnel, adding a client keeps connected clients' sessions, and
# disabling a client removes its peer so its traffic stops.
# Usage: ap_dung_test.sh ZEKVPN THEM_MAY_KHACH TOOLS_DIR
set -uo pipefail
zekvpn=$(readlink -f "$1")
them_may_khach=$(readlink -f "$2")
cong_cu=$(readlink -f "$3")
. "$(dirname "$0")/khong_gian.sh"
bo_qua_neu_khong_the
can_lenh ip wg wg-quick wireguard-go setsid timeout ping python3
khoi_tao_lan_chay

ns_mc="zk-${ma}-mc"
ns_mk="zk-${ma}-mk"
tunnel="zt${ma}"       # the server's tunnel, named in rededo.json
tunnel_mk="zc${ma}"    # client 1's tunnel, named by its file
cong=51999
# Underlay and VPN are separate link-local ranges.
dc_mc=169.254.10.1
dc_mk=169.254.10.2
dc_vpn_mc=169.254.20.1

export ProgramData=$thu_muc_tam/ProgramData
thu_muc_du_lieu=$ProgramData/RED-EDO

# The program, as the server's administrator runs it, in the server namespace
# with the WireGuard stand-ins installed and sc on its search path.
zek() {
  ip netns exec "$ns_mc" env ZEKVPN_WIREGUARD_DIR="$cong_cu" PATH="$cong_cu:$PATH" \
    timeout 30 "$zekvpn" "$@"
}
dump() { ip netns exec "$ns_mc" "$cong_cu/wg.exe" show "$tunnel" dump; }
# Field $2 (counting from 1) of the dump line of peer $1; empty when absent.
truong_peer() { dump | awk -F'\t' -v k="$1" -v f="$2" 'NR > 1 && $1 == k { print $f }'; }
# What the dashboard reads (trangThaiWG), run where the server runs.
trang_thai() {
  ip netns exec "$ns_mc" env ZEKVPN_WIREGUARD_DIR="$cong_cu" "$them_may_khach" trang-thai
}
ping_mc() { ip netns exec "$ns_mk" ping -c 1 -W 1 -q "$dc_vpn_mc" >/dev/null 2>&1; }

chan_doan() {
  local ns
  for ns in "$ns_mc" "$ns_mk"; do
    echo "--- $ns" >&2
    ip -n "$ns" address >&2
    ip -n "$ns" route >&2
  done
  wg show "$tunnel" >&2
  wg show "$tunnel_mk" >&2
  tail -n +1 "$ZEKVPN_WIREGUARD_RUN"/*.log >&2
  sed 's/^PrivateKey = .*/PrivateKey = (an)/' "$thu_muc_du_lieu/$tunnel.conf" >&2
}

# --- A fresh configuration, pointed at this run's namespaces ----------------
# The first start creates rededo.json; no WireGuard folder yet, so it touches
# no tunnel.
mkdir -p "$ProgramData"
ZEKVPN_WIREGUARD_DIR="$thu_muc_tam/khong-co" "$zekvpn" --apdung >/dev/null 2>&1
dat "the first start creates rededo.json" test -f "$thu_muc_du_lieu/rededo.json"
python3 - "$thu_muc_du_lieu/rededo.json" "$tunnel" "$dc_vpn_mc" "$dc_mc:$cong" "$cong" <<'PY' ||
import json, sys
path, tunnel, vpn, endpoint, port = sys.argv[1:]
with open(path, encoding="utf-8") as f:
    cfg = json.load(f)
cfg.update(ten_tunnel=tunnel, dia_chi_mc=vpn, diem_cuoi=endpoint, cong_lang=int(port))
with open(path, "w", encoding="utf-8") as f:
    json.dump(cfg, f, ensure_ascii=False, indent=2)
PY
  { echo "FAIL - sua rededo.json"; exit 1; }

tao_khong_gian "$ns_mc"
tao_khong_gian "$ns_mk"
noi_veth "$ns_mc" "$dc_mc/24" "$ns_mk" "$dc_mk/24"

# --- Install with one client --------------------------------------------------
# A Vietnamese name goes into the server file's "# name" line as it is.
IFS=$'\t' read -r id1 dc1 khoa1 < <("$them_may_khach" them "Kế toán Đông Á")
dat "client 1 is added with the first address of the server's range" bang "$dc1" 169.254.20.2

ra=$(zek --apdung 2>&1)
dat "--apdung installs the tunnel" bang "$ra" "Da cai & bat tunnel '$tunnel'."
dat "the installed server file names client 1 in its own letters" \
  grep -qx "# Kế toán Đông Á" "$thu_muc_du_lieu/$tunnel.conf"
dat "the server's tunnel listens on the configured port" \
  bang "$(dump | head -1 | cut -f3)" "$cong"

"$them_may_khach" van-ban "$id1" >"$thu_muc_tam/$tunnel_mk.conf" &&
  chmod 600 "$thu_muc_tam/$tunnel_mk.conf"
dat "client 1's text names the server's endpoint" \
  grep -qx "Endpoint = $dc_mc:$cong" "$thu_muc_tam/$tunnel_mk.conf"
# The client machine imports its text into its own WireGuard.
dat "client 1's text is accepted by WireGuard in the client namespace" \
  ip netns exec "$ns_mk" "$cong_cu/wireguard.exe" /installtunnelservice "$thu_muc_tam/$tunnel_mk.conf"

dat "client 1 reaches the server's VPN address through the tunnel" lap_toi 25 ping_mc
bat_tay1=$(truong_peer "$khoa1" 5)
nhan1=$(truong_peer "$khoa1" 6)
dat "the server's dump shows client 1's handshake" test "${bat_tay1:-0}" -gt 0
tt=$(trang_thai)
dat "the program reads the tunnel as running" bang "$(head -1 <<<"$tt")" "dang chay"
dat "the program reads client 1's handshake time from the dump" \
  bang "$(awk -F'\t' -v k="$khoa1" '$1 == k { print $2 }' <<<"$tt")" "$bat_tay1"

# --- A second client: synchronised, nobody dropped ---------------------------
IFS=$'\t' read -r id2 dc2 khoa2 < <("$them_may_khach" them "may hai")
dat "client 2 gets the next address" bang "$dc2" 169.254.20.3
ra=$(zek --apdung 2>&1)
dat "--apdung on the running tunnel synchronises it" \
  bang "$ra" "Da cap nhat cau hinh (khong lam rot may dang ket noi)."
dat "client 2 is a peer now, not yet connected" bang "$(truong_peer "$khoa2" 5)" 0
dat "client 1 keeps its session: same handshake time" bang "$(truong_peer "$khoa1" 5)" "$bat_tay1"
dat "client 1 keeps its session: its byte counter did not restart" \
  test "$(truong_peer "$khoa1" 6)" -ge "$nhan1"
dat "client 1 still reaches the server" lap_toi 5 ping_mc

# --- Client 1 disabled: its peer and its traffic are gone --------------------
dat "client 1 is disabled in the registry" "$them_may_khach" tat "$id1"
ra=$(zek --apdung 2>&1)
dat "--apdung after disabling synchronises" \
  bang "$ra" "Da cap nhat cau hinh (khong lam rot may dang ket noi)."
dat "client 1's peer is gone from the dump" bang "$(truong_peer "$khoa1" 1)" ""
dat "client 2 stays a peer" bang "$(truong_peer "$khoa2" 1)" "$khoa2"
dat "client 1 no longer reaches the server" khong ping_mc

# --- Removing the tunnel, and installing it again ----------------------------
ra=$(zek --go-tunnel 2>&1)
dat "--go-tunnel removes the tunnel" bang "$ra" "Da go tunnel."
dat "the tunnel's interface is gone" khong ip netns exec "$ns_mc" "$cong_cu/sc" query "WireGuardTunnel\$$tunnel"
dat "the program reads the tunnel as stopped" bang "$(trang_thai)" "dung"
ra=$(zek --apdung 2>&1)
dat "the next --apdung installs it again" bang "$ra" "Da cai & bat tunnel '$tunnel'."
dat "with the enabled client only" bang "$(dump | tail -n +2 | cut -f1)" "$khoa2"

# --- Simultaneous changes: only whole texts reach WireGuard, the last wins ---
# wg.exe in a copy of the tools keeps every text syncconf is handed, and notes
# when two syncconf runs overlap.
cong_cu_ghi=$thu_muc_tam/cong-cu-ghi
cp -a "$cong_cu/." "$cong_cu_ghi/"
cat >"$cong_cu_ghi/wg.exe" <<'SH'
#!/usr/bin/env bash
here=$(dirname "$(readlink -f "$0")")
if [ "${1-}" = syncconf ] && [ $# -eq 3 ]; then
  mkdir "$here/dang" 2>/dev/null || echo chong >>"$here/chong"
  ban=$(mktemp)
  cat "$3" >"$ban" 2>/dev/null
  { stat -c %s "$ban"; cat "$ban"; } >>"$here/syncconf.ghi"
  rm -f "$ban"
  wg "$@"
  ma=$?
  rmdir "$here/dang" 2>/dev/null
  exit $ma
fi
exec wg "$@"
SH
IFS=$'\t' read -r id3 _ khoa3 < <("$them_may_khach" them "may ba")
IFS=$'\t' read -r id4 _ khoa4 < <("$them_may_khach" them "may bon")
# Never changed and stored last: a text cut short loses it.
IFS=$'\t' read -r id5 _ khoa5 < <("$them_may_khach" them "may nam")
dat "three more clients are added" test -n "$id3" -a -n "$id4" -a -n "$id5"
dat "three clients are flipped three times each at once, applying after each" \
  ip netns exec "$ns_mc" env ZEKVPN_WIREGUARD_DIR="$cong_cu_ghi" PATH="$cong_cu_ghi:$PATH" \
  timeout 60 "$them_may_khach" dong-thoi 3 "$id1" "$id3" "$id4"
dat "no two syncconf runs overlapped" test ! -e "$cong_cu_ghi/chong"

# kiem_tra_van_ban GHI JSON KHOA_CUOI: every recorded text is whole (the
# interface, then complete peer blocks ending with the last stored client),
# and the last one holds exactly the enabled clients of rededo.json.
kiem_tra_van_ban() {
  python3 - "$@" <<'PY'
import json, re, sys
ghi, json_path, khoa_cuoi = sys.argv[1:]
data = open(ghi, "rb").read()
texts, i = [], 0
while i < len(data):
    lf = data.index(b"\n", i)
    n = int(data[i:lf])
    texts.append(data[lf + 1:lf + 1 + n].decode("utf-8"))
    i = lf + 1 + n
whole = re.compile(r"\[Interface\]\nPrivateKey = \S+\nListenPort = \d+\n"
                   r"(\n\[Peer\]\n# [^\n]*\nPublicKey = (\S+)\nAllowedIPs = \S+/32\n)*\Z")
if not texts:
    sys.exit("no syncconf run recorded")
for t in texts:
    keys = re.findall(r"^PublicKey = (\S+)$", t, re.M)
    if not whole.match(t) or not keys or keys[-1] != khoa_cuoi:
        sys.exit("a text that is not whole:\n" + t)
with open(json_path, encoding="utf-8") as f:
    cfg = json.load(f)
want = [p["khoa_cong"] for p in cfg["peers"] if p["bat"]]
got = re.findall(r"^PublicKey = (\S+)$", texts[-1], re.M)
if got != want:
    sys.exit("last text %r, enabled in rededo.json %r" % (got, want))
print(" ".join(sorted(want)))
PY
}
bat_cuoi=$(kiem_tra_van_ban "$cong_cu_ghi/syncconf.ghi" "$thu_muc_du_lieu/rededo.json" "$khoa5")
dat "every text syncconf got is whole and the last is the saved record's" test -n "$bat_cuoi"
dat "the tunnel's peers are the enabled clients of rededo.json" \
  bang "$(dump | tail -n +2 | cut -f1 | sort | tr '\n' ' ' | sed 's/ $//')" "$bat_cuoi"
dat "after three flips client 1 is enabled, clients 3 and 4 disabled" \
  bang "$bat_cuoi" "$(printf '%s\n' "$khoa1" "$khoa2" "$khoa5" | sort | tr '\n' ' ' | sed 's/ $//')"
