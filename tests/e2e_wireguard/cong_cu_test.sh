#!/usr/bin/env bash
# The Linux stand-ins for WireGuard for Windows' tools and sc answer the way
# the program relies on: exit statuses, the words of sc's answer, a tunnel
# that is up after install and fully gone after uninstall, and failures that
# leave nothing half made behind.
# Usage: cong_cu_test.sh TOOLS_DIR
set -uo pipefail
cong_cu=$(readlink -f "$1")
. "$(dirname "$0")/khong_gian.sh"
bo_qua_neu_khong_the
can_lenh ip wg wg-quick wireguard-go setsid timeout pgrep
khoi_tao_lan_chay

ns="zk-${ma}-a"
tao_khong_gian "$ns"
trong() { ip netns exec "$ns" "$@"; }

ten="zt${ma}"
file="$thu_muc_tam/$ten.conf"
khoa=$(wg genkey)
viet_cau_hinh() {
  printf '[Interface]\nPrivateKey = %s\nAddress = 169.254.20.1/24\nListenPort = 51820\n' "$1" >"$file"
  printf '\n[Peer]\n# may mot\nPublicKey = %s\nAllowedIPs = 169.254.20.2/32\n' \
    "$(wg genkey | wg pubkey)" >>"$file"
  chmod 600 "$file"
}

# sc: "SERVICE_NAME" and "STATE" exactly while the tunnel exists.
sc_ra() { trong "$cong_cu/sc" query "WireGuardTunnel\$$ten" 2>&1; }
khong_co_tunnel() {
  local ra ma_thoat
  ra=$(sc_ra)
  ma_thoat=$?
  [ "$ma_thoat" -eq 1 ] && [ -z "$ra" ] && ! trong ip link show dev "$ten" >/dev/null 2>&1 &&
    ! trong "$cong_cu/wg.exe" show "$ten" dump >/dev/null 2>&1 &&
    [ ! -e "/var/run/wireguard/$ten.sock" ] && ! pgrep -x wireguard-go -a | grep -qw "$ten"
}
dat "sc query of a tunnel never installed: exit 1, no output" khong_co_tunnel

# The program reads the install's output to its end: the tunnel process must
# not keep that pipe open.
cai() { timeout 20 bash -c 'set -o pipefail; "$@" 2>&1 | cat' _ ip netns exec "$ns" "$cong_cu/wireguard.exe" /installtunnelservice "$@"; }

viet_cau_hinh "khong-phai-khoa"
ra=$(cai "$file")
dat "install of a file WireGuard rejects fails" test $? -ne 0
dat "the rejected install leaves no interface, process or socket" khong_co_tunnel

cp "$file" "$thu_muc_tam/$ten.txt"
dat "install of a file not named .conf fails" khong cai "$thu_muc_tam/$ten.txt"
dat "install of a missing file fails" khong cai "$thu_muc_tam/khong-co/$ten.conf"
dat "sc query still finds nothing" khong_co_tunnel

viet_cau_hinh "$khoa"
ra=$(cai "$file")
dat "install returns 0 with its output closed" test $? -eq 0
dang_chay() {
  local ra
  ra=$(sc_ra) && [[ $ra == *"SERVICE_NAME: WireGuardTunnel\$$ten"* && $ra == *"STATE"*"RUNNING"* ]]
}
dat "sc query shows SERVICE_NAME and a running STATE" dang_chay
dump=$(trong "$cong_cu/wg.exe" show "$ten" dump)
dat "wg.exe show dump answers with the file's key and port" \
  bang "$(head -1 <<<"$dump" | cut -f1,3)" "$khoa"$'\t'"51820"
dat "wg.exe show dump lists the peer with its allowed address and no handshake" \
  bang "$(sed -n 2p <<<"$dump" | cut -f4,5)" "169.254.20.2/32"$'\t'"0"
co_dia_chi() { trong ip -4 address show dev "$ten" | grep -q "inet 169.254.20.1/24"; }
dat "the Address line is on the interface" co_dia_chi
da_bat() { trong ip link show dev "$ten" | grep -q ",UP"; }
dat "the interface is up" da_bat
chi_trong_ns() { ! ip link show dev "$ten" >/dev/null 2>&1 && ! "$cong_cu/sc" query "WireGuardTunnel\$$ten"; }
dat "the tunnel lives in the caller's namespace only" chi_trong_ns

pid=$(cat "$ZEKVPN_WIREGUARD_RUN/$ten.pid")
dat "a second install of the same tunnel fails" khong cai "$file"
nhu_cu() { con_song "$pid" && [ "$(cat "$ZEKVPN_WIREGUARD_RUN/$ten.pid")" = "$pid" ] && dang_chay; }
dat "and leaves the running tunnel as it was" nhu_cu

# syncconf passes straight to wg: an empty peer list empties the tunnel.
printf '[Interface]\nPrivateKey = %s\nListenPort = 51820\n' "$khoa" >"$thu_muc_tam/$ten.sync.conf"
dat "wg.exe syncconf returns 0" trong "$cong_cu/wg.exe" syncconf "$ten" "$thu_muc_tam/$ten.sync.conf"
dat "and the peer is gone" bang "$(trong "$cong_cu/wg.exe" show "$ten" peers)" ""

dat "uninstall returns 0" trong "$cong_cu/wireguard.exe" /uninstalltunnelservice "$ten"
dat "after uninstall no interface, process or socket is left" khong_co_tunnel
dat "the tunnel's process has ended" khong con_song "$pid"
dat "uninstall of a tunnel not installed fails" \
  khong trong "$cong_cu/wireguard.exe" /uninstalltunnelservice "$ten"

# The program may apply from several requests at once: of two installs at the
# same moment one wins, and the loser must not take the winner's tunnel down.
cai "$file" & cai_1=$!
cai "$file" & cai_2=$!
wait $cai_1; ma_1=$?
wait $cai_2; ma_2=$?
dat "of two installs at once exactly one succeeds" test $((ma_1 == 0 ? 1 : 0)) -ne $((ma_2 == 0 ? 1 : 0))
dat "and the tunnel is up afterwards" dang_chay
dat "uninstall after it returns 0" trong "$cong_cu/wireguard.exe" /uninstalltunnelservice "$ten"
dat "and leaves nothing behind" khong_co_tunnel
