# Plumbing shared by the real-WireGuard tests: network namespaces of this run,
# a veth pair between them, and a cleanup that always runs.
#
# Every name is unique per run: the WireGuard control sockets in
# /var/run/wireguard are shared by all namespaces, and other runs may be going
# on beside this one. Test traffic stays inside these namespaces, on
# link-local 169.254.x.y addresses.

MA_BO_QUA=77

# Skips (status 77) where namespaces and tun devices cannot be had.
bo_qua_neu_khong_the() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: can quyen root de tao network namespace"
    exit $MA_BO_QUA
  fi
  if [ ! -c /dev/net/tun ]; then
    echo "SKIP: khong co /dev/net/tun cho wireguard-go"
    exit $MA_BO_QUA
  fi
}

# can_lenh CMD...: every command is on the search path (scripts/setup.sh
# installs them), or the test fails saying which is missing.
can_lenh() {
  local thieu=() c
  for c in "$@"; do command -v "$c" >/dev/null || thieu+=("$c"); done
  ((${#thieu[@]} == 0)) && return 0
  echo "FAIL - thieu lenh: ${thieu[*]} (scripts/setup.sh cai chung)"
  exit 1
}

# Sets: ma (6 hex digits of this run), thu_muc_tam, and the run folder of the
# WireGuard stand-ins, so that cleanup finds every wireguard-go they start.
khoi_tao_lan_chay() {
  ma=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
  thu_muc_tam=$(mktemp -d "${TMPDIR:-/tmp}/zek-wg-XXXXXX")
  export ZEKVPN_WIREGUARD_RUN=$thu_muc_tam/run
  mkdir -p "$ZEKVPN_WIREGUARD_RUN"
  khong_gian_cua_lan=()
  trap don_dep EXIT
  trap 'exit 1' INT TERM
}

# Stops every wireguard-go of this run, then removes the namespaces (removing
# a namespace alone would leave the process and its socket behind).
don_dep() {
  local f pid ten ns
  for f in "$ZEKVPN_WIREGUARD_RUN"/*.pid; do
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    [[ $pid =~ ^[0-9]+$ ]] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = wireguard-go ] &&
      kill -TERM "$pid" 2>/dev/null
  done
  for f in "$ZEKVPN_WIREGUARD_RUN"/*.pid; do
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    ten=$(basename "$f" .pid)
    [[ $pid =~ ^[0-9]+$ ]] || continue
    for _ in $(seq 40); do con_song "$pid" || break; sleep 0.05; done
    if con_song "$pid" && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = wireguard-go ]; then
      kill -KILL "$pid" 2>/dev/null
      rm -f "/var/run/wireguard/$ten.sock"
    fi
  done
  for ns in "${khong_gian_cua_lan[@]}"; do ip netns del "$ns" 2>/dev/null; done
  rm -rf "$thu_muc_tam"
}

# True while process $1 runs; a zombie (nobody reaps orphans here) is gone.
con_song() {
  local trang_thai
  trang_thai=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$trang_thai" ] && [ "$trang_thai" != Z ]
}

tao_khong_gian() {
  ip netns add "$1" || { echo "FAIL: khong tao duoc namespace $1"; exit 1; }
  khong_gian_cua_lan+=("$1")
  ip -n "$1" link set lo up
}

# noi_veth NS1 ADDR1/LEN NS2 ADDR2/LEN: a veth pair between two namespaces.
noi_veth() {
  local a="zv${ma}a" b="zv${ma}b"
  ip link add "$a" type veth peer name "$b" &&
    ip link set "$a" netns "$1" && ip link set "$b" netns "$3" &&
    ip -n "$1" address add "$2" dev "$a" && ip -n "$3" address add "$4" dev "$b" &&
    ip -n "$1" link set "$a" up && ip -n "$3" link set "$b" up ||
    { echo "FAIL: khong noi duoc veth"; exit 1; }
}

# dat "what is checked" COMMAND...: the check holds, or the test ends here
# (after the test's own chan_doan, when it has one, shows what it knows).
dat() {
  local mo_ta=$1
  shift
  if "$@"; then
    echo "ok - $mo_ta"
  else
    echo "FAIL - $mo_ta"
    declare -F chan_doan >/dev/null && chan_doan
    exit 1
  fi
}

# lap_toi N COMMAND...: retries COMMAND up to N times, 0.2 s apart.
lap_toi() {
  local n=$1
  shift
  for _ in $(seq "$n"); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

khong() { ! "$@"; }

bang() { [ "$1" = "$2" ] || { echo "  mong doi: '$2'" >&2; echo "  nhan duoc: '$1'" >&2; return 1; }; }
