#!/usr/bin/env python3
"""Figures of the web server of the real executable (Linux build):

  python3 bench/web_bench.py build/linux/zekvpn [--gib N] [--c-wg] [--sizes 253,1000,10000]
  python3 bench/web_bench.py build/linux/zekvpn --real-wg [--clients N]     (root)

First, side by side for 253, 1,000 and 10,000 clients (the larger in a /16),
each with a stand-in wg.exe printing a dump of every peer: start to the first
HTTP answer, the dashboard's median and p99, a search that selects 10, an
add and a lock (with their save and apply, against a stand-in sc that reports
the tunnel installed), resident memory idle (its highest over twelve seconds, a
sweep's period and more, once the history's first sample,
which adds every client, is over) and at its peak under eight
parallel readers, the size of rededo.json, and the stand-in's own cost (the
dump from C: the floor under every dashboard load).

Then, with 253 clients, the dashboard "/" (logged in, status child process included):
median and p99 latency over one kept-alive connection, requests per second
from eight parallel readers; the server's resident memory idle, at its peak
under that load and during the minute after it; a download of an N GiB installer file (default 1) against
`cat FILE > /dev/null`, with the memory growth during it. Prints figures and
asserts nothing; run it on a quiet machine.

--c-wg: the stand-in wg.exe is a minimal C program printing the dump (as the
real `wg` is), compiled with cc, instead of the tests' C++ helper.
--real-wg: only the dashboard, against the real `wg` reading a real
wireguard-go interface with 253 peers (or --clients N, a /16 past 253), brought up by `zekvpn --apdung`
through tools/wireguard-linux inside a network namespace of its own
(namespace "zekbench-XXXXXX", tunnel "zb" + the same hex), removed after.
"""
import base64
import http.client
import json
import os
import re
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from datetime import datetime, timezone

CLIENTS = 253
READERS = 8
SETTLED_KIB = 10 * 1024
# The expiry and quota sweep runs every ten seconds.
IDLE_WINDOW_S = 12


def rss_kib(pid, field="VmRSS"):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


def settle(pid, seconds=60):
    """How the resident memory falls once the load has ended: the time it
    first reads under SETTLED_KIB, else its value a minute later."""
    t0 = time.monotonic()
    first = rss_kib(pid)
    while time.monotonic() - t0 < seconds:
        now = rss_kib(pid)
        if now < SETTLED_KIB:
            return "%.1f MiB at once, %.1f MiB after %.1f s" % (
                first / 1024, now / 1024, time.monotonic() - t0)
        time.sleep(0.5)
    return "%.1f MiB at once, still %.1f MiB after %d s" % (first / 1024, rss_kib(pid) / 1024,
                                                           seconds)


def quiet(pid, limit=20):
    """Waits (at most limit seconds) until the server has used under 20 ms
    of processor time in half a second: the history's first sample of a
    new registry, which adds every client, is over."""
    t0 = time.monotonic()
    last = cpu_ms(pid)[0]
    while time.monotonic() - t0 < limit:
        time.sleep(0.5)
        now = cpu_ms(pid)[0]
        if now - last < 20:
            break
        last = now
    time.sleep(0.3)


def idle_kib(pid, seconds=IDLE_WINDOW_S):
    """The highest resident memory over a window longer than the sweep's
    period, so that what a sweep takes and keeps counts as idle too."""
    t0 = time.monotonic()
    high = 0
    while time.monotonic() - t0 < seconds:
        high = max(high, rss_kib(pid))
        time.sleep(0.05)
    return high


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def key():
    return base64.b64encode(os.urandom(32)).decode()


def address(i):
    """The i-th address handed out in 10.8.0.1/16: the /24 range, then 10.8.1.1 on."""
    if i < 253:
        return "10.8.0.%d" % (i + 2)
    k = i - 253
    return "10.8.%d.%d" % (1 + k // 254, 1 + k % 254)


def make_peers(clients, enabled=lambda i: i % 7 != 0):
    now = datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
    return [{"id": "id%06d" % i, "ten": "May khach %05d" % i, "ghi_chu": "",
             "dia_chi_vpn": address(i), "khoa_rieng": key(), "khoa_cong": key(),
             "bat": enabled(i), "tao": now} for i in range(clients)]


def prepare(exe, tmp, clients=CLIENTS):
    pd = os.path.join(tmp, "pd")
    wg = os.path.join(tmp, "wg")
    os.makedirs(pd)
    os.makedirs(wg)
    env = dict(os.environ, ProgramData=pd, ZEKVPN_WIREGUARD_DIR=wg)
    # The first start, with no WireGuard tools yet: the data folder and its record.
    subprocess.run([exe, "--apdung"], env=env, capture_output=True, timeout=60)
    data = os.path.join(pd, "RED-EDO")
    cfg_path = os.path.join(data, "rededo.json")
    with open(cfg_path) as f:
        cfg = json.load(f)
    peers = make_peers(clients)
    cfg["peers"] = peers
    # A /16 at every size, so that an add finds a free address at 253 too.
    cfg.update(dia_chi_mc="10.8.0.1", mask_mang=16)
    port = free_port()
    cfg["dia_chi_web"] = "127.0.0.1:%d" % port
    with open(cfg_path, "w") as f:
        json.dump(cfg, f)
    # The stand-in wg.exe: an interface line and one line per peer, half of
    # them with a recent handshake.
    t = int(time.time())
    lines = ["%s\t%s\t51820\toff" % (key(), key())]
    for i, p in enumerate(peers):
        hs = t - 30 if i % 2 else 0
        lines.append("%s\t(none)\t203.0.113.%d:51820\t%s/32\t%d\t%d\t%d\toff"
                     % (p["khoa_cong"], i % 250 + 1, p["dia_chi_vpn"], hs, 1000 * i, 2000 * i))
    dump = "\n".join(lines) + "\n"
    # A compiled stand-in (the tests' wg_gia, built beside zekvpn) starts like
    # the real wg.exe would; a shell script costs a second exec and a shell.
    compiled = os.path.join(os.path.dirname(os.path.abspath(exe)), "wg_gia")
    if os.path.exists(compiled):
        shutil.copy(compiled, os.path.join(wg, "wg.exe"))
        with open(os.path.join(wg, "wg.ra"), "w") as f:
            f.write(dump)
    else:
        with open(os.path.join(wg, "dump.txt"), "w") as f:
            f.write(dump)
        with open(os.path.join(wg, "wg.exe"), "w") as f:
            f.write('#!/bin/sh\nexec cat "$(dirname "$0")/dump.txt"\n')
        os.chmod(os.path.join(wg, "wg.exe"), 0o755)
    if "--c-wg" in sys.argv:
        c_standin(wg, dump)
    # sc reports the tunnel installed, so that an apply synchronises it with
    # the stand-in wg.exe as it would a running tunnel.
    sc = os.path.join(wg, "sc")
    with open(sc, "w") as f:
        f.write("#!/bin/sh\necho 'SERVICE_NAME: WireGuardTunnel$rededo'\n"
                "echo '        STATE              : 4  RUNNING'\n")
    os.chmod(sc, 0o755)
    env["PATH"] = wg + ":" + os.environ["PATH"]
    with open(os.path.join(data, "mat-khau-ban-dau.txt")) as f:
        password = re.search(r"Mat khau: (\S+)", f.read()).group(1)
    return env, data, port, password


def login(port, password):
    c = http.client.HTTPConnection("127.0.0.1", port)
    c.request("POST", "/login", "user=admin&pass=" + password,
              {"Content-Type": "application/x-www-form-urlencoded"})
    r = c.getresponse()
    r.read()
    return re.match(r"(rededo_sess=[0-9a-f]+)", r.getheader("Set-Cookie")).group(1)


def dashboard(port, cookie, n, path="/"):
    c = http.client.HTTPConnection("127.0.0.1", port)
    times = []
    for _ in range(n):
        t0 = time.perf_counter()
        c.request("GET", path, headers={"Cookie": cookie})
        r = c.getresponse()
        body = r.read()
        times.append(time.perf_counter() - t0)
        assert r.status == 200 and len(body) > 1000, r.status
    c.close()
    return times


def arg(name, default):
    return sys.argv[sys.argv.index(name) + 1] if name in sys.argv else default


def start_server(exe, env, port):
    """Starts the server; returns it and the seconds to its first HTTP answer."""
    t0 = time.perf_counter()
    proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    while time.perf_counter() - t0 < 120:
        try:
            c = http.client.HTTPConnection("127.0.0.1", port, timeout=5)
            c.request("GET", "/login")
            c.getresponse().read()
            c.close()
            return proc, time.perf_counter() - t0
        except OSError:
            time.sleep(0.01)
    raise RuntimeError("the server did not answer")


def post_times(port, cookie, n, path, fields):
    """n POSTs of a same-site form, each a fields(i) dict; their times."""
    import urllib.parse
    c = http.client.HTTPConnection("127.0.0.1", port)
    times = []
    for i in range(n):
        t0 = time.perf_counter()
        c.request("POST", path, urllib.parse.urlencode(fields(i)),
                  {"Cookie": cookie, "Content-Type": "application/x-www-form-urlencoded",
                   "Origin": "http://127.0.0.1:%d" % port})
        r = c.getresponse()
        r.read()
        times.append(time.perf_counter() - t0)
        assert r.status == 303, r.status
    c.close()
    return times


def pct(times, p):
    times = sorted(times)
    return times[min(len(times) - 1, max(0, int(len(times) * p) - 1))] * 1000


def one_size(exe, clients):
    """The figures of one client count; a dict of name -> text."""
    tmp = tempfile.mkdtemp(prefix="zekbench-")
    proc = None
    try:
        env, data, port, password = prepare(exe, tmp, clients)
        proc, start_s = start_server(exe, env, port)
        cookie = login(port, password)
        loads = 300 if clients <= 1000 else 150
        dashboard(port, cookie, 10)  # warm-up
        quiet(proc.pid)
        idle = idle_kib(proc.pid)
        cpu = {}

        def timed(name, n, f):
            # Processor time per call, the server's own and its children's:
            # steadier than wall time on a busy machine.
            own0, kids0 = cpu_ms(proc.pid)
            t = f()
            own1, kids1 = cpu_ms(proc.pid)
            cpu[name] = "%.1f/%.1f" % ((own1 - own0) / n, (kids1 - kids0) / n)
            return t

        page = timed("dashboard", loads, lambda: dashboard(port, cookie, loads))
        # "khach 0001" selects May khach 00010 .. 00019.
        search = timed("search", loads, lambda: dashboard(port, cookie, loads, "/?q=khach+0001"))
        peak = [0]
        stop = threading.Event()

        def sample():
            while not stop.is_set():
                peak[0] = max(peak[0], rss_kib(proc.pid))
                time.sleep(0.01)

        s = threading.Thread(target=sample)
        s.start()
        ws = [threading.Thread(target=dashboard, args=(port, cookie, 30)) for _ in range(READERS)]
        for w in ws:
            w.start()
        for w in ws:
            w.join()
        stop.set()
        s.join()
        add = timed("add", 20, lambda: post_times(port, cookie, 20, "/them",
                                                  lambda i: {"ten": "Them %d" % i}))
        lock = timed("lock", 20, lambda: post_times(port, cookie, 20, "/tat",
                                                    lambda i: {"id": "id%06d" % (i * 7 + 1)}))
        size = os.path.getsize(os.path.join(data, "rededo.json"))
        wg_exe = os.path.join(env["ZEKVPN_WIREGUARD_DIR"], "wg.exe")
        t0 = time.perf_counter()
        for _ in range(30):
            subprocess.run([wg_exe, "show", "rededo", "dump"], stdout=subprocess.DEVNULL)
        dump_ms = (time.perf_counter() - t0) / 30 * 1000
        return {
            "start to first answer (s)": "%.2f" % start_s,
            "dashboard p50 (ms)": "%.2f" % pct(page, 0.5),
            "dashboard p99 (ms)": "%.2f" % pct(page, 0.99),
            "search selecting 10, p50 (ms)": "%.2f" % pct(search, 0.5),
            "add one client, p50 (ms)": "%.2f" % pct(add, 0.5),
            "lock one client, p50 (ms)": "%.2f" % pct(lock, 0.5),
            "processor ms, server/child: page": cpu["dashboard"],
            "  search selecting 10": cpu["search"],
            "  add one client": cpu["add"],
            "  lock one client": cpu["lock"],
            "memory idle, highest over %d s (MiB)" % IDLE_WINDOW_S: "%.1f" % (idle / 1024),
            "memory peak, 8 readers (MiB)": "%.1f" % (peak[0] / 1024),
            "rededo.json (KiB)": "%.0f" % (size / 1024),
            "the dump alone from Python (ms)": "%.2f" % dump_ms,
        }
    finally:
        if proc:
            proc.kill()
            proc.wait()
        shutil.rmtree(tmp, ignore_errors=True)


def sizes_main(exe):
    sizes = [int(x) for x in arg("--sizes", "253,1000,10000").split(",")]
    rows = [one_size(exe, n) for n in sizes]
    print("%-34s" % ("clients" + (" (C stand-in wg.exe)" if "--c-wg" in sys.argv else ""))
          + "".join("%12d" % n for n in sizes))
    for name in rows[0]:
        print("%-34s" % name + "".join("%12s" % r[name] for r in rows))
    if len(sizes) > 1:
        base, top = rows[0], rows[-1]
        print("ratios: dashboard p50 %d/%d = %.2f; search at %d / unfiltered page at %d = %.2f"
              % (sizes[-1], sizes[0], float(top["dashboard p50 (ms)"]) /
                 float(base["dashboard p50 (ms)"]), sizes[-1], sizes[0],
                 float(top["search selecting 10, p50 (ms)"]) / float(base["dashboard p50 (ms)"])))


def main():
    exe = os.path.abspath(sys.argv[1])
    if "--real-wg" in sys.argv:
        return real_wg_main(exe)
    sizes_main(exe)
    if "--sizes-only" in sys.argv:
        return
    gib = int(sys.argv[sys.argv.index("--gib") + 1]) if "--gib" in sys.argv else 1
    tmp = tempfile.mkdtemp(prefix="zekbench-")
    proc = None
    try:
        env, data, port, password = prepare(exe, tmp)
        proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        for _ in range(600):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)
        cookie = login(port, password)
        dashboard(port, cookie, 20)  # warm-up
        time.sleep(0.5)
        idle = rss_kib(proc.pid)

        times = sorted(dashboard(port, cookie, 500))
        med = statistics.median(times) * 1000
        p99 = times[int(len(times) * 0.99) - 1] * 1000
        print("dashboard / with %d clients: median %.2f ms, p99 %.2f ms (one connection)"
              % (CLIENTS, med, p99))
        if "--c-wg" in sys.argv:
            print_cpu_per_load(proc.pid, port, cookie)

        login_page = statistics.median(dashboard(port, "", 300, "/login")) * 1000
        t0 = time.perf_counter()
        for _ in range(50):
            subprocess.run([os.path.join(env["ZEKVPN_WIREGUARD_DIR"], "wg.exe")],
                           stdout=subprocess.DEVNULL)
        child = (time.perf_counter() - t0) / 50 * 1000
        print("for comparison: /login page median %.2f ms; one start of the stand-in "
              "wg.exe from Python %.2f ms" % (login_page, child))

        done = []
        peak = [0]
        stop = threading.Event()

        def sample():
            while not stop.is_set():
                peak[0] = max(peak[0], rss_kib(proc.pid))
                time.sleep(0.02)

        def worker():
            done.append(len(dashboard(port, cookie, 200)))

        s = threading.Thread(target=sample)
        s.start()
        t0 = time.perf_counter()
        ws = [threading.Thread(target=worker) for _ in range(READERS)]
        for w in ws:
            w.start()
        for w in ws:
            w.join()
        elapsed = time.perf_counter() - t0
        stop.set()
        s.join()
        print("dashboard / throughput: %.0f requests/s (%d connections, %d requests)"
              % (sum(done) / elapsed, READERS, sum(done)))
        print("resident memory: idle %.1f MiB, peak under load %.1f MiB"
              % (idle / 1024, peak[0] / 1024))
        after = settle(proc.pid)
        print("after the load: %s" % after)

        big = os.path.join(data, "bo-cai", "lon.bin")
        os.makedirs(os.path.dirname(big), exist_ok=True)
        size = gib << 30
        with open(big, "wb") as f:
            chunk = os.urandom(1 << 20)
            for _ in range(size >> 20):
                f.write(chunk)
        t0 = time.perf_counter()
        subprocess.run("cat '%s' > /dev/null" % big, shell=True, check=True)
        cat_s = time.perf_counter() - t0

        before = rss_kib(proc.pid)
        peak = [before]
        stop.clear()
        s = threading.Thread(target=sample)
        s.start()
        sock = socket.create_connection(("127.0.0.1", port))
        sock.sendall(("GET /bocai/lon.bin HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nCookie: %s\r\n"
                      "Connection: close\r\n\r\n" % (port, cookie)).encode())
        buf = bytearray(1 << 20)
        got = 0
        t0 = time.perf_counter()
        while True:
            n = sock.recv_into(buf)
            if n == 0:
                break
            got += n
        dl_s = time.perf_counter() - t0
        sock.close()
        stop.set()
        s.join()
        assert got > size, got
        print("download of %d GiB: %.0f MiB/s (cat > /dev/null: %.0f MiB/s, ratio %.2f); "
              "memory growth %.1f MiB" % (gib, size / dl_s / 2**20, size / cat_s / 2**20,
                                          cat_s / dl_s, (peak[0] - before) / 1024))
    finally:
        if proc:
            proc.kill()
            proc.wait()
        shutil.rmtree(tmp, ignore_errors=True)


# --- processor time per dashboard load (with --c-wg and --real-wg) ---

def cpu_ms(pid):
    """(own, waited-for children) processor time of pid so far, in ms."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    tick = os.sysconf("SC_CLK_TCK")
    return ((int(fields[11]) + int(fields[12])) * 1000 / tick,
            (int(fields[13]) + int(fields[14])) * 1000 / tick)


def print_cpu_per_load(pid, port, cookie, n=500):
    """The server's own processor time per dashboard load and its status
    child's: steadier than wall time on a busy machine."""
    own0, kids0 = cpu_ms(pid)
    dashboard(port, cookie, n)
    own1, kids1 = cpu_ms(pid)
    print("processor time per dashboard load: server %.2f ms, status child %.2f ms (%d loads)"
          % ((own1 - own0) / n, (kids1 - kids0) / n, n))


# --- the minimal C stand-in (--c-wg) ---

C_WG = r"""
#include <fcntl.h>
#include <unistd.h>
#include <string.h>
int main(int argc, char** argv) {
  static char buf[1 << 16];
  int fd;
  /* Like wg: only "show" prints; syncconf answers nothing. */
  if (argc > 1 && strcmp(argv[1], "show") != 0) return 0;
  fd = open(DUMP, O_RDONLY);
  ssize_t n;
  if (fd < 0) return 1;
  while ((n = read(fd, buf, sizeof buf)) > 0) write(1, buf, (size_t)n);
  return 0;
}
"""


def c_standin(wg, dump):
    """wg.exe becomes a compiled C program printing dump (ignores arguments)."""
    path = os.path.join(wg, "dump.txt")
    with open(path, "w") as f:
        f.write(dump)
    src = os.path.join(wg, "wg.c")
    with open(src, "w") as f:
        f.write(C_WG)
    exe = os.path.join(wg, "wg.exe")
    if os.path.exists(exe):
        os.remove(exe)
    subprocess.run(["cc", "-O2", "-DDUMP=%s" % json.dumps(path), "-o", exe, src], check=True)


# --- the real wg on a real wireguard-go interface (--real-wg) ---

CLONE_NEWNET = 0x40000000


def enter_netns(name):
    """Moves this (single-threaded) process into network namespace name."""
    import ctypes
    libc = ctypes.CDLL(None, use_errno=True)
    fd = os.open("/var/run/netns/" + name, os.O_RDONLY)
    try:
        if libc.setns(fd, CLONE_NEWNET) != 0:
            raise OSError(ctypes.get_errno(), "setns " + name)
    finally:
        os.close(fd)


def prepare_real_wg(exe, tmp, tunnel, clients):
    pd = os.path.join(tmp, "pd")
    os.makedirs(pd)
    tools = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools",
                         "wireguard-linux")
    tools = os.path.abspath(tools)
    run = os.path.join(tmp, "run")
    os.makedirs(run)
    env = dict(os.environ, ProgramData=pd, ZEKVPN_WIREGUARD_DIR=tools,
               ZEKVPN_WIREGUARD_RUN=run, PATH=tools + ":" + os.environ["PATH"])
    # The first start without WireGuard: the data folder and its record.
    subprocess.run([exe, "--apdung"], env=dict(env, ZEKVPN_WIREGUARD_DIR=tmp),
                   capture_output=True, timeout=60)
    data = os.path.join(pd, "RED-EDO")
    cfg_path = os.path.join(data, "rededo.json")
    with open(cfg_path) as f:
        cfg = json.load(f)
    cfg["peers"] = make_peers(clients, lambda i: True)
    cfg.update(ten_tunnel=tunnel, dia_chi_mc="10.8.0.1", mask_mang=24 if clients <= 253 else 16,
               cong_lang=51820)
    port = free_port()
    cfg["dia_chi_web"] = "127.0.0.1:%d" % port
    with open(cfg_path, "w") as f:
        json.dump(cfg, f)
    t0 = time.perf_counter()
    r = subprocess.run([exe, "--apdung"], env=env, capture_output=True, text=True, timeout=600)
    print("zekvpn --apdung installing the tunnel with %d peers: %.2f s"
          % (clients, time.perf_counter() - t0))
    if r.returncode != 0:
        raise RuntimeError("zekvpn --apdung: " + r.stdout + r.stderr)
    with open(os.path.join(data, "mat-khau-ban-dau.txt")) as f:
        password = re.search(r"Mat khau: (\S+)", f.read()).group(1)
    return env, port, password


def stop_wireguard_go(run):
    """Kills a wireguard-go of this run that --go-tunnel left behind."""
    for name in os.listdir(run) if os.path.isdir(run) else []:
        if not name.endswith(".pid"):
            continue
        try:
            with open(os.path.join(run, name)) as f:
                pid = int(f.read().strip())
            with open("/proc/%d/comm" % pid) as f:
                if f.read().strip() == "wireguard-go":
                    os.kill(pid, 9)
        except (OSError, ValueError):
            pass


def real_wg_main(exe):
    if os.geteuid() != 0 or not shutil.which("wireguard-go") or not shutil.which("wg"):
        sys.exit("--real-wg needs root, wireguard-go and wg (scripts/setup.sh)")
    clients = int(arg("--clients", CLIENTS))
    tag = os.urandom(3).hex()
    ns, tunnel = "zekbench-" + tag, "zb" + tag
    tmp = tempfile.mkdtemp(prefix="zekbench-")
    subprocess.run(["ip", "netns", "add", ns], check=True)
    proc = None
    env = None
    try:
        enter_netns(ns)
        subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
        env, port, password = prepare_real_wg(exe, tmp, tunnel, clients)
        dump = subprocess.run(["wg", "show", tunnel, "dump"], capture_output=True, text=True,
                              check=True).stdout
        peers = len(dump.splitlines()) - 1
        t0 = time.perf_counter()
        for _ in range(50):
            subprocess.run(["wg", "show", tunnel, "dump"], stdout=subprocess.DEVNULL)
        wg_ms = (time.perf_counter() - t0) / 50 * 1000
        proc = subprocess.Popen([exe], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        for _ in range(600):
            try:
                socket.create_connection(("127.0.0.1", port), timeout=1).close()
                break
            except OSError:
                time.sleep(0.05)
        cookie = login(port, password)
        dashboard(port, cookie, 20)  # warm-up
        times = sorted(dashboard(port, cookie, 500))
        print("dashboard / with %d clients, real wg on wireguard-go (%d peers): "
              "median %.2f ms, p99 %.2f ms (one connection)"
              % (clients, peers, statistics.median(times) * 1000,
                 times[int(len(times) * 0.99) - 1] * 1000))
        print("for comparison: `wg show %s dump` from Python %.2f ms" % (tunnel, wg_ms))
        print_cpu_per_load(proc.pid, port, cookie)
    finally:
        if proc:
            proc.kill()
            proc.wait()
        if env:
            subprocess.run([exe, "--go-tunnel"], env=env, capture_output=True, timeout=60)
        stop_wireguard_go(os.path.join(tmp, "run"))
        subprocess.run(["ip", "netns", "del", ns])
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    main()
