# Shared by the WireGuard stand-ins: where a tunnel's process is recorded and
# how it is stopped.
thu_muc_chay=${ZEKVPN_WIREGUARD_RUN:-/run/zekvpn-wireguard}

# Interface names the kernel and wg-quick accept (also a safe file name).
ten_hop_le() { [[ $1 =~ ^[a-zA-Z0-9_=+.-]{1,15}$ ]]; }

# True while process $1 runs (a zombie left for a reaper that never comes
# counts as gone).
con_song() {
  local trang_thai
  trang_thai=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
  [ -n "$trang_thai" ] && [ "$trang_thai" != Z ]
}

# Stops tunnel $1's wireguard-go (only if the recorded pid still is one) and
# removes what is left of its interface. Bounded. wireguard-go removes its
# control socket itself; only after a forced kill is it ours to remove (the
# socket folder is shared by every namespace, so never otherwise).
dung() {
  local ten=$1 pid=""
  [ -f "$thu_muc_chay/$ten.pid" ] && pid=$(cat "$thu_muc_chay/$ten.pid")
  if [[ $pid =~ ^[0-9]+$ ]] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = wireguard-go ] &&
    con_song "$pid"; then
    kill -TERM "$pid" 2>/dev/null
    for _ in $(seq 50); do con_song "$pid" || break; sleep 0.05; done
    if con_song "$pid"; then
      kill -KILL "$pid" 2>/dev/null
      rm -f "/var/run/wireguard/$ten.sock"
    fi
  fi
  ip link delete dev "$ten" >/dev/null 2>&1
  rm -f "$thu_muc_chay/$ten.pid"
  return 0
}
