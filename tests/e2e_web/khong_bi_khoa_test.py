#!/usr/bin/env python3
"""The administrator always gets in: the real executable over real HTTP while
WireGuard commands hang, while thousands of connections are held open
half-sent or idle, and while downloads are read slowly or not at all. Prints
the server's resident memory and descriptors along the way.

Usage: khong_bi_khoa_test.py PATH/TO/zekvpn_gioi_han PATH/TO/wg_gia   (native)
       khong_bi_khoa_test.py --wine PATH/TO/zekvpn_gioi_han.exe          (Windows build)
zekvpn_gioi_han is the test host: the program's own course, with the web
server's deadlines and connection cap shortened by "--gioi-han".
Under Wine the WireGuard folder is fixed inside the prefix and the process
seen from here is Wine's, so the hung commands and the /proc figures are left
to the native run.
"""
import http.client
import os
import shutil
import socket
import sys
import threading
import time
import unittest

import web_test
from web_test import Server

WG_GIA = None
FORM = {"Content-Type": "application/x-www-form-urlencoded"}


def rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def fd_count(pid):
    return len(os.listdir("/proc/%d/fd" % pid))


def wait_until(pred, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if pred():
            return True
        time.sleep(0.1)
    return pred()


def timed(fn, tries=2):
    """The fastest of a few runs of fn: (seconds, its result). One load spike
    on a shared machine must not decide; a queue behind blocked requests
    makes every run slow."""
    best = None
    for _ in range(tries):
        t0 = time.monotonic()
        result = fn()
        took = time.monotonic() - t0
        if best is None or took < best[0]:
            best = (took, result)
    return best


def count_lines(path):
    try:
        with open(path) as f:
            return sum(1 for _ in f)
    except FileNotFoundError:
        return 0


class StuckWireGuardTest(unittest.TestCase):
    """wg.exe and wireguard.exe hang until released: dashboards and applies
    pile up, and the login and installer pages still answer at once."""

    DASHBOARDS = 64
    APPLIES = 16

    def setUp(self):
        self.s = Server()
        for tool in ("wg", "wireguard"):
            shutil.copy(WG_GIA, os.path.join(self.s.wgdir, tool + ".exe"))
        self.s.start()
        self.cookie = self.s.login()
        # Idle means after a dashboard and an apply have been served once.
        self.assertEqual(self.s.request("GET", "/", {"Cookie": self.cookie})[0], 200)
        self.assertEqual(self.s.request("POST", "/apdung", dict(FORM, Cookie=self.cookie), "")[0],
                         303)
        for tool in ("wg", "wireguard"):
            calls = os.path.join(self.s.wgdir, tool + ".goi")
            if os.path.exists(calls):
                os.remove(calls)
            open(os.path.join(self.s.wgdir, tool + ".cho"), "w").close()

    def tearDown(self):
        self.release()
        self.s.cleanup()

    def release(self):
        for tool in ("wg", "wireguard"):
            open(os.path.join(self.s.wgdir, tool + ".tiep"), "w").close()

    def test_login_and_installers_answer_while_commands_hang(self):
        pid = self.s.proc.pid
        time.sleep(0.5)
        idle = rss_kib(pid)
        results = []
        lock = threading.Lock()

        def load(method, path, body=None, headers=None):
            h = dict(headers or {}, Cookie=self.cookie)
            try:
                status = self.s.request(method, path, h, body)[0]
            except OSError as e:
                status = repr(e)
            with lock:
                results.append((path, status))

        threads = [threading.Thread(target=load, args=("GET", "/"))
                   for _ in range(self.DASHBOARDS)]
        threads += [threading.Thread(target=load, args=("POST", "/apdung", "", FORM))
                    for _ in range(self.APPLIES)]
        for t in threads:
            t.start()
        # The first dashboard has started wg.exe; the others arrive while it
        # hangs and wait for its result instead of starting their own.
        wg_calls = os.path.join(self.s.wgdir, "wg.goi")
        started = wait_until(lambda: count_lines(wg_calls) >= 1, 60)
        time.sleep(2)
        in_flight = rss_kib(pid)

        took, status = timed(lambda: self.s.request("GET", "/login")[0])
        self.assertEqual(status, 200)
        self.assertLess(took, 1.0, "GET /login")
        took, _ = timed(self.s.login)
        self.assertLess(took, 1.0, "login post")
        took, status = timed(lambda: self.s.request("GET", "/bocai/", {"Cookie": self.cookie})[0])
        self.assertEqual(status, 200)
        self.assertLess(took, 1.0, "GET /bocai/")
        self.assertTrue(started, "no dashboard reached wg.exe")
        with lock:
            self.assertEqual(results, [], "a request ended while the commands hung")

        self.release()
        for t in threads:
            t.join(timeout=120)
        self.assertEqual(sorted(set(status for path, status in results if path == "/")), [200])
        self.assertEqual(sorted(set(status for path, status in results if path != "/")), [303])
        self.assertEqual(len(results), self.DASHBOARDS + self.APPLIES)
        self.assertEqual(count_lines(wg_calls), 1, "the dashboards shared one status command")
        # The extra workers end after ten idle seconds and hand their memory back.
        settled = wait_until(lambda: rss_kib(pid) <= idle + 2048, 40)
        after = rss_kib(pid)
        print("\nresident memory: idle %.1f MiB, %d requests hanging %.1f MiB, "
              "after release %.1f MiB" % (idle / 1024, len(threads), in_flight / 1024,
                                          after / 1024))
        self.assertTrue(settled, "memory stayed at %.1f MiB" % (after / 1024))


class HungStartTest(unittest.TestCase):
    """sc and wireguard.exe hang from the start: the page still opens at once,
    the dashboard says the configuration is being loaded, and the failed
    apply's warning comes once they are released."""

    LOADING = "Đang nạp cấu hình vào WireGuard…"

    def setUp(self):
        self.s = Server()
        self.bin = os.path.join(self.s.wgdir, "bin")  # the system tools' folder
        os.makedirs(self.bin)
        shutil.copy(WG_GIA, os.path.join(self.bin, "sc"))
        for tool in ("wg", "wireguard"):
            shutil.copy(WG_GIA, os.path.join(self.s.wgdir, tool + ".exe"))
        for stem in (os.path.join(self.bin, "sc"), os.path.join(self.s.wgdir, "wireguard")):
            open(stem + ".cho", "w").close()
        with open(os.path.join(self.s.wgdir, "wireguard.ma"), "w") as f:
            f.write("1")
        self.s.extra_env["PATH"] = self.bin + os.pathsep + os.environ.get("PATH", "")

    def tearDown(self):
        self.release()
        self.s.cleanup()

    def release(self):
        for stem in (os.path.join(self.bin, "sc"), os.path.join(self.s.wgdir, "wireguard")):
            open(stem + ".tiep", "w").close()

    def test_page_answers_within_five_seconds_while_the_first_apply_hangs(self):
        t0 = time.monotonic()
        line = self.s.start()
        status = self.s.request("GET", "/login")[0]
        took = time.monotonic() - t0
        print("\n/login answered %.2f s after the start" % took)
        self.assertTrue(line.startswith(web_test.START_LINE), line)
        self.assertEqual(status, 200)
        self.assertLess(took, 5)
        # The tool really is hanging: the apply, started beside the server,
        # reaches it (on a busy machine possibly after the first answer).
        self.assertTrue(wait_until(lambda: os.path.exists(os.path.join(self.bin, "sc.goi")), 30))
        cookie = self.s.login()
        self.assertIn(self.LOADING, self.s.request("GET", "/", {"Cookie": cookie})[2].decode())
        self.assertNotIn("Canh bao ap dung:", self.s.log())

        self.release()
        self.assertTrue(wait_until(lambda: "Canh bao ap dung:" in self.s.log(), 30),
                        self.s.log())
        self.assertTrue(wait_until(
            lambda: self.LOADING not in self.s.request("GET", "/", {"Cookie": cookie})[2].decode(),
            10))


class BusyCapTest(unittest.TestCase):
    """At the cap (lowered to 5 for the test) with every connection busy on a
    hung dashboard, a new connection is closed at once; the listener stays."""

    def test_new_connection_closed_at_once_when_all_are_busy(self):
        s = Server()
        s.extra_args = ["--gioi-han", "ketnoi=5"]
        try:
            shutil.copy(WG_GIA, os.path.join(s.wgdir, "wg.exe"))
            s.start()
            cookie = s.login()
            open(os.path.join(s.wgdir, "wg.cho"), "w").close()
            statuses = []
            threads = [threading.Thread(
                target=lambda: statuses.append(s.request("GET", "/", {"Cookie": cookie})[0]))
                for _ in range(5)]
            for t in threads:
                t.start()
            # One wg.exe hangs; the other dashboards wait for its result.
            self.assertTrue(wait_until(
                lambda: count_lines(os.path.join(s.wgdir, "wg.goi")) >= 1, 30))
            time.sleep(1)
            extra = socket.create_connection(("127.0.0.1", s.port), timeout=10)
            t0 = time.monotonic()
            self.assertEqual(extra.recv(1), b"")
            self.assertLess(time.monotonic() - t0, 5)
            extra.close()
            open(os.path.join(s.wgdir, "wg.tiep"), "w").close()
            for t in threads:
                t.join(timeout=60)
            self.assertEqual(statuses, [200] * 5)
            self.assertEqual(s.request("GET", "/login")[0], 200)
        finally:
            s.cleanup()


class HeldConnectionsTest(unittest.TestCase):
    """Deadlines shortened for the test (the server only takes shorter ones):
    a request head within 1.5 s, a kept-alive connection idle 4 s, an answer
    the client takes nothing of for 4 s."""

    HEAD, IDLE, WRITE = 1.5, 4.0, 4.0

    @classmethod
    def setUpClass(cls):
        cls.s = Server()
        cls.s.extra_args = ["--gioi-han", "dau=%d,cho=%d,ghi=%d" % (
            cls.HEAD * 1000, cls.IDLE * 1000, cls.WRITE * 1000)]
        cls.s.start()
        cls.cookie = cls.s.login()
        bocai = os.path.join(cls.s.data, "bo-cai")
        os.makedirs(bocai, exist_ok=True)
        cls.big = os.path.join(bocai, "lon.bin")
        with open(cls.big, "wb") as f:
            f.truncate(64 << 20)

    @classmethod
    def tearDownClass(cls):
        cls.s.cleanup()

    def idle_fds(self):
        time.sleep(0.3)
        return None if web_test.WINE else fd_count(self.s.proc.pid)

    def download(self, sock):
        sock.sendall(("GET /bocai/lon.bin HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nCookie: %s\r\n\r\n"
                      % (self.s.port, self.cookie)).encode())

    def test_half_sent_and_idle_connections_are_closed_and_never_lock_out(self):
        pid = self.s.proc.pid
        idle = self.idle_fds()
        held_open = 1500 if web_test.WINE else 4000
        socks = []
        try:
            for i in range(held_open):
                s = socket.create_connection(("127.0.0.1", self.s.port), timeout=10)
                if i % 2:
                    s.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")  # never finished
                socks.append(s)
            took, cookie = timed(self.s.login)
            self.assertLess(took, 1.0, "login with %d connections held" % held_open)
            self.assertEqual(self.s.request("GET", "/", {"Cookie": cookie})[0], 200)
            # The oldest held ones were closed to make room.
            self.assertEqual(socks[0].recv(1), b"")
            if web_test.WINE:
                return
            held = fd_count(pid)
            self.assertLess(held, idle + 1100, "the connection cap")
            back = wait_until(lambda: fd_count(pid) <= idle + 2, self.HEAD * 2 + 10)
            print("\ndescriptors: idle %d, with 4000 connections held %d, after the head "
                  "deadline %d" % (idle, held, fd_count(pid)))
            self.assertTrue(back, "descriptors stayed at %d" % fd_count(pid))
        finally:
            for s in socks:
                s.close()

    def test_kept_alive_connection_idles_longer_than_a_head_takes(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.s.port, timeout=30)
        conn.request("GET", "/login")
        conn.getresponse().read()
        conn.sock.settimeout(self.HEAD + 1.0)
        with self.assertRaises(socket.timeout, msg="closed by the head deadline"):
            conn.sock.recv(1)
        conn.sock.settimeout(self.IDLE + 10)
        t0 = time.monotonic()
        self.assertEqual(conn.sock.recv(1), b"", "closed when idle")
        self.assertLess(time.monotonic() - t0, self.IDLE + 5)
        conn.close()

    def test_kept_alive_connections_later_head_has_the_head_deadline(self):
        conn = http.client.HTTPConnection("127.0.0.1", self.s.port, timeout=30)
        conn.request("GET", "/login")
        conn.getresponse().read()
        time.sleep(0.5)
        conn.sock.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")  # never finished
        t0 = time.monotonic()
        conn.sock.settimeout(self.IDLE + 10)
        self.assertEqual(conn.sock.recv(1), b"", "closed")
        took = time.monotonic() - t0
        self.assertLess(took, self.HEAD + 1.3, "closed by the head deadline, not the idle one")
        conn.close()

    def test_slow_reader_gets_the_whole_download(self):
        # Ten seconds for 64 MiB, past every deadline above, at an even pace
        # whose pauses stay well within the write deadline.
        seconds = 10.0
        size = 64 << 20
        sock = socket.create_connection(("127.0.0.1", self.s.port), timeout=30)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 256 << 10)
        self.download(sock)
        got = 0
        t0 = time.monotonic()
        head = b""
        while b"\r\n\r\n" not in head:
            head += sock.recv(1)
        self.assertTrue(head.startswith(b"HTTP/1.1 200 "), head)
        while got < size:
            chunk = sock.recv(min(256 << 10, size - got))
            if not chunk:
                break
            got += len(chunk)
            ahead = t0 + seconds * got / size - time.monotonic()
            if ahead > 0:
                time.sleep(ahead)
        took = time.monotonic() - t0
        sock.close()
        print("\nslow download: %d MiB in %.1f s" % (got >> 20, took))
        self.assertEqual(got, 64 << 20)
        self.assertGreater(took, self.WRITE + self.IDLE)

    def test_reader_that_takes_nothing_is_cut(self):
        pid = self.s.proc.pid
        idle = self.idle_fds()
        sock = socket.create_connection(("127.0.0.1", self.s.port), timeout=30)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 64 << 10)
        self.download(sock)
        self.assertTrue(sock.recv(12).startswith(b"HTTP/1.1 200"))
        if idle is not None:
            cut = wait_until(lambda: fd_count(pid) <= idle, self.WRITE + 15)
            self.assertTrue(cut, "the stalled download still holds its connection")
        else:
            time.sleep(self.WRITE + 3)
        got = 0
        while True:
            try:
                chunk = sock.recv(1 << 20)
            except ConnectionResetError:
                break
            if not chunk:
                break
            got += len(chunk)
        sock.close()
        self.assertLess(got, 64 << 20)


class AddressTest(unittest.TestCase):
    """What the stored address means at start."""

    def test_empty_address_is_the_default(self):
        s = Server()
        try:
            s.set_address("")
            with socket.socket() as probe:
                try:
                    probe.bind(("127.0.0.1", 8777))
                    free = True
                except OSError:
                    free = False
            if not free:
                # Another program has the port: the start still names it.
                r = s.run_once([])
                self.assertIn(web_test.START_LINE + "127.0.0.1:8777", r.stdout)
                self.assertIn("Loi web: nghe 127.0.0.1:8777", r.stderr)
                return
            s.port = 8777
            line = s.start()
            self.assertEqual(line.rstrip("\r\n"), web_test.START_LINE + "127.0.0.1:8777")
            self.assertEqual(s.request("GET", "/login")[0], 200)
        finally:
            s.cleanup()

    def test_port_out_of_range_is_refused(self):
        s = Server()
        try:
            for address in ["127.0.0.1:99999", "127.0.0.1:0", "127.0.0.1:65536", "127.0.0.1:"]:
                s.set_address(address)
                r = s.run_once([])
                self.assertEqual(r.returncode, 1, (address, r.stdout, r.stderr))
                self.assertIn("Loi web: ", r.stderr, address)
                self.assertIn(address, r.stderr)
                self.assertNotIn(web_test.START_LINE, r.stdout, address)
        finally:
            s.cleanup()


if __name__ == "__main__":
    import resource
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = 8192 if hard == resource.RLIM_INFINITY else min(hard, 8192)
    if soft != resource.RLIM_INFINITY and soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))
    args = sys.argv[1:]
    if args and args[0] == "--wine":
        web_test.WINE = True
        args = args[1:]
    web_test.EXE = os.path.abspath(args[0])
    loader = unittest.TestLoader()
    cases = [HeldConnectionsTest, AddressTest]
    if not web_test.WINE:
        WG_GIA = os.path.abspath(args[1])
        cases[:0] = [StuckWireGuardTest, HungStartTest, BusyCapTest]
    suite = unittest.TestSuite([loader.loadTestsFromTestCase(c) for c in cases])
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
