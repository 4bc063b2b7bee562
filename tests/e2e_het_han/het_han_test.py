#!/usr/bin/env python3
"""Expiry dates in the real executable: a client past its date is locked by
the running program (at once for dates passed while it was stopped, within
the sweep period for the others), one log line each, the lock applied, the
dashboard marks it, unlocking it is refused; a file without dates is written
back byte for byte.

Usage: het_han_test.py PATH/TO/zekvpn_gioi_han            (native build)
       het_han_test.py --wine PATH/TO/zekvpn_gioi_han.exe (Windows build under Wine)
zekvpn_gioi_han is the test host: the program's own course, here with the
sweep's period shortened from ten seconds by "--chu-ky-quet".
"""
import datetime
import json
import os
import sys
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e_web"))
import web_test  # noqa: E402  (the server fixture of the web tests)

SWEEP_SECONDS = 1
KEY = "x" * 43 + "="


class Server(web_test.Server):
    """The web tests' server with the record and log helpers of these tests."""

    def __init__(self):
        super().__init__()
        self.extra_args = ["--chu-ky-quet", str(SWEEP_SECONDS * 1000)]

    def config(self):
        with open(os.path.join(self.data, "rededo.json"), encoding="utf-8") as f:
            return json.load(f)

    def raw_config(self):
        with open(os.path.join(self.data, "rededo.json"), "rb") as f:
            return f.read()

    def write_config(self, cfg):
        with open(os.path.join(self.data, "rededo.json"), "w", encoding="utf-8") as f:
            json.dump(cfg, f, indent=2, ensure_ascii=False)

    def bat(self, name):
        for p in self.config()["peers"]:
            if p["ten"] == name:
                return p["bat"]
        raise AssertionError("no client " + name)

    def post(self, cookie, path, fields):
        status, headers, _ = self.request(
            "POST", path, {"Cookie": cookie, "Content-Type": "application/x-www-form-urlencoded",
                           "Origin": "http://127.0.0.1:%d" % self.port},
            urllib.parse.urlencode(fields))
        return status, web_test.header(headers, "Location")

    def notice_after(self, cookie, path, fields):
        """The dashboard text that follows a post: its notice travels in a cookie."""
        status, headers, _ = self.request(
            "POST", path, {"Cookie": cookie, "Content-Type": "application/x-www-form-urlencoded",
                           "Origin": "http://127.0.0.1:%d" % self.port},
            urllib.parse.urlencode(fields))
        assert (status, web_test.header(headers, "Location")) == (303, "/"), status
        tb = [v.split(";")[0] for k, v in headers
              if k.lower() == "set-cookie" and v.startswith("rededo_tb=")]
        _, _, body = self.request("GET", "/", {"Cookie": "; ".join([cookie] + tb)})
        return body.decode("utf-8")

    def log_lines(self, prefix):
        # "YYYY/MM/DD HH:MM:SS " then the line.
        lines = self.log().splitlines()
        return [l[20:] for l in lines if l[20:].startswith(prefix)]


def client(cid, name, address, expiry=None):
    c = {"id": cid, "ten": name, "ghi_chu": "", "dia_chi_vpn": address, "khoa_rieng": KEY,
         "khoa_cong": cid * 11 + "=", "bat": True, "tao": "2026-01-01T00:00:00Z"}
    if expiry is not None:
        c["het_han"] = expiry
    return c


def rfc3339(t):
    return t.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def wait_for(check, seconds, what):
    deadline = time.monotonic() + seconds
    while not check():
        if time.monotonic() > deadline:
            raise AssertionError("timed out: " + what)
        time.sleep(0.2)


class ExpiryTest(unittest.TestCase):
    def setUp(self):
        self.s = Server()
        self.addCleanup(self.s.cleanup)

    def test_clients_past_their_date_are_locked_by_the_running_program(self):
        s = self.s
        now = datetime.datetime.now(datetime.timezone.utc)
        cfg = s.config()
        cfg["peers"] = [
            client("qua00000", "Da qua", "10.0.0.2", rfc3339(now - datetime.timedelta(days=1))),
            client("sap00000", "Sap het", "10.0.0.3"),
            client("con00000", "Con han", "10.0.0.4", "2999-01-01T00:00:00+07:00"),
            client("khong000", "Khong han", "10.0.0.5"),
        ]
        s.write_config(cfg)
        s.start()
        # Passed while the program was stopped: locked at its start.
        wait_for(lambda: not s.bat("Da qua"), 20, "the passed client is locked at start")
        wait_for(lambda: len(s.log_lines("Ap dung sau het han")) == 1, 20, "the lock applied")

        # A date a few seconds ahead, in local time as the form sends it.
        cookie = s.login()
        soon = datetime.datetime.now().astimezone() + datetime.timedelta(seconds=4)
        self.assertEqual(s.post(cookie, "/hethan", {"id": "sap00000",
                                                    "het_han": soon.strftime("%Y-%m-%dT%H:%M:%S")}),
                         (303, "/"))
        self.assertTrue(s.bat("Sap het"), "not locked before its date")
        wait_for(lambda: not s.bat("Sap het"), SWEEP_SECONDS * 3 + 10, "locked within the period")
        self.assertGreaterEqual(datetime.datetime.now().astimezone(),
                                soon.replace(microsecond=0))
        self.assertTrue(s.bat("Con han"))
        self.assertTrue(s.bat("Khong han"))
        wait_for(lambda: len(s.log_lines("Ap dung sau het han")) == 2, 20, "two applies logged")

        self.assertEqual(s.log_lines("Het han, da khoa may khach:"), [
            'Het han, da khoa may khach: "Da qua" id=qua00000',
            'Het han, da khoa may khach: "Sap het" id=sap00000',
        ])
        conf = os.path.join(s.data, "rededo.conf")
        with open(conf, encoding="utf-8") as f:
            server_conf = f.read()
        self.assertNotIn("qua00000", server_conf)
        self.assertNotIn("sap00000", server_conf)
        self.assertIn("PublicKey = " + "con00000" * 11 + "=", server_conf)

        status, _, body = s.request("GET", "/", {"Cookie": cookie})
        page = body.decode("utf-8")
        self.assertEqual(page.count('<span class="badge hethan">Hết hạn</span>'), 2)
        self.assertIn("Hạn dùng đến 01/01/2999 00:00", page)

        self.assertIn('<div class="toast loi" role="alert">Loi: may khach da het han, hay doi ngay '
                      'het han truoc khi mo khoa</div>',
                      s.notice_after(cookie, "/bat", {"id": "sap00000"}))
        self.assertFalse(s.bat("Sap het"))

        status, location = s.post(cookie, "/hethan", {"id": "sap00000",
                                                      "het_han": "2999-02-03T04:05"})
        self.assertEqual((status, location), (303, "/"))
        self.assertEqual(s.post(cookie, "/bat", {"id": "sap00000"}), (303, "/"))
        self.assertTrue(s.bat("Sap het"))
        self.assertTrue(s.config()["peers"][1]["het_han"].startswith("2999-02-03T04:05:00"))

    def test_a_file_without_dates_is_written_back_byte_for_byte(self):
        s = self.s
        s.start()
        cookie = s.login()
        self.assertEqual(s.post(cookie, "/them", {"ten": "Cong ty A"}), (303, "/"))
        cid = s.config()["peers"][0]["id"]
        before = s.raw_config()
        self.assertNotIn(b"het_han", before)
        self.assertEqual(s.post(cookie, "/tat", {"id": cid}), (303, "/"))
        self.assertEqual(s.post(cookie, "/bat", {"id": cid}), (303, "/"))
        self.assertEqual(s.raw_config(), before)
        self.assertEqual(s.log_lines("Them may khach:"),
                         ['Them may khach: "Cong ty A" id=' + cid + ' tai_khoan=admin tu=127.0.0.1'])
        self.assertEqual(len(s.log_lines("Khoa may khach:")), 1)
        self.assertEqual(len(s.log_lines("Mo khoa may khach:")), 1)


if __name__ == "__main__":
    args = sys.argv[1:]
    if args and args[0] == "--wine":
        web_test.WINE = True
        args = args[1:]
    web_test.EXE = os.path.abspath(args[0])
    suite = unittest.TestLoader().loadTestsFromTestCase(ExpiryTest)
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
