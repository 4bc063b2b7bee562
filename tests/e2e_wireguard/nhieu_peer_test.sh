#!/usr/bin/env bash
# Ten thousand clients on real WireGuard: `zekvpn --apdung` installs a tunnel
# whose address carries the /18 of the record, hands all 10,000 enabled
# peers to `wg syncconf` (its time is printed), and a wider mask saved later
# reaches the interface by installing the tunnel again.
# Usage: nhieu_peer_test.sh ZEKVPN TOOLS_DIR
set -uo pipefail
zekvpn=$(readlink -f "$1")
cong_cu=$(readlink -f "$2")
. "$(dirname "$0")/khong_gian.sh"
bo_qua_neu_khong_the
can_lenh ip wg wg-quick wireguard-go setsid timeout python3
khoi_tao_lan_chay

ns_mc="zk-${ma}-nm"
tunnel="zn${ma}"
so_may=10000

export ProgramData=$thu_muc_tam/ProgramData
thu_muc_du_lieu=$ProgramData/RED-EDO

zek() {
  ip netns exec "$ns_mc" env ZEKVPN_WIREGUARD_DIR="$cong_cu" PATH="$cong_cu:$PATH" \
    timeout 300 "$zekvpn" "$@"
}
so_peer() { ip netns exec "$ns_mc" wg show "$tunnel" peers | wc -l; }
dia_chi_giao_dien() {
  ip -n "$ns_mc" -o -4 address show dev "$tunnel" | awk '{ print $4 }'
}
chan_doan() {
  ip -n "$ns_mc" address >&2
  tail -n +1 "$ZEKVPN_WIREGUARD_RUN"/*.log >&2
}

# sua_cau_hinh MASK N: the record's tunnel, network 10.30.0.1/MASK and N
# clients in the order the program hands addresses out, every seventh locked.
sua_cau_hinh() {
  python3 - "$thu_muc_du_lieu/rededo.json" "$tunnel" "$1" "$2" <<'PY'
import base64, json, os, sys
path, tunnel, mask, n = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
with open(path, encoding="utf-8") as f:
    cfg = json.load(f)
def dia_chi(i):
    if i < 253:
        return "10.30.0.%d" % (i + 2)
    k = i - 253
    return "10.30.%d.%d" % (1 + k // 254, 1 + k % 254)
def khoa():
    return base64.b64encode(os.urandom(32)).decode()
peers = cfg.get("peers") or []
for i in range(len(peers), n):
    peers.append({"id": "id%05d" % i, "ten": "May %05d" % i, "ghi_chu": "",
                  "dia_chi_vpn": dia_chi(i), "khoa_rieng": khoa(), "khoa_cong": khoa(),
                  "bat": i % 7 != 3, "tao": "2024-01-01T00:00:00Z"})
cfg.update(ten_tunnel=tunnel, dia_chi_mc="10.30.0.1", mask_mang=mask, cong_lang=51998,
           peers=peers)
with open(path, "w", encoding="utf-8") as f:
    json.dump(cfg, f)
PY
}

mkdir -p "$ProgramData"
ZEKVPN_WIREGUARD_DIR="$thu_muc_tam/khong-co" "$zekvpn" --apdung >/dev/null 2>&1
dat "the first start creates rededo.json" test -f "$thu_muc_du_lieu/rededo.json"
tao_khong_gian "$ns_mc"

# --- Install with a few clients, then synchronise ten thousand ---------------
dat "a /18 record with 3 clients" sua_cau_hinh 18 3
ra=$(zek --apdung 2>&1)
dat "--apdung installs the tunnel ($ra)" grep -q "Da cai & bat tunnel" <<<"$ra"
dat "the interface carries 10.30.0.1/18" test "$(dia_chi_giao_dien)" = 10.30.0.1/18

dat "the record grows to $so_may clients" sua_cau_hinh 18 "$so_may"
bat=$(python3 -c "print(sum(1 for i in range($so_may) if i % 7 != 3))")
dau=$(date +%s%N)
ra=$(zek --apdung 2>&1)
ms=$((($(date +%s%N) - dau) / 1000000))
echo "# zekvpn --apdung with $so_may clients ($bat enabled) through wg syncconf: ${ms} ms"
dat "--apdung synchronises ($ra)" grep -q "khong lam rot may dang ket noi" <<<"$ra"
dat "WireGuard holds every enabled peer ($(so_peer) of $bat)" test "$(so_peer)" -eq "$bat"
# Each enabled client's key is a peer; no locked one is.
python3 - "$thu_muc_du_lieu/rededo.json" <(ip netns exec "$ns_mc" wg show "$tunnel" peers) <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    peers = json.load(f)["peers"]
with open(sys.argv[2]) as f:
    live = set(f.read().split())
want = {p["khoa_cong"] for p in peers if p["bat"]}
sys.exit(0 if live == want else 1)
PY
dat "the peers are exactly the enabled clients" test $? -eq 0
# The peer with the highest address was handed its /32.
cuoi=$(python3 -c "
import json; p = json.load(open('$thu_muc_du_lieu/rededo.json'))['peers']
print([x for x in p if x['bat']][-1]['khoa_cong'])")
dat "the last client's allowed address" \
  grep -q "10.30.39.94/32" <(ip netns exec "$ns_mc" wg show "$tunnel" allowed-ips | grep -F "$cuoi")

# --- A wider mask reaches the interface ----------------------------------------
python3 - "$thu_muc_du_lieu/rededo.json" <<'PY'
import json, sys
with open(sys.argv[1], encoding="utf-8") as f:
    cfg = json.load(f)
cfg["mask_mang"] = 16
with open(sys.argv[1], "w", encoding="utf-8") as f:
    json.dump(cfg, f)
PY
dau=$(date +%s%N)
ra=$(zek --apdung 2>&1)
ms=$((($(date +%s%N) - dau) / 1000000))
echo "# zekvpn --apdung installing the tunnel again with $bat peers: ${ms} ms"
dat "a new mask installs the tunnel again ($ra)" grep -q "Da cai lai tunnel '$tunnel'" <<<"$ra"
dat "the interface carries 10.30.0.1/16" test "$(dia_chi_giao_dien)" = 10.30.0.1/16
dat "WireGuard still holds every enabled peer" test "$(so_peer)" -eq "$bat"
zek --go-tunnel >/dev/null 2>&1
echo "PASS"
