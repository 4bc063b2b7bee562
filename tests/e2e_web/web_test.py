#!/usr/bin/env python3
"""The web server of the real executable over real HTTP: routes, login and
sessions, the installer file server, a taken address, many idle connections.

Usage: web_test.py PATH/TO/zekvpn            (native build)
       web_test.py --wine PATH/TO/zekvpn.exe (Windows build, a smaller set)
"""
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
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
EXE = None
WINE = False
START_LINE = "ZEK VPN chay tai http://"
COOKIE_RE = re.compile(r"^rededo_sess=([0-9a-f]{48}); Path=/; HttpOnly; SameSite=Lax$")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    """One data folder, and the executable started on it in the foreground."""

    def __init__(self):
        if WINE:
            prefix = os.environ.setdefault(
                "WINEPREFIX", os.path.join(ROOT, "build", "windows", "wineprefix"))
            name = "zekweb-%d-%d" % (os.getpid(), time.monotonic_ns() % 100000)
            self.programdata = os.path.join(prefix, "drive_c", name)
            self.env_programdata = "C:\\" + name
        else:
            self.tmp = tempfile.mkdtemp(prefix="zekweb-")
            self.programdata = os.path.join(self.tmp, "pd")
            self.env_programdata = self.programdata
        os.makedirs(self.programdata, exist_ok=True)
        self.wgdir = tempfile.mkdtemp(prefix="zekweb-wg-")  # no WireGuard tools in it
        # The server's standard error (its log in the foreground), one file per start.
        self.logdir = tempfile.mkdtemp(prefix="zekweb-log-")
        self.errpath = os.path.join(self.logdir, "stderr.txt")
        self.data = os.path.join(self.programdata, "RED-EDO")
        self.proc = None
        self.port = None
        self.extra_env = {}
        self.extra_args = []  # before the command word (the test host's limits)
        # First start: makes rededo.json (and the password note), then the
        # address is changed to a free port before the real start.
        self.run_once(["--apdung"])
        self.set_address("127.0.0.1:%d" % free_port())

    def env(self):
        e = dict(os.environ)
        e["ProgramData"] = self.env_programdata
        e["ZEKVPN_WIREGUARD_DIR"] = self.wgdir
        e.update(self.extra_env)
        return e

    def command(self, args):
        if WINE:
            # Wine's programs take ProgramData from the prefix's registry, not
            # from the Linux environment: a batch file sets it for each start.
            run = os.path.join(ROOT, "scripts", "wine-run.sh")
            script = os.path.join(self.programdata, "chay.cmd")
            if not os.path.exists(script):
                exe_win = subprocess.run([run, "winepath", "-w", EXE], capture_output=True,
                                         text=True, stdin=subprocess.DEVNULL).stdout.strip()
                with open(script, "w", newline="") as f:
                    f.write('@set ProgramData=%s\r\n@"%s" %%*\r\n@exit /b %%ERRORLEVEL%%\r\n'
                            % (self.env_programdata, exe_win))
            return [run, "cmd", "/c", self.env_programdata + "\\chay.cmd"] + self.extra_args + args
        return [EXE] + self.extra_args + args

    def run_once(self, args):
        return subprocess.run(self.command(args), env=self.env(), capture_output=True,
                              text=True, timeout=120, stdin=subprocess.DEVNULL)

    def set_address(self, address):
        path = os.path.join(self.data, "rededo.json")
        with open(path, encoding="utf-8") as f:
            cfg = json.load(f)
        cfg["dia_chi_web"] = address
        with open(path, "w", encoding="utf-8") as f:
            json.dump(cfg, f, indent=2)
        self.address = address
        m = re.search(r":(\d+)$", address)
        self.port = int(m.group(1)) if m else 80

    def password(self):
        with open(os.path.join(self.data, "mat-khau-ban-dau.txt"), encoding="utf-8") as f:
            for line in f:
                if line.startswith("Mat khau: "):
                    return line[len("Mat khau: "):].strip()
        raise AssertionError("no password line in the note")

    def start(self, host="127.0.0.1"):
        with open(self.errpath, "w") as err:
            self.proc = subprocess.Popen(self.command([]), env=self.env(), stdout=subprocess.PIPE,
                                         stderr=err, stdin=subprocess.DEVNULL, text=True)
        self.stdout_lines = []
        line = self.proc.stdout.readline()
        self.stdout_lines.append(line)
        threading.Thread(target=self.proc.stdout.read, daemon=True).start()
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            try:
                socket.create_connection((host, self.port), timeout=1).close()
                return line
            except OSError:
                if self.proc.poll() is not None:
                    raise AssertionError("server ended: " + line)
                time.sleep(0.05)
        raise AssertionError("server did not listen")

    def log(self):
        """What the running (or last) server wrote to standard error."""
        with open(self.errpath, encoding="utf-8", errors="replace") as f:
            return f.read()

    def stop(self):
        if self.proc and self.proc.poll() is None:
            if WINE:
                # The server runs under cmd: end the program itself.
                subprocess.run([os.path.join(ROOT, "scripts", "wine-run.sh"), "taskkill", "/F",
                                "/IM", os.path.basename(EXE)], capture_output=True,
                               stdin=subprocess.DEVNULL, timeout=60)
                try:
                    self.proc.wait(timeout=30)
                except subprocess.TimeoutExpired:
                    pass
            if self.proc.poll() is None:
                self.proc.kill()
                self.proc.wait(timeout=30)
        self.proc = None

    def cleanup(self):
        self.stop()
        shutil.rmtree(self.wgdir, ignore_errors=True)
        shutil.rmtree(self.logdir, ignore_errors=True)
        shutil.rmtree(self.programdata, ignore_errors=True)
        if not WINE:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def request(self, method, path, headers=None, body=None, host="127.0.0.1"):
        conn = http.client.HTTPConnection(host, self.port, timeout=30)
        try:
            conn.request(method, path, body=body, headers=headers or {})
            r = conn.getresponse()
            return r.status, r.getheaders(), r.read()
        finally:
            conn.close()

    def login(self):
        for _ in range(2):
            status, headers, _ = self.request(
                "POST", "/login", {"Content-Type": "application/x-www-form-urlencoded"},
                "user=admin&pass=" + self.password())
            if status != 429:
                break
            # Refused after a test's wrong logins: wait as the server asks.
            time.sleep(int(header(headers, "Retry-After")) + 0.2)
        assert status == 303, status
        for k, v in headers:
            if k.lower() == "set-cookie":
                return "rededo_sess=" + COOKIE_RE.match(v).group(1)
        raise AssertionError("no cookie")


def header(headers, name):
    for k, v in headers:
        if k.lower() == name.lower():
            return v
    return None


class WebTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Server()
        cls.s.start()
        cls.cookie = cls.s.login()
        cls.bocai = os.path.join(cls.s.data, "bo-cai")
        os.makedirs(os.path.join(cls.bocai, "sub"), exist_ok=True)
        cls.files = {
            "b.exe": os.urandom(100000),
            "A.msi": b"msi",
            "Phần mềm 1.txt": "xin chào\n".encode(),
            "sub/x.bin": bytes(range(256)),
        }
        for name, data in cls.files.items():
            with open(os.path.join(cls.bocai, name), "wb") as f:
                f.write(data)

    @classmethod
    def tearDownClass(cls):
        cls.s.cleanup()

    def get(self, path, cookie=None, method="GET", headers=None, body=None):
        h = dict(headers or {})
        if cookie:
            h["Cookie"] = cookie
        return self.s.request(method, path, h, body)

    def assertRedirect(self, answer, status, location, msg=None):
        self.assertEqual((answer[0], header(answer[1], "Location")), (status, location), msg)

    def test_start_line_names_the_address(self):
        self.assertEqual(self.s.stdout_lines[0].rstrip("\r\n"), START_LINE + self.s.address)

    def test_not_logged_in_goes_to_login(self):
        for path in ["/", "/them", "/bat", "/tat", "/xoa", "/taifile?id=x", "/xem", "/apdung",
                     "/thietlap", "/bocai/", "/bocai/b.exe", "/khong-co", "/a/b"]:
            for cookie in [None, "rededo_sess=" + "0" * 48]:
                self.assertRedirect(self.get(path, cookie), 303, "/login", path)
        self.assertRedirect(self.get("/bocai"), 307, "/bocai/")
        self.assertRedirect(self.get("/bocai?a=1"), 307, "/bocai/?a=1")

    def test_unclean_paths_redirect_before_login(self):
        for path, location in [("//them", "/them"), ("/a/../xem?id=1&x=2", "/xem?id=1&x=2"),
                               ("/./bocai/./b.exe", "/bocai/b.exe"),
                               ("/bocai//sub/", "/bocai/sub/"), ("/bocai/../rededo.json", "/rededo.json")]:
            for cookie in [None, self.cookie]:
                self.assertRedirect(self.get(path, cookie), 307, location, path)

    def test_logged_in(self):
        status, _, body = self.get("/khong-co", self.cookie)
        self.assertEqual((status, body), (404, b"404 page not found\n"))
        self.assertRedirect(self.get("/login", self.cookie), 303, "/")
        status, headers, _ = self.get("/", self.cookie)
        self.assertEqual(status, 200)
        self.assertEqual(header(headers, "Content-Type"), "text/html; charset=utf-8")

    def test_login_page_and_wrong_credentials(self):
        status, headers, body = self.get("/login")
        self.assertEqual(status, 200)
        self.assertNotIn(b"Sai tai khoan", body)
        pw = self.s.password()
        form = {"Content-Type": "application/x-www-form-urlencoded"}
        for body_text in ["user=Admin&pass=" + pw, "user=admin&pass=" + pw.upper(),
                          "user=admin+&pass=" + pw, "user=&pass=", ""]:
            status, headers, body = self.get("/login", method="POST", headers=form,
                                             body=body_text)
            self.assertEqual(status, 200, body_text)
            self.assertIn(b"Sai tai khoan hoac mat khau", body, body_text)
            self.assertIsNone(header(headers, "Set-Cookie"), body_text)

    def test_only_post_logs_in(self):
        pw = self.s.password()
        for method in ["GET", "PUT", "post"]:
            status, headers, body = self.get("/login?user=admin&pass=" + pw, method=method,
                                             headers={"Content-Type": "application/x-www-form-urlencoded"},
                                             body="user=admin&pass=" + pw)
            self.assertEqual(status, 200, method)
            self.assertIsNone(header(headers, "Set-Cookie"), method)

    def test_login_body_before_query_and_multipart(self):
        pw = self.s.password()
        status, headers, _ = self.get("/login?user=admin&pass=" + pw, method="POST",
                                      headers={"Content-Type": "application/x-www-form-urlencoded"},
                                      body="pass=sai")
        self.assertEqual(status, 200, "the body's wrong password wins over the query's")
        boundary = "----zek"
        body = ("--%s\r\nContent-Disposition: form-data; name=\"user\"\r\n\r\nadmin\r\n"
                "--%s\r\nContent-Disposition: form-data; name=\"pass\"\r\n\r\n%s\r\n--%s--\r\n"
                % (boundary, boundary, pw, boundary))
        status, headers, _ = self.get("/login", method="POST", body=body, headers={
            "Content-Type": "multipart/form-data; boundary=" + boundary})
        self.assertEqual(status, 303)
        self.assertRegex(header(headers, "Set-Cookie"), COOKIE_RE)
        status, headers, _ = self.get("/login?user=admin&pass=" + pw, method="POST")
        self.assertEqual((status, header(headers, "Location")), (303, "/"), "query alone")

    def test_logout(self):
        cookie = self.s.login()
        self.assertEqual(self.get("/", cookie)[0], 200)
        status, headers, _ = self.get("/logout", cookie)
        self.assertEqual((status, header(headers, "Location")), (303, "/login"))
        self.assertIsNone(header(headers, "Set-Cookie"))
        for path in ["/", "/xem", "/bocai/"]:
            self.assertRedirect(self.get(path, cookie), 303, "/login", path)
        self.assertRedirect(self.get("/logout"), 303, "/login")
        self.assertRedirect(self.get("/logout", method="POST"), 303, "/login")
        self.assertEqual(self.get("/", self.cookie)[0], 200, "other sessions stay")

    def test_two_cookies_first_well_formed_counts(self):
        live = self.cookie.split("=", 1)[1]
        dead = "f" * 48
        cases = [("rededo_sess=%s; rededo_sess=%s" % (live, dead), True),
                 ("rededo_sess=%s; rededo_sess=%s" % (dead, live), False),
                 ("rededo_sess=a\\b; rededo_sess=%s" % live, True),
                 ("x=1; rededo_sess=%s" % live.upper(), False)]
        for cookie, ok in cases:
            self.assertEqual(self.get("/", cookie)[0], 200 if ok else 303, cookie)
        # Two Cookie header lines.
        conn = http.client.HTTPConnection("127.0.0.1", self.s.port, timeout=10)
        conn.putrequest("GET", "/")
        conn.putheader("Cookie", "rededo_sess=" + dead)
        conn.putheader("Cookie", "rededo_sess=" + live)
        conn.endheaders()
        self.assertEqual(conn.getresponse().status, 303)
        conn.close()

    def test_installer_listing_and_files(self):
        status, headers, body = self.get("/bocai/", self.cookie)
        self.assertEqual(status, 200)
        text = body.decode()
        names = re.findall(r'<a href="([^"]*)">([^<]*)</a>', text)
        self.assertEqual(names, [("./A.msi", "A.msi"),
                                 ("./Ph%E1%BA%A7n%20m%E1%BB%81m%201.txt", "Phần mềm 1.txt"),
                                 ("./b.exe", "b.exe"), ("./sub/", "sub/")])
        for name, data in self.files.items():
            path = "/bocai/" + "/".join(
                __import__("urllib.parse").parse.quote(p) for p in name.split("/"))
            status, headers, body = self.get(path, self.cookie)
            self.assertEqual((status, body), (200, data), name)
            self.assertIsNotNone(header(headers, "Last-Modified"))
        self.assertEqual(header(self.get("/bocai/b.exe", self.cookie)[1], "Content-Type"),
                         "application/octet-stream")
        status, headers, body = self.get("/bocai/b.exe", self.cookie, method="HEAD")
        self.assertEqual((status, header(headers, "Content-Length"), body), (200, "100000", b""))
        for path, location in [("/bocai/sub", "/bocai/sub/"), ("/bocai/b.exe/", "/bocai/b.exe"),
                               ("/bocai/sub/index.html", "/bocai/sub/")]:
            status, headers, _ = self.get(path, self.cookie)
            self.assertEqual((status // 100, header(headers, "Location")), (3, location), path)
        status, _, body = self.get("/bocai/khong-co.exe", self.cookie)
        self.assertEqual((status, body), (404, b"404 page not found\n"))

    def test_ranges_and_conditional(self):
        data = self.files["b.exe"]
        _, headers, _ = self.get("/bocai/b.exe", self.cookie)
        modified = header(headers, "Last-Modified")
        for rng, start, end in [("bytes=0-0", 0, 0), ("bytes=100-199", 100, 199),
                                ("bytes=99990-", 99990, 99999), ("bytes=-10", 99990, 99999),
                                ("bytes=99000-500000", 99000, 99999)]:
            status, headers, body = self.get("/bocai/b.exe", self.cookie, headers={"Range": rng})
            self.assertEqual(status, 206, rng)
            self.assertEqual(body, data[start:end + 1], rng)
            self.assertEqual(header(headers, "Content-Range"),
                             "bytes %d-%d/%d" % (start, end, len(data)), rng)
        status, headers, _ = self.get("/bocai/b.exe", self.cookie, headers={"Range": "bytes=100000-"})
        self.assertEqual((status, header(headers, "Content-Range")), (416, "bytes */100000"))
        status, _, body = self.get("/bocai/b.exe", self.cookie, headers={"Range": "bytes=0-1,5-6"})
        self.assertEqual((status, len(body)), (200, len(data)))
        status, _, body = self.get("/bocai/b.exe", self.cookie,
                                   headers={"If-Modified-Since": modified})
        self.assertEqual((status, body), (304, b""))
        status, _, _ = self.get("/bocai/b.exe", self.cookie,
                                headers={"If-Modified-Since": "Thu, 01 Jan 1970 00:00:00 GMT"})
        self.assertEqual(status, 200)

    def test_no_path_leaves_the_folder(self):
        with open(os.path.join(self.s.data, "bi-mat.txt"), "w") as f:
            f.write("bi mat")
        for path in ["/bocai/..%2fbi-mat.txt", "/bocai/%2e%2e/bi-mat.txt", "/bocai/..%2Fbi-mat.txt",
                     "/bocai/sub/..%2f..%2fbi-mat.txt", "/bocai/..%5cbi-mat.txt",
                     "/bocai/..\\bi-mat.txt", "/bocai/%2e%2e%5cbi-mat.txt",
                     "/bocai/b.exe%00.txt", "/bocai/%2fetc%2fpasswd", "/bocai/C:%5cbi-mat.txt",
                     "/bocai/b.exe::$DATA", "/bocai/CON", "/bocai/" + self.s.data + "/bi-mat.txt"]:
            status, headers, body = self.get(path, self.cookie)
            self.assertNotEqual(body, b"bi mat", path)
            self.assertIn(status, (307, 400, 404), path)
            if status == 307:
                loc = header(headers, "Location")
                self.assertEqual(self.get(loc, self.cookie)[0], 404, (path, loc))

    def test_idle_connections_do_not_stop_a_login(self):
        socks = []
        big = os.path.join(self.bocai, "lon.bin")
        try:
            for i in range(2000):
                s = socket.create_connection(("127.0.0.1", self.s.port), timeout=10)
                if i % 2:
                    s.sendall(b"GET / HTTP/1.1\r\nHost: x\r\n")  # headers never finished
                socks.append(s)
            # A download whose reader has stopped reading.
            with open(big, "wb") as f:
                f.truncate(64 << 20)
            stalled = socket.create_connection(("127.0.0.1", self.s.port), timeout=10)
            stalled.sendall(("GET /bocai/lon.bin HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nCookie: %s\r\n\r\n"
                             % (self.s.port, self.cookie)).encode())
            socks.append(stalled)
            t0 = time.monotonic()
            cookie = self.s.login()
            self.assertEqual(self.get("/", cookie)[0], 200)
            self.assertLess(time.monotonic() - t0, 10)
        finally:
            for s in socks:
                s.close()
            os.remove(big)

    def test_slow_wireguard_does_not_stall_other_requests(self):
        # A wg.exe that takes two seconds: every dashboard waits on it.
        wg = os.path.join(self.s.wgdir, "wg.exe")
        with open(wg, "w") as f:
            f.write("#!/bin/sh\nsleep 2\nexit 1\n")
        os.chmod(wg, 0o755)
        slow = []
        started = time.monotonic()
        try:
            threads = [threading.Thread(target=lambda: slow.append(self.get("/", self.cookie)[0]))
                       for _ in range(6)]
            for t in threads:
                t.start()
            time.sleep(0.3)
            t0 = time.monotonic()
            self.assertEqual(self.get("/login")[0], 200)
            self.assertEqual(self.get("/bocai/A.msi", self.cookie)[0], 200)
            self.s.login()
            self.assertLess(time.monotonic() - t0, 1.5, "answers waited for the slow dashboards")
            for t in threads:
                t.join(timeout=30)
            self.assertEqual(slow, [200] * 6)
            self.assertGreater(time.monotonic() - started, 1.9, "the dashboards did wait")
        finally:
            os.remove(wg)

    def test_taken_address_ends_with_loi_web(self):
        r = self.s.run_once([])
        self.assertEqual(r.returncode, 1, r.stderr)
        self.assertIn(START_LINE + self.s.address, r.stdout)
        lines = [l for l in r.stderr.splitlines() if l.startswith("Loi web: ")]
        self.assertEqual(len(lines), 1, r.stderr)
        self.assertIn(self.s.address, lines[0])


class AddressTest(unittest.TestCase):
    """The address forms a listener accepts, each with a fresh start."""

    def test_address_forms(self):
        s = Server()
        try:
            port = free_port()
            cases = [(":%d" % port, ["127.0.0.1", "::1"]), ("localhost:%d" % port, ["127.0.0.1"]),
                     ("127.0.0.1:%d" % port, ["127.0.0.1"])]
            if socket.has_ipv6 and not WINE:
                cases.append(("[::1]:%d" % port, ["::1"]))
            for address, hosts in cases:
                s.set_address(address)
                line = s.start(host=hosts[0])
                self.assertEqual(line.rstrip("\r\n"), START_LINE + address)
                for host in hosts:
                    try:
                        status = s.request("GET", "/login", host=host)[0]
                    except OSError as e:
                        if host == "::1":
                            continue  # no IPv6 on this machine
                        raise
                    self.assertEqual(status, 200, (address, host))
                s.stop()
            s.set_address("127.0.0.1")  # no port
            r = s.run_once([])
            self.assertEqual(r.returncode, 1)
            self.assertIn("Loi web: ", r.stderr)
        finally:
            s.cleanup()


class WineSmokeTest(unittest.TestCase):
    """The Windows build under Wine, asked from Linux."""

    def test_login_dashboard_and_file(self):
        s = Server()
        try:
            line = s.start()
            self.assertEqual(line.rstrip("\r\n"), START_LINE + s.address)
            self.assertEqual(s.request("GET", "/")[0], 303)
            cookie = s.login()
            status, _, body = s.request("GET", "/", {"Cookie": cookie})
            self.assertEqual(status, 200)
            bocai = os.path.join(s.data, "bo-cai")
            os.makedirs(bocai, exist_ok=True)
            data = os.urandom(300000)
            with open(os.path.join(bocai, "Phần mềm.exe"), "wb") as f:
                f.write(data)
            status, _, body = s.request("GET", "/bocai/Ph%E1%BA%A7n%20m%E1%BB%81m.exe",
                                        {"Cookie": cookie})
            self.assertEqual((status, body == data), (200, True))
            status, _, body = s.request("GET", "/bocai/Ph%E1%BA%A7n%20m%E1%BB%81m.exe",
                                        {"Cookie": cookie, "Range": "bytes=10-19"})
            self.assertEqual((status, body), (206, data[10:20]))
            for path in ["/bocai/..%5crededo.json", "/bocai/rededo.json", "/bocai/..%2frededo.json"]:
                status, _, body = s.request("GET", path, {"Cookie": cookie})
                self.assertNotIn(b"admin_hash", body, path)
        finally:
            s.cleanup()


if __name__ == "__main__":
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = 8192 if hard == resource.RLIM_INFINITY else min(hard, 8192)
    if soft != resource.RLIM_INFINITY and soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))  # the server inherits it
    args = sys.argv[1:]
    if args and args[0] == "--wine":
        WINE = True
        args = args[1:]
    EXE = os.path.abspath(args[0])
    if WINE:
        suite = unittest.TestLoader().loadTestsFromTestCase(WineSmokeTest)
    else:
        loader = unittest.TestLoader()
        suite = unittest.TestSuite([loader.loadTestsFromTestCase(WebTest),
                                    loader.loadTestsFromTestCase(AddressTest)])
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
