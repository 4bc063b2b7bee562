#!/usr/bin/env python3
"""Ten thousand clients in the real executable over real HTTP: a /18 record
loads, the dashboard pages and searches, an add gets the next address of the
wider network, actions return to the view they came from, and the server
text holds every enabled peer.

Usage: nhieu_may_test.py PATH/TO/zekvpn
"""
import base64
import json
import os
import re
import sys
import time
import unittest
import urllib.parse
from datetime import datetime, timezone

import web_test
from web_test import Server, header

CLIENTS = 10000


def key():
    return base64.b64encode(os.urandom(32)).decode()


def candidates():
    """The addresses of 10.20.0.1/18 in the order they are handed out."""
    for host in range(2, 255):
        yield "10.20.0.%d" % host
    for third in range(1, 64):
        for host in range(1, 255):
            yield "10.20.%d.%d" % (third, host)


class NhieuMayTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Server()
        path = os.path.join(cls.s.data, "rededo.json")
        with open(path, encoding="utf-8") as f:
            cfg = json.load(f)
        now = datetime.now(timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")
        addrs = candidates()
        peers = []
        # One address left free in the middle: the next add takes it.
        cls.hole = None
        while len(peers) < CLIENTS:
            a = next(addrs)
            if cls.hole is None and a == "10.20.17.100":
                cls.hole = a
                continue
            i = len(peers)
            peers.append({"id": "id%05d" % i, "ten": "Công ty số %05d" % i,
                          "ghi_chu": "Chi nhánh Đà Nẵng" if i % 1000 == 5 else "",
                          "dia_chi_vpn": a, "khoa_rieng": key(), "khoa_cong": key(),
                          "bat": i % 7 != 0, "tao": now})
        cfg.update(dia_chi_mc="10.20.0.1", mask_mang=18, peers=peers)
        with open(path, "w", encoding="utf-8") as f:
            json.dump(cfg, f, ensure_ascii=False)
        cls.peers = peers
        t0 = time.monotonic()
        cls.s.start()
        cls.start_s = time.monotonic() - t0
        cls.cookie = cls.s.login()

    @classmethod
    def tearDownClass(cls):
        cls.s.cleanup()

    def get(self, path):
        status, headers, body = self.s.request("GET", path, {"Cookie": self.cookie})
        self.assertEqual(status, 200, path)
        return body.decode()

    def post(self, path, fields):
        return self.s.request(
            "POST", path,
            {"Cookie": self.cookie, "Content-Type": "application/x-www-form-urlencoded",
             "Origin": "http://" + self.s.address},
            urllib.parse.urlencode(fields))

    @staticmethod
    def names(html):
        return re.findall(r"<tr[^>]*>\n<td><b>([^<]*)</b>", html)

    @staticmethod
    def shown(html):
        m = re.search(r'<p class="mo" id="hien_thi">([^<]*)</p>', html)
        return m.group(1) if m else ""

    def test_1_pages_of_ten_thousand(self):
        print("start to first answer with %d clients: %.2f s" % (CLIENTS, self.start_s))
        html = self.get("/")
        self.assertIn("Danh sách máy khách (10.000)", html)
        self.assertEqual(self.shown(html), "Hiển thị 1–253 / 10.000 máy khách")
        self.assertEqual(self.names(html)[:2], ["Công ty số 00000", "Công ty số 00001"])
        self.assertEqual(len(self.names(html)), 253)
        last = self.get("/?trang=40")
        self.assertEqual(self.shown(last), "Hiển thị 9.868–10.000 / 10.000 máy khách")
        self.assertEqual(self.names(last)[-1], "Công ty số 09999")
        self.assertIn('href="/?trang=39">‹ Trước</a>', last)
        locked = self.get("/?loc=da_khoa&trang=2")
        self.assertIn("Danh sách máy khách (1.429)", locked)
        self.assertEqual(self.shown(locked), "Hiển thị 254–506 / 1.429 máy khách")

    def test_2_search(self):
        for q, names in [("cong ty so 01234", ["Công ty số 01234"]),
                         ("CÔNG TY SỐ 0999", ["Công ty số %05d" % i for i in range(10000)
                                              if "0999" in "%05d" % i]),
                         ("da nang", ["Công ty số %05d" % i for i in range(5, 10000, 1000)]),
                         ("10.20.17.101", [p["ten"] for p in self.peers
                                           if p["dia_chi_vpn"].startswith("10.20.17.101")])]:
            html = self.get("/?q=" + urllib.parse.quote_plus(q))
            self.assertEqual(self.names(html), names, q)
            self.assertIn("Danh sách máy khách (%d)" % len(names), html)

    def test_3_add_takes_the_free_address_and_the_view_stays(self):
        status, headers, _ = self.post("/them", {"ten": "Mới", "q": "công ty", "trang": "2"})
        self.assertEqual(status, 303)
        self.assertEqual(header(headers, "Location"), "/?q=c%C3%B4ng+ty&trang=2")
        with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
            peers = json.load(f)["peers"]
        self.assertEqual(peers[-1]["ten"], "Mới")
        self.assertEqual(peers[-1]["dia_chi_vpn"], self.hole)
        status, headers, _ = self.post("/them", {"ten": "Mới 2"})
        self.assertEqual(header(headers, "Location"), "/")
        with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
            peers = json.load(f)["peers"]
        self.assertEqual(peers[-1]["dia_chi_vpn"], "10.20.39.97")  # after the last taken
        # The server text the add's apply wrote: every enabled client, no other.
        with open(os.path.join(self.s.data, "rededo.conf"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("Address = 10.20.0.1/18\n", text)
        keys = set(re.findall(r"^PublicKey = (\S+)$", text, re.M))
        want = {p["khoa_cong"] for p in peers if p["bat"]}
        self.assertEqual(len(keys), len(want))
        self.assertEqual(keys, want)
        status, headers, _ = self.post("/tat", {"id": peers[1]["id"], "loc": "da_khoa",
                                                "sap": "dia_chi", "trang": "3"})
        self.assertEqual(header(headers, "Location"), "/?loc=da_khoa&sap=dia_chi&trang=3")


if __name__ == "__main__":
    web_test.EXE = os.path.abspath(sys.argv[1])
    suite = unittest.TestLoader().loadTestsFromTestCase(NhieuMayTest)
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
