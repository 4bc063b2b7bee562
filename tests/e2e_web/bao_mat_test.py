#!/usr/bin/env python3
"""The site's defences, on the real executable over real HTTP: the login limit
per client address and its log lines, equal timing for a wrong user name and a
wrong password, logins from other sites refused, the device cookie, the
dashboard's notices, the Host check, and the headers on every answer.

Usage: bao_mat_test.py PATH/TO/zekvpn            (native build)
       bao_mat_test.py --wine PATH/TO/zekvpn.exe (Windows build under Wine)
"""
import http.client
import json
import os
import random
import socket
import statistics
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402  (the server fixture)

FORM = {"Content-Type": "application/x-www-form-urlencoded"}
SANDBOX = "sandbox allow-downloads"  # no scripts, no origin of ours
TOO_MANY = "Đăng nhập sai quá nhiều lần. Vui lòng thử lại sau %d giây."


class Server(web_test.Server):
    """The fixture's server with requests whose Host, source and destination are chosen."""

    def ask(self, method, path, headers=None, body=None, host_header=None, source=None,
            dest="127.0.0.1", conn=None):
        """One request; Host as given (None: the usual one, "": none at all)."""
        own = conn is None
        if own:
            conn = http.client.HTTPConnection(
                dest, self.port, timeout=30,
                source_address=(source, 0) if source else None)
        try:
            conn.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
            if host_header is None:
                host_header = "%s:%d" % (dest, self.port)
            if host_header != "":
                conn.putheader("Host", host_header)
            for k, v in (headers or {}).items():
                conn.putheader(k, v)
            data = body.encode() if isinstance(body, str) else body
            if data is not None:
                conn.putheader("Content-Length", str(len(data)))
            conn.endheaders(data)
            r = conn.getresponse()
            return r.status, r.getheaders(), r.read()
        finally:
            if own:
                conn.close()


def header(headers, name):
    return web_test.header(headers, name)


def all_headers(headers, name):
    return [v for k, v in headers if k.lower() == name.lower()]


def device_cookie(headers):
    """The device cookie a right login gives, as a Cookie header's value."""
    for v in all_headers(headers, "Set-Cookie"):
        if v.startswith("rededo_thietbi="):
            return v.split(";", 1)[0]
    raise AssertionError("no device cookie in %r" % headers)


class LockoutProofTest(unittest.TestCase):
    """The administrator's own login against pages and clients that try to lock
    them out: a server each, as every loopback address counts as one."""

    def setUp(self):
        self.s = Server()
        self.s.start()
        self.pw = self.s.password()

    def tearDown(self):
        self.s.cleanup()

    def login(self, source, user, pw, headers=None):
        return self.s.ask("POST", "/login", dict(FORM, **(headers or {})),
                          "user=%s&pass=%s" % (user, pw), source=source)

    def test_logins_from_another_sites_page_are_refused_and_not_counted(self):
        for origin in ["http://evil.example", "http://127.0.0.1:9999", "null"]:
            for i in range(12):
                status, headers, _ = self.login("127.0.0.1", "admin", "sai-%d" % i,
                                                {"Origin": origin})
                self.assertEqual(status, 403, origin)
        status, headers, _ = self.login("127.0.0.1", "admin", self.pw,
                                        {"Origin": "http://127.0.0.1:%d" % self.s.port})
        self.assertEqual(status, 303, "the administrator's own page logs in at once")
        cookie = self.s.login()
        # A foreign page cannot log the administrator out either.
        status, _, _ = self.s.ask("GET", "/logout", {"Cookie": cookie,
                                                     "Sec-Fetch-Site": "cross-site"})
        self.assertEqual(status, 403)
        status, _, _ = self.s.ask("POST", "/logout", {"Cookie": cookie,
                                                      "Origin": "http://evil.example"})
        self.assertEqual(status, 403)
        self.assertEqual(self.s.ask("GET", "/", {"Cookie": cookie})[0], 200, "still logged in")
        self.assertNotIn("Dang nhap sai", self.s.log(), "no refused login was checked")

    def test_device_cookie_logs_in_while_its_address_is_locked_out(self):
        status, headers, _ = self.login("127.0.0.1", "admin", self.pw)
        device = device_cookie(headers)
        given = [v for v in all_headers(headers, "Set-Cookie")
                 if v.startswith("rededo_thietbi=")]
        self.assertRegex(given[0], r"^rededo_thietbi=[0-9a-f]{32}\.[0-9a-f]{64}; Path=/; "
                         r"Max-Age=31536000; HttpOnly; SameSite=Strict$")
        self.assertTrue(os.path.exists(os.path.join(self.s.data, "khoa-thiet-bi.bin")))
        for i in range(8):
            self.login("127.0.0.1", "admin", "sai-%d" % i)
        self.assertEqual(self.login("127.0.0.1", "admin", self.pw)[0], 429)
        forged = device[:-1] + ("0" if device[-1] != "0" else "1")
        self.assertEqual(self.login("127.0.0.2", "admin", self.pw, {"Cookie": forged})[0], 429)
        status, _, _ = self.login("127.0.0.1", "admin", self.pw, {"Cookie": device})
        self.assertEqual(status, 303, "the browser with its device cookie")

    def test_rotating_loopback_addresses_does_not_escape_the_limit(self):
        for i in range(5):
            status, _, _ = self.login("127.0.0.%d" % (i + 2), "ten-%d" % i, "sai")
            self.assertEqual(status, 200)
        for src in ["127.0.0.9", "127.1.2.3", "127.0.0.1"]:
            status, headers, _ = self.login(src, "admin", self.pw)
            self.assertEqual((status, header(headers, "Retry-After")), (429, "1"), src)

    def test_a_flood_of_refused_logins_is_logged_once_per_ten_seconds(self):
        for i in range(5):
            self.login("127.0.0.2", "admin", "sai")
        before = os.path.getsize(self.s.errpath)
        conns = [http.client.HTTPConnection("127.0.0.1", self.s.port, timeout=30,
                                            source_address=("127.0.0.%d" % (i + 3), 0))
                 for i in range(3)]
        # Wrong passwords: on a slow machine the first wait may end before the
        # flood starts, and a try then counts as one more failure (200) that
        # only makes the next wait longer; a right one would clear the limit.
        sent, t0 = 0, time.monotonic()
        try:
            while sent < 300 and time.monotonic() - t0 < 5:
                status = self.s.ask("POST", "/login", FORM, "user=admin&pass=sai",
                                    conn=conns[sent % 3])[0]
                self.assertIn(status, (200, 429))
                sent += status == 429
        finally:
            for c in conns:
                c.close()
        added = self.s.log()[before:]
        lines = [l for l in added.splitlines() if "Tu choi dang nhap" in l]
        print("\n%d refused logins in %.1f s: %d log lines, %d bytes"
              % (sent, time.monotonic() - t0, len(lines), len(added)), file=sys.stderr)
        self.assertGreater(sent, 50)
        self.assertEqual(len(lines), 1, added[:2000])

    def test_dashboard_shows_only_the_notices_it_issued(self):
        cookie = self.s.login()
        forged = "Loi: may chu bi xam nhap, hay goi 0900 000 000"
        q = urllib.parse.quote_plus(forged)
        for path in ["/?tb=" + q, "/?tb=" + q + "&ky=" + "0" * 64]:
            status, _, body = self.s.ask("GET", path, {"Cookie": cookie})
            self.assertEqual(status, 200)
            self.assertNotIn("xam nhap", body.decode(), path)
            self.assertNotIn('class="toast', body.decode(), path)
        # The program's own notice: an add refused for its empty name, in a
        # cookie the browser brings to the next page.
        status, headers, _ = self.s.ask(
            "POST", "/them", dict(FORM, Cookie=cookie,
                                  Origin="http://127.0.0.1:%d" % self.s.port), "ten=")
        self.assertEqual((status, header(headers, "Location")), (303, "/"))
        tb = [v for k, v in headers if k.lower() == "set-cookie" and v.startswith("rededo_tb=")]
        self.assertEqual(len(tb), 1, headers)
        tb = tb[0].split(";")[0]
        status, _, body = self.s.ask("GET", "/", {"Cookie": cookie + "; " + tb})
        self.assertIn('<div class="toast loi" role="alert">Loi: thieu ten</div>', body.decode())
        # The same cookie in another session shows nothing.
        other = self.s.login()
        status, _, body = self.s.ask("GET", "/", {"Cookie": other + "; " + tb})
        self.assertNotIn("thieu ten", body.decode())


class LoginLimitTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Server()
        cls.s.start()
        cls.pw = cls.s.password()

    @classmethod
    def tearDownClass(cls):
        cls.s.cleanup()

    def login(self, source, user, pw, cookie=None):
        headers = dict(FORM, Cookie=cookie) if cookie else FORM
        return self.s.ask("POST", "/login", headers, "user=%s&pass=%s" % (user, pw),
                          source=source)

    def test_failures_refusal_doubling_and_reset(self):
        status, headers, _ = self.login("127.0.0.5", "admin", self.pw)
        self.assertEqual(status, 303)
        device = device_cookie(headers)
        src = "127.0.0.4"
        wrong = [("admin", "sai-1"), ("khac", self.pw), ("admin", "sai-3"), ("Admin", self.pw),
                 ("admin", "sai-5")]
        for i, (user, pw) in enumerate(wrong, 1):
            status, headers, body = self.login(src, user, pw)
            self.assertEqual(status, 200, i)
            self.assertIn("Sai tai khoan hoac mat khau", body.decode())
            self.assertEqual(TOO_MANY % 1 in body.decode(), i == 5, i)
        # The right password is refused too, until the wait is over.
        status, headers, body = self.login(src, "admin", self.pw)
        self.assertEqual((status, header(headers, "Retry-After")), (429, "1"))
        self.assertIn(TOO_MANY % 1, body.decode())
        self.assertIsNone(header(headers, "Set-Cookie"))
        # Nor does another loopback address get in; a browser with its device cookie does.
        self.assertEqual(self.login("127.0.0.5", "admin", self.pw)[0], 429)
        self.assertEqual(self.login("127.0.0.5", "admin", self.pw, device)[0], 303)
        # That login cleared the address's count: five failures again.
        for i in range(5):
            self.assertEqual(self.login(src, "admin", "sai-%d" % i)[0], 200)
        time.sleep(1.2)
        status, _, body = self.login(src, "admin", "sai-6")
        self.assertEqual(status, 200)
        self.assertIn(TOO_MANY % 2, body.decode(), "the sixth failure doubles the wait")
        status, headers, _ = self.login(src, "admin", self.pw)
        self.assertEqual((status, header(headers, "Retry-After")), (429, "2"))
        time.sleep(2.2)
        self.assertEqual(self.login(src, "admin", self.pw)[0], 303)
        status, _, body = self.login(src, "admin", "sai-7")
        self.assertEqual(status, 200)
        self.assertNotIn("quá nhiều lần", body.decode(), "a success starts the count again")

        log = self.s.log()
        self.assertIn("Dang nhap sai tu 127.0.0.4, lan thu 5 lien tiep", log)
        self.assertIn("Tu choi dang nhap tu 127.0.0.4: qua nhieu lan sai, con 1 giay", log)
        self.assertIn("Dang nhap thanh cong tu 127.0.0.5", log)
        self.assertIn("Dang nhap thanh cong tu 127.0.0.4", log)
        for secret in [self.pw, "sai-1", "sai-6"]:
            self.assertNotIn(secret, log)

    def test_logout_is_logged(self):
        cookie = self.s.login()
        self.assertEqual(self.s.ask("GET", "/logout", {"Cookie": cookie})[0], 303)
        self.assertIn("Dang xuat tu 127.0.0.1", self.s.log())
        self.assertNotIn(cookie.split("=", 1)[1], self.s.log())

    def test_wrong_user_and_wrong_password_take_the_same_time(self):
        # Samples interleaved in a random order on one kept-alive connection,
        # so that a busy moment of the machine hits both kinds alike; a right
        # login after every four failures keeps the address below the limit.
        conn = http.client.HTTPConnection("127.0.0.1", self.s.port, timeout=30,
                                          source_address=("127.0.0.6", 0))
        times = {"user": [], "pass": []}
        try:
            for n in range(50):
                kinds = ["user", "pass", "user", "pass"]
                random.shuffle(kinds)
                for i, kind in enumerate(kinds):
                    # A new wrong name each time: a name's own count stays below its limit.
                    body = ("user=khong-co-%d-%d&pass=%s" % (n, i, self.pw) if kind == "user"
                            else "user=admin&pass=sai")
                    t0 = time.perf_counter()
                    status = self.s.ask("POST", "/login", FORM, body, conn=conn)[0]
                    times[kind].append(time.perf_counter() - t0)
                    self.assertEqual(status, 200)
                self.assertEqual(self.s.ask("POST", "/login", FORM, "user=admin&pass=" + self.pw,
                                            conn=conn)[0], 303)
        finally:
            conn.close()
        mu, mp = statistics.median(times["user"]), statistics.median(times["pass"])
        print("\nmedian wrong user %.2f ms, wrong password %.2f ms (%d samples each)"
              % (mu * 1e3, mp * 1e3, len(times["user"])), file=sys.stderr)
        self.assertLess(abs(mu - mp) / max(mu, mp), 0.30)


class HostAndHeadersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Server()
        cls.s.start()
        cls.cookie = cls.s.login()
        cls.bocai = os.path.join(cls.s.data, "bo-cai")
        os.makedirs(cls.bocai, exist_ok=True)
        with open(os.path.join(cls.bocai, "trang.html"), "w") as f:
            f.write("<script>fetch('/them',{method:'POST',body:'ten=x'})</script>")
        with open(os.path.join(cls.bocai, "b.exe"), "wb") as f:
            f.write(b"0123456789")

    @classmethod
    def tearDownClass(cls):
        cls.s.cleanup()

    def peers(self):
        with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
            return json.load(f).get("peers") or []

    def test_host_must_name_this_server(self):
        p = self.s.port
        cases = [("127.0.0.1:%d" % p, 200), ("localhost:%d" % p, 200), ("LOCALHOST:%d" % p, 200),
                 ("evil.example", 421), ("evil.example:%d" % p, 421),
                 ("127.0.0.1:%d" % (p + 1), 421), ("127.0.0.1", 421), ("127.0.0.2:%d" % p, 421),
                 ("[::1]:%d" % p, 421), ("127.0.0.1:%d:1" % p, 421), ("", 421)]
        for host, want in cases:
            status, headers, body = self.s.ask("GET", "/login", host_header=host)
            self.assertEqual(status, want, host)
            if want == 421:
                self.assertEqual(body, b"421 Misdirected Request\n", host)
                self.assertEqual(header(headers, "X-Frame-Options"), "DENY", host)

    def test_wrong_host_runs_nothing(self):
        evil = "evil.example:%d" % self.s.port
        before = self.peers()
        status, headers, _ = self.s.ask("POST", "/login", FORM, "user=admin&pass=" + self.s.password(),
                                        host_header=evil)
        self.assertEqual((status, header(headers, "Set-Cookie")), (421, None))
        # The same-origin check alone would let this through: Origin matches Host.
        status, _, _ = self.s.ask("POST", "/them", dict(FORM, Cookie=self.cookie,
                                                        Origin="http://" + evil),
                                  "ten=bi-chen", host_header=evil)
        self.assertEqual(status, 421)
        self.assertEqual(self.peers(), before)
        self.assertNotIn("bi-chen", json.dumps(self.peers()))

    def test_every_answer_forbids_framing_and_sniffing(self):
        for path, cookie, status in [("/login", None, 200), ("/", self.cookie, 200),
                                     ("/", None, 303), ("/khong-co", self.cookie, 404),
                                     ("//xem", self.cookie, 307), ("/thietlap", self.cookie, 200),
                                     ("/bocai/", self.cookie, 200),
                                     ("/bocai/b.exe", self.cookie, 200)]:
            got, headers, _ = self.s.ask("GET", path, {"Cookie": cookie} if cookie else {})
            self.assertEqual(got, status, path)
            self.assertEqual(header(headers, "X-Frame-Options"), "DENY", path)
            self.assertEqual(header(headers, "X-Content-Type-Options"), "nosniff", path)
            self.assertEqual(header(headers, "Referrer-Policy"), "same-origin", path)
            policies = all_headers(headers, "Content-Security-Policy")
            self.assertTrue(any("frame-ancestors 'none'" in p for p in policies), (path, policies))
            self.assertEqual(SANDBOX in policies, path.startswith("/bocai/"), (path, policies))

    def test_answers_holding_a_private_key_or_a_secret_are_never_cached(self):
        origin = "http://127.0.0.1:%d" % self.s.port
        self.s.ask("POST", "/them", dict(FORM, Cookie=self.cookie, Origin=origin), "ten=cache")
        peer = [p for p in self.peers() if p["ten"] == "cache"][0]
        for path in ["/xem?id=" + peer["id"], "/taifile?id=" + peer["id"], "/thietlap",
                     "/taikhoan"]:
            status, headers, body = self.s.ask("GET", path, {"Cookie": self.cookie})
            self.assertEqual(status, 200, path)
            self.assertEqual(all_headers(headers, "Cache-Control"), ["no-store"], path)
            if path.startswith("/taifile"):
                self.assertIn(b"PrivateKey = " + peer["khoa_rieng"].encode(), body)

    def test_the_servers_own_refusals_forbid_framing_too(self):
        cases = [(b"GET /login HTTP/1.1\r\nHost: x\r\nX-Big: " + b"a" * 20000 + b"\r\n\r\n", 431),
                 (b"GET khong-gach HTTP/1.1\r\nHost: x\r\n\r\n", 400)]
        for request, status in cases:
            with socket.create_connection(("127.0.0.1", self.s.port), timeout=10) as c:
                c.sendall(request)
                answer = b""
                while b"\r\n\r\n" not in answer:
                    part = c.recv(4096)
                    if not part:
                        break
                    answer += part
            head = answer.split(b"\r\n\r\n")[0].decode("latin-1").lower()
            self.assertTrue(head.startswith("http/1.1 %d" % status), head)
            self.assertIn("x-frame-options: deny", head)
            self.assertIn("frame-ancestors 'none'", head)
            self.assertIn("x-content-type-options: nosniff", head)

    def test_installer_files_are_sandboxed_with_types_and_ranges_kept(self):
        status, headers, body = self.s.ask("GET", "/bocai/trang.html", {"Cookie": self.cookie})
        self.assertEqual(status, 200)
        self.assertIn(SANDBOX, all_headers(headers, "Content-Security-Policy"))
        self.assertEqual(header(headers, "Content-Type"), "text/html; charset=utf-8")
        status, headers, body = self.s.ask("GET", "/bocai/b.exe",
                                           {"Cookie": self.cookie, "Range": "bytes=2-4"})
        self.assertEqual((status, body), (206, b"234"))
        self.assertEqual(header(headers, "Content-Type"), "application/octet-stream")
        self.assertIn(SANDBOX, all_headers(headers, "Content-Security-Policy"))


class EveryInterfaceTest(unittest.TestCase):
    """Listening on every interface, the address a client reached is the host."""

    def test_reached_address_is_accepted_others_not(self):
        s = Server()
        try:
            s.set_address("0.0.0.0:%d" % web_test.free_port())
            s.start()
            p = s.port
            for dest, host, want in [("127.0.0.2", "127.0.0.2:%d" % p, 200),
                                     ("127.0.0.2", "localhost:%d" % p, 200),
                                     ("127.0.0.2", "127.0.0.1:%d" % p, 421),
                                     ("127.0.0.1", "127.0.0.1:%d" % p, 200),
                                     ("127.0.0.1", "0.0.0.0:%d" % p, 421),
                                     ("127.0.0.1", "evil.example:%d" % p, 421)]:
                self.assertEqual(s.ask("GET", "/login", host_header=host, dest=dest)[0], want,
                                 (dest, host))
        finally:
            s.cleanup()


if __name__ == "__main__":
    args = sys.argv[1:]
    if args and args[0] == "--wine":
        web_test.WINE = True
        args = args[1:]
    web_test.EXE = os.path.abspath(args[0])
    ok = unittest.main(argv=[sys.argv[0]] + args[1:], verbosity=2, exit=False).result
    sys.exit(0 if ok.wasSuccessful() else 1)
