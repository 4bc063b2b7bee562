#!/usr/bin/env python3
"""The history's pages in the real executable over real HTTP, fed by a
stand-in wg.exe: /lichsu shows a client's bytes and its session with the
endpoint; a monthly quota reached locks the client within the sweep period,
the dashboard marks it "Hết dung lượng" and unlocking it is refused; both
CSV files open in a spreadsheet with the names intact and formulas
neutralised; hostile ids get a 4xx page, never a 500.

Usage: trang_test.py PATH/TO/zekvpn_gioi_han
"""
import csv
import io
import os
import re
import sys
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e_web"))
import lich_su_test  # noqa: E402  (the stand-in wg.exe and the database helpers)
import web_test  # noqa: E402

SWEEP_MS = 500
BOM = b"\xef\xbb\xbf"
MIB = 1024 * 1024


class Server(lich_su_test.Server):
    def __init__(self):
        super().__init__(period_ms=200)
        self.extra_args += ["--chu-ky-quet", str(SWEEP_MS)]

    def set_traffic(self, keys, received, sent):
        """Fixed counters for the given peers, a handshake just now, one endpoint."""
        lines = ["PRIV\tPUB\t51820\toff\n"]
        for k in keys:
            lines.append("%s\t(none)\t198.51.100.7:40000\t10.0.0.2/32\t@T@\t%d\t%d\toff\n"
                         % (k, received, sent))
        with open(os.path.join(self.wgdir, "dump.mau.tmp"), "w") as f:
            f.write("".join(lines))
        os.replace(os.path.join(self.wgdir, "dump.mau.tmp"), os.path.join(self.wgdir, "dump.mau"))
        path = os.path.join(self.wgdir, "wg.exe")
        with open(path, "w") as f:
            f.write(lich_su_test.WG_SCRIPT)
        os.chmod(path, 0o755)

    def post(self, cookie, path, fields):
        status, headers, _ = self.request(
            "POST", path, {"Cookie": cookie, "Content-Type": "application/x-www-form-urlencoded",
                           "Origin": "http://127.0.0.1:%d" % self.port},
            urllib.parse.urlencode(fields))
        return status, headers

    def add(self, cookie, name, **fields):
        status, _ = self.post(cookie, "/them", dict(fields, ten=name))
        assert status == 303, status
        return next(p for p in self.config()["peers"] if p["ten"] == name)

    def get(self, cookie, path):
        status, headers, body = self.request("GET", path, {"Cookie": cookie})
        return status, headers, body

    def page(self, cookie, path):
        status, _, body = self.get(cookie, path)
        assert status == 200, (path, status)
        return body.decode("utf-8")

    def notice_after(self, cookie, path, fields):
        """The dashboard after a post: its notice travels in a cookie."""
        status, headers = self.post(cookie, path, fields)
        assert status == 303, status
        tb = [v.split(";")[0] for k, v in headers
              if k.lower() == "set-cookie" and v.startswith("rededo_tb=")]
        return self.page("; ".join([cookie] + tb), "/")

    def peer(self, cid):
        return next(p for p in self.config()["peers"] if p["id"] == cid)


def read_csv(body):
    """A CSV download as a spreadsheet reads it: the mark, then rows."""
    assert body.startswith(BOM), body[:16]
    return list(csv.reader(io.StringIO(body[len(BOM):].decode("utf-8"), newline="")))


class HistoryPagesTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.s = Server()
        cls.s.start()
        cls.cookie = cls.s.login()

    @classmethod
    def tearDownClass(cls):
        cls.s.cleanup()

    def test_history_page_shows_the_bytes_and_the_session(self):
        s, c = self.s, self.cookie
        m = s.add(c, "Phòng Kế toán")
        s.set_traffic([m["khoa_cong"]], MIB, MIB // 2)
        lich_su_test.wait_for(lambda: s.received(m["id"]) == MIB, 30, "the traffic sampled")
        dashboard = s.page(c, "/")
        self.assertIn("Tháng này 1,5 MiB", dashboard)
        self.assertIn("/lichsu?id=" + m["id"], dashboard)

        page = s.page(c, "/lichsu?id=" + m["id"])
        self.assertIn("Lịch sử: Phòng Kế toán", page)
        self.assertRegex(page, r'<td id="thang-nay">1,5 MiB \(nhận 1,0 MiB, gửi 512,0 KiB\)</td>')
        sessions = re.findall(r'<tr data-phien="1">(.*?)</tr>', page)
        self.assertEqual(len(sessions), 1, page)
        self.assertIn("Đang kết nối", sessions[0])
        self.assertIn("198.51.100.7:40000", sessions[0])
        self.assertIn("Nhận 1,0 MiB • Gửi 512,0 KiB", sessions[0])
        # One bar per hour and per day, each with its figure in its title.
        self.assertIn("1,5 MiB (nhận 1,0 MiB, gửi 512,0 KiB)</title>", page)

    def test_quota_reached_locks_the_client_and_refuses_to_unlock_it(self):
        s, c = self.s, self.cookie
        # 0.000001 GiB is 1073 bytes: the 5000 each client sends are past it.
        by_form = s.add(c, "Chi nhánh Thêm có hạn mức", han_muc_gb="0,000001")
        by_page = s.add(c, "Chi nhánh Đổi hạn mức")
        other = s.add(c, "Chi nhánh Không hạn mức")
        quota = [by_form, by_page]
        s.set_traffic([m["khoa_cong"] for m in quota + [other]], 4000, 1000)
        lich_su_test.wait_for(lambda: s.received(by_page["id"]) == 4000, 30, "traffic sampled")
        self.assertTrue(s.peer(by_page["id"])["bat"])
        status, headers = s.post(c, "/hanmuc", {"id": by_page["id"], "han_muc_gb": "0.000001"})
        self.assertEqual((status, web_test.header(headers, "Location")), (303, "/"))
        started = time.monotonic()
        for m in quota:
            lich_su_test.wait_for(lambda: not s.peer(m["id"])["bat"], 30, "locked: " + m["ten"])
        self.assertLess(time.monotonic() - started, SWEEP_MS / 1000 * 3 + 5)
        self.assertTrue(s.peer(other["id"])["bat"], "a client without a quota stays open")

        dashboard = s.page(c, "/")
        self.assertEqual(dashboard.count('<span class="badge het-dl">Hết dung lượng</span>'), 2)
        with open(os.path.join(s.data, "rededo.conf"), encoding="utf-8") as f:
            server_conf = f.read()
        self.assertIn(other["khoa_cong"], server_conf)
        for m in quota:
            with self.subTest(client=m["ten"]):
                self.assertNotIn(m["khoa_cong"], server_conf)
                self.assertRegex(s.peer(m["id"]).get("khoa_han_muc", ""), r"^\d{4}-\d{2}$")
                page = s.notice_after(c, "/bat", {"id": m["id"]})
                self.assertIn('<div class="toast loi" role="alert">Loi: may khach da dung het '
                              'han muc thang nay (', page)
                self.assertIn("hay nang hoac bo han muc truoc khi mo khoa", page)
                locked = s.peer(m["id"])
                self.assertFalse(locked["bat"])
                self.assertIn("khoa_han_muc", locked)

    def test_csv_files_open_in_a_spreadsheet(self):
        s, c = self.s, self.cookie
        cases = [
            # name as typed, as the cell must read
            ("Công ty Nguyễn Thị Ánh, \"Đà Nẵng\"", "Công ty Nguyễn Thị Ánh, \"Đà Nẵng\""),
            ("=HYPERLINK(\"http://x\";\"bấm\")", "'=HYPERLINK(\"http://x\";\"bấm\")"),
            ("+1+2 Kế toán", "'+1+2 Kế toán"),
            ("@SUM(A1) Kho", "'@SUM(A1) Kho"),
        ]
        for name, cell in cases:
            with self.subTest(name=name):
                m = s.add(c, name)
                status, headers, body = s.get(c, "/lichsu.csv?id=" + m["id"])
                self.assertEqual(status, 200)
                self.assertEqual(web_test.header(headers, "Content-Type"),
                                 "text/csv; charset=utf-8")
                self.assertRegex(web_test.header(headers, "Content-Disposition"),
                                 r'^attachment; filename="lich-su-[A-Za-z0-9_=+.-]+\.csv"$')
                rows = read_csv(body)
                self.assertEqual(rows[0], ["Máy khách", cell, "id", m["id"]])
                self.assertIn(["Bắt đầu", "Kết thúc", "Thời lượng (giây)", "Điểm cuối",
                               "Nhận (byte)", "Gửi (byte)"], rows)

        status, headers, body = s.get(c, "/nhatky.csv")
        self.assertEqual(status, 200)
        self.assertEqual(web_test.header(headers, "Content-Disposition"),
                         'attachment; filename="nhat-ky.csv"')
        rows = read_csv(body)
        self.assertEqual(rows[0], ["Thời gian", "Tài khoản", "Địa chỉ trình duyệt", "Thao tác",
                                   "Máy khách", "id", "Kết quả", "Lỗi"])
        self.assertTrue(all(len(r) == 8 for r in rows), rows)
        added = {r[4] for r in rows[1:] if r[3] == "Them may khach"}
        for _, cell in cases:
            self.assertIn(cell, added)
        self.assertFalse([r for r in rows[1:] if r[4][:1] in "=+-@"], rows)

        # Filtered like the page: the accent-free query finds the name.
        status, _, body = s.get(c, "/nhatky.csv?q=" + urllib.parse.quote("nguyen thi"))
        rows = read_csv(body)
        self.assertEqual([r[4] for r in rows[1:]], [cases[0][1]])

    def test_hostile_ids_get_a_clear_answer(self):
        s, c = self.s, self.cookie
        ids = [
            ("missing", None),
            ("empty", ""),
            ("6 KB", "a" * 6144),
            ("10 KB", "a" * 10240),  # past the request's header limit: 431
            ("NUL", "ab\x00cd"),
            ("parent folder", "../../rededo.json"),
            ("encoded parent", "..%2F..%2Frededo.json"),
            ("not UTF-8", "\xff\xfe"),
            ("quotes", "'\" OR 1=1 --"),
        ]
        for path in ["/lichsu", "/lichsu.csv"]:
            for what, cid in ids:
                with self.subTest(path=path, id=what):
                    url = path if cid is None else path + "?id=" + urllib.parse.quote(
                        cid, safe="%", encoding="latin-1")
                    status, headers, body = s.get(c, url)
                    self.assertIn(status, (400, 404, 414, 431), body[:200])
                    if path == "/lichsu" and status == 404:
                        self.assertIn("Không tìm thấy máy khách này", body.decode("utf-8"))
        self.assertEqual(s.get(c, "/")[0], 200, "the server still serves")


if __name__ == "__main__":
    web_test.EXE = os.path.abspath(sys.argv[1])
    suite = unittest.TestLoader().loadTestsFromTestCase(HistoryPagesTest)
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
