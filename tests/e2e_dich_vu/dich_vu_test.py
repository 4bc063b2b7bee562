#!/usr/bin/env python3
"""Install, run, stop, reinstall and remove the real executable as the service
"REDEDO": with --wine under Wine's real service manager (a prefix of its own),
otherwise under the Linux stand-in manager. netsh and schtasks are recording
stand-ins (dv_ghi_lenh): under Wine in place of Wine's own in the prefix's
system folder (where the program runs system tools from), on Linux first on
the search path.

Usage: dich_vu_test.py [--wine] ZEKVPN DV_TRUY_VAN DV_GHI_LENH
"""
import ctypes
import http.client
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

WINE = "--wine" in sys.argv
EXE, TRUY_VAN, GHI_LENH = [a for a in sys.argv[1:] if a != "--wine"]

SERVICE = "REDEDO"
DESCRIPTION = "ZEK VPN - trang quan tri WireGuard tren may chu (web http://127.0.0.1:8777)"
RULE = "[name=ZEK VPN (WireGuard UDP 51820)]"
TOOL_LINES = {
    "end_task": "schtasks [/end] [/tn] [ZEK VPN]",
    "delete_task": "schtasks [/delete] [/tn] [ZEK VPN] [/f]",
    "delete_rule": "netsh [advfirewall] [firewall] [delete] [rule] " + RULE,
    "add_rule": "netsh [advfirewall] [firewall] [add] [rule] " + RULE +
                " [dir=in] [action=allow] [protocol=UDP] [localport=51820]",
}
INSTALL_CALLS = [TOOL_LINES[k] for k in ("end_task", "delete_task", "delete_rule", "add_rule")]
REMOVE_CALLS = [TOOL_LINES[k] for k in ("end_task", "delete_task", "delete_rule")]


def fail(msg):
    raise AssertionError(msg)


def wait_for(what, probe, timeout=30):
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = probe()
        if last:
            return last
        time.sleep(0.2)
    fail("timed out waiting for %s (last: %r)" % (what, last))


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class WineSide:
    """A prefix of this test's own beside the Windows build, with a
    persistent wineserver for the test's duration."""

    def __init__(self):
        build = os.path.dirname(os.path.abspath(TRUY_VAN))
        self.prefix = os.path.join(build, "e2e-dichvu-prefix")
        # Wine runs its own builtin tools even when system32 holds another
        # program under their names, unless told to load the file there.
        self.env = dict(os.environ, WINEPREFIX=self.prefix, WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=;netsh.exe,schtasks.exe=n")
        self.env.pop("WINEPATH", None)
        drive = os.path.join(self.prefix, "drive_c")
        self.app_dir = os.path.join(drive, "Program Files", "ZEK VPN")
        self.exe_win = "C:\\Program Files\\ZEK VPN\\zekvpn.exe"
        self.bin_dir = os.path.join(drive, "windows", "system32")
        self.download_dir = os.path.join(drive, "zek-tai-ve")
        self.download_exe = "C:\\zek-tai-ve\\zekvpn.exe"
        self.data = os.path.join(drive, "ProgramData", "RED-EDO")
        if not os.path.exists(os.path.join(self.prefix, "system.reg")):
            os.makedirs(self.prefix, exist_ok=True)
            subprocess.run(["wineboot", "--init"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
            subprocess.run(["wineserver", "-w"], env=self.env, timeout=300)
        subprocess.run(["wineserver", "-p"], env=self.env, check=True, timeout=60)
        # The first Wine program starts the prefix's own background processes
        # (services.exe, ...), which keep its output handles: give them none,
        # or every captured run after it would wait for them.
        subprocess.run(["wine", "cmd", "/c", "exit"], env=self.env, stdin=subprocess.DEVNULL,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
        # A service left by an earlier, interrupted run starts with the server.
        self.run(["sc", "stop", SERVICE])
        self.run(["sc", "delete", SERVICE])
        for d in (self.app_dir, self.data, self.download_dir):
            shutil.rmtree(d, ignore_errors=True)
        for f in ("lenh.txt", "netsh.thoat"):
            if os.path.exists(os.path.join(self.bin_dir, f)):
                os.remove(os.path.join(self.bin_dir, f))
        # Wine gives services ProgramData=C:\users\Public (Windows gives
        # C:\ProgramData, as Wine's consoles get): point the service's view at
        # the same data folder, as on Windows.
        public = os.path.join(drive, "users", "Public", "RED-EDO")
        if os.path.islink(public):
            os.unlink(public)
        shutil.rmtree(public, ignore_errors=True)
        os.symlink(self.data, public)
        os.makedirs(self.app_dir)
        shutil.copy(EXE, os.path.join(self.app_dir, "zekvpn.exe"))
        for tool in ("netsh", "schtasks"):
            shutil.copy(GHI_LENH, os.path.join(self.bin_dir, tool + ".exe"))
        # A process that crashes starts the registered debugger: a recorder of
        # ours, whose line in lenh.txt tells the crash.
        shutil.copy(GHI_LENH, os.path.join(self.bin_dir, "sap.exe"))
        key = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion\\AeDebug"
        self.run(["reg", "add", key, "/v", "Debugger", "/d",
                  "C:\\windows\\system32\\sap.exe %ld %ld", "/f"])
        self.run(["reg", "add", key, "/v", "Auto", "/d", "1", "/f"])

    def run(self, args, timeout=120):
        r = subprocess.run(["wine"] + args, env=self.env, capture_output=True, text=True,
                           timeout=timeout, stdin=subprocess.DEVNULL)
        r.stdout = r.stdout.replace("\r", "")
        r.stderr = r.stderr.replace("\r", "")
        return r

    def zekvpn(self, *args):
        return self.run([self.exe_win] + list(args))

    def installed_file(self):
        return os.path.join(self.app_dir, "zekvpn.exe")

    def downloaded(self):
        """A copy of the program in a folder of its own, and a runner of it."""
        os.makedirs(self.download_dir, exist_ok=True)
        shutil.copy(EXE, os.path.join(self.download_dir, "zekvpn.exe"))
        return lambda *args: self.run([self.download_exe] + list(args))

    def query(self, *args):
        return self.run([TRUY_VAN, SERVICE] + list(args))

    def stop_control(self):
        r = self.run(["sc", "stop", SERVICE])
        if r.returncode != 0:
            fail("sc stop: %s %s" % (r.stdout, r.stderr))

    def crashes(self):
        return [l for l in tool_calls(self) if l.startswith("sap")]

    def expected_command_line(self):
        return '"%s"' % self.exe_win

    def close(self):
        self.run(["sc", "stop", SERVICE])
        self.run(["sc", "delete", SERVICE])
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=60)


class LinuxSide:
    """A temporary folder with the program in a folder whose name has a
    blank, its own ProgramData and its own stand-in manager folder."""

    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix="zek-dichvu-")
        self.app_dir = os.path.join(self.tmp, "ZEK VPN")
        self.bin_dir = os.path.join(self.tmp, "bin")
        self.data = os.path.join(self.tmp, "pd", "RED-EDO")
        wg = os.path.join(self.tmp, "wg")  # no WireGuard tools in it
        for d in (self.app_dir, self.bin_dir, wg, os.path.join(self.tmp, "scm")):
            os.makedirs(d)
        self.exe = os.path.join(self.app_dir, "zekvpn")
        shutil.copy(EXE, self.exe)
        for tool in ("netsh", "schtasks"):
            shutil.copy(GHI_LENH, os.path.join(self.bin_dir, tool))
        self.env = dict(os.environ, ProgramData=os.path.join(self.tmp, "pd"),
                        ProgramFiles=self.tmp,
                        ZEKVPN_SCM_DIR=os.path.join(self.tmp, "scm"),
                        ZEKVPN_WIREGUARD_DIR=wg,
                        PATH=self.bin_dir + os.pathsep + os.environ.get("PATH", ""))
        # The stand-in manager's services are orphans: adopt them, so that
        # how each one ended (a signal, a status) can be read.
        PR_SET_CHILD_SUBREAPER = 36
        ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self.ended = []

    def run(self, args, timeout=120):
        return subprocess.run(args, env=self.env, capture_output=True, text=True,
                              timeout=timeout, stdin=subprocess.DEVNULL)

    def zekvpn(self, *args):
        return self.run([self.exe] + list(args))

    def installed_file(self):
        return self.exe

    def downloaded(self):
        """A copy of the program in a folder of its own, and a runner of it."""
        d = os.path.join(self.tmp, "tai-ve")
        os.makedirs(d, exist_ok=True)
        exe = os.path.join(d, "zekvpn")
        shutil.copy(EXE, exe)
        return lambda *args: self.run([exe] + list(args))

    def query(self, *args):
        return self.run([TRUY_VAN, SERVICE] + list(args))

    def stop_control(self):
        r = self.query("dung")
        if r.returncode != 0:
            fail("stop control: " + r.stderr)

    def crashes(self):
        """Service processes that ended other than with status 0."""
        bad = []
        while True:
            try:
                pid, status = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                break
            if pid == 0:
                break
            if not (os.WIFEXITED(status) and os.WEXITSTATUS(status) == 0):
                bad.append("pid %d: %s" % (pid, "signal %d" % os.WTERMSIG(status)
                                            if os.WIFSIGNALED(status)
                                            else "status %d" % os.WEXITSTATUS(status)))
        return bad

    def expected_command_line(self):
        return '"%s"' % self.exe

    def close(self):
        state = os.path.join(self.tmp, "scm", SERVICE + ".trang-thai")
        try:
            with open(state) as f:
                pid = json.load(f).get("pid", 0)
            if pid > 0:
                os.kill(pid, 9)
        except (OSError, ValueError):
            pass
        shutil.rmtree(self.tmp, ignore_errors=True)


def service(side):
    """The service's settings and status as key -> text, None when absent."""
    # Under Wine a query now and then comes back with its output lost (no
    # status lines, or a failing status without a message): ask again before
    # judging.
    for _ in range(3):
        r = side.query()
        if r.returncode == 0 and r.stdout.startswith("khong_ton_tai"):
            return None
        if r.returncode == 0 and "trang_thai=" in r.stdout:
            return dict(line.split("=", 1) for line in r.stdout.splitlines() if "=" in line)
        if r.stderr.strip():
            break
        time.sleep(0.5)
    fail("query: status %d: %r %r" % (r.returncode, r.stdout, r.stderr))


def state_is(side, state):
    s = service(side)
    return s if s is not None and s["trang_thai"] == state else None


def read(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except FileNotFoundError:
        return ""


def log_lines(side):
    """The service's own start and stop lines, without the time."""
    lines = [l[20:] for l in read(os.path.join(side.data, "nhat_ky.txt")).splitlines()]
    return [l for l in lines if l.startswith("ZEK VPN: ")]


def tool_calls(side):
    return read(os.path.join(side.bin_dir, "lenh.txt")).splitlines()


def password(side):
    for line in read(os.path.join(side.data, "mat-khau-ban-dau.txt")).splitlines():
        if line.startswith("Mat khau: "):
            return line[len("Mat khau: "):].strip()
    fail("no password in the note")


def web_login(port, pw):
    """Status of the login post and whether it set the session cookie."""
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        conn.request("POST", "/login", urllib.parse.urlencode({"user": "admin", "pass": pw}),
                     {"Content-Type": "application/x-www-form-urlencoded"})
        r = conn.getresponse()
        r.read()
        return r.status, "rededo_sess=" in (r.getheader("Set-Cookie") or "")
    finally:
        conn.close()


def listening(port):
    try:
        socket.create_connection(("127.0.0.1", port), timeout=1).close()
        return True
    except OSError:
        return False


def web_get(port, path, cookie):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        conn.request("GET", path, headers={"Cookie": cookie or ""})
        r = conn.getresponse()
        r.read()
        return r.status
    finally:
        conn.close()


def web_session(port, pw):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    try:
        conn.request("POST", "/login", urllib.parse.urlencode({"user": "admin", "pass": pw}),
                     {"Content-Type": "application/x-www-form-urlencoded"})
        r = conn.getresponse()
        r.read()
        m = re.match(r"(rededo_sess=[0-9a-f]+)", r.getheader("Set-Cookie") or "")
        return m.group(1) if m else None
    finally:
        conn.close()


# What the service may log while it is started and stopped: its own lines,
# the logins, and the web address tried again while the previous instance
# still held it.
ALLOWED_LOG = re.compile(r"^(ZEK VPN: dich vu (khoi dong|dung)|Dang nhap thanh cong tu \S+|"
                         r"Web: nghe \S+ loi: .*thu lai moi \d+ giay|"
                         r"Web: da nghe \S+ o lan thu \d+)$")


def web_waits_for_its_address(side, port):
    """Started while another program holds the web port: the service runs,
    logs the failed bind once, and listens as soon as the port is free."""
    holder = socket.socket()
    holder.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    holder.bind(("127.0.0.1", port))
    holder.listen(1)
    try:
        r = side.query("bat")
        if r.returncode != 0:
            fail("start with the port held: %r %r" % (r.stdout, r.stderr))
        wait_for("the service running with the port held", lambda: state_is(side, "4"))
        first = "Web: nghe 127.0.0.1:%d loi: " % port
        wait_for("the failed bind in the log",
                 lambda: any(l[20:].startswith(first) for l in
                             read(os.path.join(side.data, "nhat_ky.txt")).splitlines()))
    finally:
        holder.close()
    wait_for("the web page once the port is free", lambda: listening(port), timeout=30)
    lines = [l[20:] for l in read(os.path.join(side.data, "nhat_ky.txt")).splitlines()]
    if len([l for l in lines if l.startswith(first)]) != 1:
        fail("the failed bind is logged once: %r" % lines)
    if not any(re.match(r"Web: da nghe 127\.0\.0\.1:%d o lan thu \d+$" % port, l) for l in lines):
        fail("no success line: %r" % lines)
    side.stop_control()
    wait_for("the service stopped after the late bind", lambda: state_is(side, "1"))


def stops_while_serving(side, port, cycles=20):
    """Started and stopped again and again while requests keep coming: every
    stop ends the process cleanly, and the log holds nothing else."""
    pw = password(side)
    stop = threading.Event()
    served = [0]

    session = {"cookie": None}  # one login per run, shared: sessions end with the process
    login_lock = threading.Lock()

    def current_cookie():
        with login_lock:
            if session["cookie"] is None:
                session["cookie"] = web_session(port, pw)
            return session["cookie"]

    def client():
        while not stop.is_set():
            try:
                cookie = current_cookie()
                if web_get(port, "/", cookie) == 200:
                    served[0] += 1
                else:
                    with login_lock:
                        if session["cookie"] == cookie:
                            session["cookie"] = None
                web_get(port, "/bocai/", cookie)
            except OSError:
                time.sleep(0.05)

    clients = [threading.Thread(target=client) for _ in range(6)]
    for t in clients:
        t.start()
    try:
        for i in range(cycles):
            r = side.query("bat")
            if r.returncode != 0:
                fail("start %d: %r %r" % (i, r.stdout, r.stderr))
            wait_for("the service running (cycle %d)" % i, lambda: state_is(side, "4"))
            wait_for("the web page (cycle %d)" % i, lambda: listening(port), timeout=60)
            before = served[0]
            wait_for("requests served (cycle %d)" % i, lambda: served[0] > before + 2)
            side.stop_control()
            s = wait_for("the service stopped (cycle %d)" % i, lambda: state_is(side, "1"))
            if s["ma_thoat"] != "0":
                time.sleep(1)
                fail("cycle %d: exit code %s, processes: %r" % (i, s["ma_thoat"], side.crashes()))
            wait_for("the web port to close (cycle %d)" % i, lambda: not listening(port))
    finally:
        stop.set()
        for t in clients:
            t.join(timeout=30)
    time.sleep(1)
    crashes = side.crashes()
    if crashes:
        fail("service processes crashed: %r" % crashes)
    lines = [l[20:] for l in read(os.path.join(side.data, "nhat_ky.txt")).splitlines()]
    other = [l for l in lines if not ALLOWED_LOG.match(l)]
    if other:
        fail("unexpected log lines: %r" % other)


def expect_line(r, line):
    if r.returncode != 0 or r.stdout.splitlines()[-1:] != [line]:
        fail("expected %r, got rc=%d out=%r err=%r" % (line, r.returncode, r.stdout, r.stderr))


def scenario(side):
    # First start only makes the configuration; the web address goes to a
    # free port so that the test never meets another server.
    r = side.zekvpn("--apdung")
    cfg_path = os.path.join(side.data, "rededo.json")
    if not os.path.exists(cfg_path):
        fail("first start: %r %r" % (r.stdout, r.stderr))
    port = free_port()
    with open(cfg_path, encoding="utf-8") as f:
        cfg = json.load(f)
    cfg["dia_chi_web"] = "127.0.0.1:%d" % port
    with open(cfg_path, "w", encoding="utf-8") as f:
        json.dump(cfg, f, indent=2)

    # A firewall rule that cannot be added stops the install before the
    # service manager is contacted, with the tool's own output in the error.
    fail_flag = os.path.join(side.bin_dir, "netsh.thoat")
    with open(fail_flag, "w") as f:
        f.write("1")
    r = side.zekvpn("cai-dat")
    os.remove(fail_flag)
    if (r.returncode, r.stdout, r.stderr) != (1, "", "mo cong 51820 loi: exit status 1 - loi gia\n\n"):
        fail("failed rule: rc=%d out=%r err=%r" % (r.returncode, r.stdout, r.stderr))
    if service(side) is not None:
        fail("service created although the rule failed")
    os.remove(os.path.join(side.bin_dir, "lenh.txt"))

    # Install: the service runs with its settings, logs its start and serves.
    expect_line(side.zekvpn("cai-dat"), "Da cai dat ZEK VPN.")
    s = wait_for("the service running", lambda: state_is(side, "4"))
    want = {"ten_hien_thi": "ZEK VPN", "mo_ta": DESCRIPTION, "kieu_khoi_dong": "2",
            "loai": "16", "kiem_soat_loi": "0", "dong_lenh": side.expected_command_line(),
            "dieu_khien_nhan": "5"}
    got = {k: s.get(k) for k in want}
    if got != want:
        fail("service settings: %r != %r" % (got, want))
    if tool_calls(side) != INSTALL_CALLS:
        fail("tool calls of cai-dat: %r" % tool_calls(side))
    wait_for("the start line in the log",
             lambda: "ZEK VPN: dich vu khoi dong" in log_lines(side))
    wait_for("the web page", lambda: listening(port), timeout=60)
    status, cookie = web_login(port, password(side))
    if status != 303 or not cookie:
        fail("login: status %d, cookie %s" % (status, cookie))

    # Interrogate: answered with the running status, nothing else changes.
    r = side.query("hoi")
    if r.returncode != 0 or "tra_loi=4" not in r.stdout.splitlines():
        fail("interrogate: %r %r" % (r.stdout, r.stderr))
    time.sleep(0.5)
    if (service(side) or {}).get("trang_thai") != "4":
        fail("not running after interrogate")

    # Install again: the running service is stopped, updated and started.
    expect_line(side.zekvpn("cai-dat"), "Da cai dat ZEK VPN.")
    s = wait_for("the service running again", lambda: state_is(side, "4"))
    got = {k: s.get(k) for k in want}
    if got != want:
        fail("service settings after update: %r != %r" % (got, want))
    if tool_calls(side) != INSTALL_CALLS * 2:
        fail("tool calls after the second cai-dat: %r" % tool_calls(side))
    wait_for("a stop and a second start in the log", lambda: log_lines(side) == [
        "ZEK VPN: dich vu khoi dong", "ZEK VPN: dich vu dung", "ZEK VPN: dich vu khoi dong"])
    wait_for("the web page again", lambda: listening(port), timeout=60)

    # A stop control from outside: stopped with exit code 0, process gone.
    side.stop_control()
    s = wait_for("the service stopped", lambda: state_is(side, "1"))
    if s["ma_thoat"] != "0":
        fail("exit code %s" % s["ma_thoat"])
    if log_lines(side)[-1:] != ["ZEK VPN: dich vu dung"]:
        fail("log after stop: %r" % log_lines(side))
    wait_for("the web port to close", lambda: not listening(port))

    web_waits_for_its_address(side, port)
    stops_while_serving(side, port)

    # Remove: the service is gone, the data folder stays.
    expect_line(side.zekvpn("go-bo"), "Da go bo ZEK VPN.")
    if service(side) is not None:
        fail("service still present after go-bo")
    if tool_calls(side) != INSTALL_CALLS * 2 + REMOVE_CALLS:
        fail("tool calls after go-bo: %r" % tool_calls(side))
    if not os.path.exists(cfg_path):
        fail("go-bo removed the configuration")

    # Removing again when nothing is installed still succeeds.
    expect_line(side.zekvpn("go-bo"), "Da go bo ZEK VPN.")

    go_bo_leaves_the_rule(side, cfg_path)


def go_bo_leaves_the_rule(side, cfg_path):
    """A firewall rule that netsh will not delete fails go-bo with its own
    line, without keeping it from removing the service; the next go-bo,
    once netsh deletes it, succeeds."""
    expect_line(side.zekvpn("cai-dat"), "Da cai dat ZEK VPN.")
    wait_for("the service running", lambda: state_is(side, "4"))
    os.remove(os.path.join(side.bin_dir, "lenh.txt"))
    flag = os.path.join(side.bin_dir, "netsh.delete.thoat")
    shown = os.path.join(side.bin_dir, "netsh.show.ra")
    with open(flag, "w") as f:
        f.write("1")
    with open(shown, "w") as f:
        f.write("Rule Name: ZEK VPN (WireGuard UDP 51820)\n")
    try:
        r = side.zekvpn("go-bo")
    finally:
        os.remove(flag)
        os.remove(shown)
    want = ("khong xoa duoc luat tuong lua: exit status 1 - loi gia\n"
            "khong go bo het duoc ZEK VPN, con lai: luat tuong lua\n")
    if (r.returncode, r.stdout, r.stderr) != (1, "", want):
        fail("go-bo with the rule left: rc=%d out=%r err=%r" % (r.returncode, r.stdout, r.stderr))
    if service(side) is not None:
        fail("service still present after a go-bo that left the rule")
    if tool_calls(side) != REMOVE_CALLS + ["netsh [advfirewall] [firewall] [show] [rule] " + RULE]:
        fail("tool calls of the go-bo that left the rule: %r" % tool_calls(side))
    logged = [l[20:] for l in read(os.path.join(side.data, "nhat_ky.txt")).splitlines()][-2:]
    if logged != ["Go bo: " + l for l in want.splitlines()]:
        fail("log after the go-bo that left the rule: %r" % logged)
    expect_line(side.zekvpn("go-bo"), "Da go bo ZEK VPN.")


def same_bytes(a, b):
    with open(a, "rb") as f, open(b, "rb") as g:
        return f.read() == g.read()


def scenario_installed_copy(side):
    """cai-dat started from a download folder registers the copy in the
    program folder (an older one there is replaced), never the download."""
    installed = side.installed_file()
    with open(installed, "wb") as f:
        f.write(b"ban cu")
    run_downloaded = side.downloaded()
    expect_line(run_downloaded("cai-dat"), "Da cai dat ZEK VPN.")
    s = wait_for("the service running", lambda: state_is(side, "4"))
    if s.get("dong_lenh") != side.expected_command_line():
        fail("command line %r, want %r" % (s.get("dong_lenh"), side.expected_command_line()))
    if not same_bytes(installed, EXE):
        fail("the program folder does not hold the new program")
    expect_line(side.zekvpn("go-bo"), "Da go bo ZEK VPN.")
    if service(side) is not None:
        fail("service still present after go-bo")


def scenario_log_and_port(side):
    """While the service runs: a log that passes 5 MiB is moved to
    nhat_ky.txt.cu and a new one started; a new listen port saved in the
    settings moves the firewall rule to it, and the next cai-dat opens it."""
    log = os.path.join(side.data, "nhat_ky.txt")
    old = os.path.join(side.data, "nhat_ky.txt.cu")
    if os.path.exists(old):
        os.remove(old)
    line = "x" * 1023 + "\n"
    with open(log, "w", newline="\n") as f:
        f.write(line * 5120)  # exactly 5 MiB: kept at the start
    expect_line(side.zekvpn("cai-dat"), "Da cai dat ZEK VPN.")
    wait_for("the service running", lambda: state_is(side, "4"))
    wait_for("the log turned over by its start line",
             lambda: read(old).endswith("ZEK VPN: dich vu khoi dong\n"))
    if len(read(old)) <= 5 * 1024 * 1024:
        fail("the old generation holds %d bytes" % len(read(old)))

    with open(os.path.join(side.data, "rededo.json"), encoding="utf-8") as f:
        port = int(json.load(f)["dia_chi_web"].rsplit(":", 1)[1])
    wait_for("the web page", lambda: listening(port), timeout=60)
    cookie = web_session(port, password(side))
    os.remove(os.path.join(side.bin_dir, "lenh.txt"))
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        conn.request("POST", "/thietlap", urllib.parse.urlencode({"cong_lang": "51821"}),
                     {"Content-Type": "application/x-www-form-urlencoded", "Cookie": cookie})
        r = conn.getresponse()
        r.read()
        # Saved, nothing refused: the outcome "1" and its signature.
        if r.status != 303 or not re.fullmatch(r"/thietlap\?luu=1&ky_luu=[0-9a-f]{64}",
                                                r.getheader("Location") or ""):
            fail("settings save: %d %r" % (r.status, r.getheader("Location")))
    finally:
        conn.close()
    want = ["netsh [advfirewall] [firewall] [show] [rule] " + RULE,
            "netsh [advfirewall] [firewall] [set] [rule] " + RULE + " [new] [localport=51821]"]
    if tool_calls(side) != want:
        fail("tool calls of the port change: %r" % tool_calls(side))
    os.remove(os.path.join(side.bin_dir, "lenh.txt"))
    expect_line(side.zekvpn("cai-dat"), "Da cai dat ZEK VPN.")
    if tool_calls(side)[3:4] != [TOOL_LINES["add_rule"].replace("51820]", "51821]")]:
        fail("cai-dat after the port change: %r" % tool_calls(side))
    wait_for("the service running again", lambda: state_is(side, "4"))
    side.stop_control()
    wait_for("the service stopped", lambda: state_is(side, "1"))
    if log_lines(side)[-1:] != ["ZEK VPN: dich vu dung"]:
        fail("the new log: %r" % read(log)[:2000])
    start_refused(side)
    expect_line(side.zekvpn("go-bo"), "Da go bo ZEK VPN.")


def start_refused(side):
    """A start whose data folder cannot be taken over (a file in its place)
    tells the manager at once: stopped with the service-specific code 1."""
    kept = side.data + ".that"
    os.rename(side.data, kept)
    try:
        with open(side.data, "w") as f:
            f.write("khong phai thu muc")
        side.query("bat")
        # The stop before it left exit code 0.
        wait_for("the refused start stopped with 1066 and its own 1",
                 lambda: (lambda s: s and (s["ma_thoat"], s["ma_thoat_rieng"]) == ("1066", "1")
                          and s)(state_is(side, "1")), timeout=60)
        if read(side.data) != "khong phai thu muc":
            fail("the file in the folder's place was changed")
    finally:
        os.remove(side.data)
        os.rename(kept, side.data)


def main():
    if not WINE:
        return run_once()
    # Wine's own server sometimes dies in the middle of this scenario on a
    # busy machine ("wineserver crashed"), taking the service manager and
    # every process with it. A fault of ours fails the second run the same
    # way; a crash of Wine's server does not come back on a fresh one.
    if run_once() == 0:
        return 0
    print("again, on a fresh wineserver: one failure under Wine is not yet ours")
    return run_once()


def run_once():
    side = WineSide() if WINE else LinuxSide()
    try:
        scenario(side)
        scenario_installed_copy(side)
        scenario_log_and_port(side)
    except AssertionError as e:
        print("FAIL:", e)
        for name in ("nhat_ky.txt",):
            print("--- %s:\n%s" % (name, read(os.path.join(side.data, name))))
        if not WINE:
            print("--- standard output and error:\n%s"
                  % read(os.path.join(side.tmp, "scm", SERVICE + ".console")))
        return 1
    finally:
        side.close()
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main())
