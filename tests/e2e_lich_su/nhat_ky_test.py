#!/usr/bin/env python3
"""The activity page under pressure, in the real executable over real HTTP:
10,000 stored events page to the last page however far past it the link
points; a filter with LIKE's wildcards and quotes finds those characters
literally; /nhatky loads while clients are added never fail and every add
ends up listed.

Usage: nhat_ky_test.py PATH/TO/zekvpn_gioi_han
"""
import html
import os
import re
import sqlite3
import sys
import threading
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e_web"))
import lich_su_test  # noqa: E402
import trang_test  # noqa: E402
import web_test  # noqa: E402

STORED = 10000
PER_PAGE = 100
ROW_RE = re.compile(r'<tr(?: class="that-bai")? data-su-kien="1">(.*?)</tr>')
SHOWN_RE = re.compile(r'<p class="mo" id="hien_thi">Hiển thị ([\d.]+)–([\d.]+) / ([\d.]+) sự kiện</p>')
CURRENT_RE = re.compile(r'<b class="nut nho" aria-current="page">(\d+)</b>')


def number(text):
    return int(text.replace(".", ""))


def store_events(s, count):
    """count events written straight into the history of a stopped server,
    one a second back from an hour ago, "Su kien 00000" the newest."""
    now = int(time.time()) - 3600
    rows = []
    for i in range(count):
        name = "Su kien %05d" % i
        cid = "s%07d" % i
        rows.append((now - i, "127.0.0.1", "admin", "Them may khach", name, cid, "", 0,
                     "\n".join(["admin", "127.0.0.1", "them may khach", name.lower(), cid, ""])))
    con = sqlite3.connect(s.db(), timeout=10)
    try:
        con.executemany("INSERT INTO su_kien(thoi_diem, dia_chi, tai_khoan, viec, ten_may, id_may, "
                        "ket_qua, loi, chu_gap) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)", rows)
        con.commit()
    finally:
        con.close()


class ActivityUnderPressureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        s = cls.s = trang_test.Server()
        s.start()
        lich_su_test.wait_for(lambda: s.query("PRAGMA user_version") == [(1,)], 20, "a history")
        s.stop()
        store_events(s, STORED)
        s.start()
        cls.cookie = s.login()

    @classmethod
    def tearDownClass(cls):
        cls.s.cleanup()

    def page(self, path):
        return self.s.page(self.cookie, path)

    def total(self):
        return self.s.query("SELECT count(*) FROM su_kien")[0][0]

    def test_page_numbers_past_the_end_show_the_last_page(self):
        # Read before the page: the page's own load adds no event.
        total = self.total()
        last = (total + PER_PAGE - 1) // PER_PAGE
        cases = [
            # trang=, the page shown
            ("9999999", last),
            # Past the largest page number the dashboard reads: malformed,
            # the first page, as on the dashboard.
            ("99999999999999999999999", 1),
            (str(last), last),
            (str(last + 1), last),
            ("2", 2),
            ("0", 1),
            ("-5", 1),
            ("abc", 1),
            ("1e3", 1),
            ("", 1),
        ]
        for trang, shown in cases:
            with self.subTest(trang=trang):
                started = time.monotonic()
                page = self.page("/nhatky?trang=" + urllib.parse.quote(trang))
                took = time.monotonic() - started
                print("  /nhatky?trang=%s: %.0f ms" % (trang, took * 1000))
                self.assertEqual(CURRENT_RE.findall(page), [str(shown)])
                first, end, count = map(number, SHOWN_RE.search(page).groups())
                self.assertEqual(count, total)
                self.assertEqual(first, (shown - 1) * PER_PAGE + 1)
                rows = ROW_RE.findall(page)
                self.assertEqual(len(rows), end - first + 1)
                if shown == last:
                    # Newest first: the oldest stored event closes the last page.
                    self.assertIn("«Su kien %05d»" % (STORED - 1), rows[-1])
                    self.assertNotIn("Cũ hơn ›", page)

    def test_filter_takes_wildcards_and_quotes_literally(self):
        s, c = self.s, self.cookie
        names = ["Giảm 50% giá", "Giảm 500 giá", "kho_A", "khoXA", "O'Brien \"Hà Nội\"",
                 "O Brien Ha Noi", "Đường \\ dẫn", "<b>Đậm</b>"]
        for name in names:
            s.add(c, name)
        cases = [
            # q, the names it finds among those above
            ("%", ["Giảm 50% giá"]),
            ("50%", ["Giảm 50% giá"]),
            ("_", ["kho_A"]),
            ("kho_", ["kho_A"]),
            ("'", ["O'Brien \"Hà Nội\""]),
            ("\"ha noi\"", ["O'Brien \"Hà Nội\""]),
            ("\\", ["Đường \\ dẫn"]),
            ("<b>", ["<b>Đậm</b>"]),
            ("' OR 1=1 --", []),
        ]
        for q, found in cases:
            with self.subTest(q=q):
                page = self.page("/nhatky?q=" + urllib.parse.quote(q))
                listed = [html.unescape(n) for n in re.findall(r"«(.*?)»</a>", page)]
                self.assertEqual(sorted(set(listed)), sorted(found))
                self.assertNotIn("<b>Đậm</b>", page, "names are escaped")
                self.assertNotIn("Không đọc được nhật ký", page)
                # The filter box keeps the text, escaped.
                box = re.search(r'<input type="search" id="q" name="q" value="([^"]*)"', page)
                self.assertEqual(html.unescape(box.group(1)), q)
                rows = trang_test.read_csv(s.get(c, "/nhatky.csv?q=" + urllib.parse.quote(q))[2])
                self.assertEqual(sorted({r[4] for r in rows[1:]}),
                                 sorted("'" + n if n[0] in "=+-@" else n for n in found))

    def test_loads_while_clients_are_added_never_fail(self):
        s, c = self.s, self.cookie
        adds = 25
        failures = []
        done = threading.Event()

        def read(path):
            while not done.is_set():
                try:
                    status, _, body = s.get(c, path)
                    if status != 200 or "Không đọc được" in body.decode("utf-8", "replace"):
                        failures.append((path, status, body[:300]))
                except Exception as e:  # noqa: BLE001  (a refused or broken connection)
                    failures.append((path, repr(e)))

        readers = [threading.Thread(target=read, args=(p,)) for p in
                   ["/nhatky", "/nhatky?q=dong+thoi", "/nhatky?trang=9999999", "/nhatky.csv"]]
        for t in readers:
            t.start()
        try:
            for i in range(adds):
                s.add(c, "Đồng thời %02d" % i)
        finally:
            done.set()
            for t in readers:
                t.join(timeout=60)
        self.assertEqual(failures, [])
        page = self.page("/nhatky?q=" + urllib.parse.quote("đồng thời"))
        listed = re.findall(r"«(Đồng thời \d\d)»", page)
        self.assertEqual(sorted(listed), ["Đồng thời %02d" % i for i in range(adds)])
        self.assertEqual(listed[0], "Đồng thời %02d" % (adds - 1), "newest first")


if __name__ == "__main__":
    web_test.EXE = os.path.abspath(sys.argv[1])
    suite = unittest.TestLoader().loadTestsFromTestCase(ActivityUnderPressureTest)
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
