#!/usr/bin/env python3
"""Administrator accounts on the real executable over real HTTP: a login with
a second factor (no code, a wrong one, the right one, the same one again), a
view-only account that sees the dashboard and changes nothing, a session
ended from the account page, which is out at its next request, and new
account names refused unless the file will hold them as typed.

Usage: tai_khoan_test.py PATH/TO/zekvpn            (native build)
       tai_khoan_test.py --wine PATH/TO/zekvpn.exe (Windows build)
"""
import base64
import hashlib
import hmac
import html
import json
import os
import re
import struct
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402  (the server fixture)

header = web_test.header
FORM = {"Content-Type": "application/x-www-form-urlencoded"}
SECRET = b"12345678901234567890"
FAILED = "Sai tai khoan hoac mat khau"


def totp(secret, step):
    mac = hmac.new(secret, struct.pack(">Q", step), hashlib.sha1).digest()
    off = mac[-1] & 0x0F
    number = struct.unpack(">I", mac[off:off + 4])[0] & 0x7FFFFFFF
    return "%06d" % (number % 1000000)


def password_hash(password, salt):
    """The stored form of a password: SHA-256 of salt ":" password, then
    50,000 more rounds over the raw digest, in hex."""
    h = hashlib.sha256((salt + ":" + password).encode()).digest()
    for _ in range(50000):
        h = hashlib.sha256(h).digest()
    return h.hex()


class TaiKhoanTest(unittest.TestCase):
    def setUp(self):
        self.s = web_test.Server()
        path = os.path.join(self.s.data, "rededo.json")
        with open(path, encoding="utf-8") as f:
            cfg = json.load(f)
        cfg["admin_totp"] = base64.b32encode(SECRET).decode().rstrip("=")
        cfg["tai_khoan"] = [{"ten": "xem", "hash": password_hash("mat-khau-xem", "muoi-xem"),
                             "salt": "muoi-xem", "vai_tro": "chi_xem"}]
        with open(path, "w", encoding="utf-8") as f:
            json.dump(cfg, f, indent=2)
        self.s.start()
        self.origin = "http://127.0.0.1:%d" % self.s.port

    def tearDown(self):
        self.s.cleanup()

    def login(self, user, password, code=""):
        return self.s.request("POST", "/login", FORM, urllib.parse.urlencode(
            {"user": user, "pass": password, "ma": code}))

    def session(self, answer):
        for k, v in answer[1]:
            if k.lower() == "set-cookie" and v.startswith("rededo_sess="):
                return v.split(";")[0]
        return None

    def ask(self, method, path, cookie, form=None):
        h = {"Cookie": cookie}
        body = None
        if method == "POST":
            h.update(FORM)
            h["Origin"] = self.origin
            body = urllib.parse.urlencode(form or {})
        return self.s.request(method, path, h, body)

    def admin(self):
        """Logs the administrator in with a code no login has used yet."""
        step = int(time.time()) // 30 + 1  # the next step is accepted too
        answer = self.login("admin", self.s.password(), totp(SECRET, step))
        self.assertEqual(answer[0], 303)
        return self.session(answer)

    def test_a_login_with_totp_on_needs_a_fresh_code(self):
        password = self.s.password()
        for code, what in [("", "no code"), ("000000", "a wrong code")]:
            st, h, body = self.login("admin", password, code)
            self.assertEqual(st, 200, what)
            self.assertIn(FAILED, body.decode(), what)
            self.assertIsNone(self.session((st, h)), what)
        code = totp(SECRET, int(time.time()) // 30)
        answer = self.login("admin", password, code)
        self.assertEqual((answer[0], header(answer[1], "Location")), (303, "/"))
        cookie = self.session(answer)
        self.assertEqual(self.ask("GET", "/", cookie)[0], 200)
        st, h, body = self.login("admin", password, code)
        self.assertEqual(st, 200, "the same code again")
        self.assertIn(FAILED, body.decode())
        self.assertNotIn(code, self.s.log())

    def test_a_view_only_account_sees_the_dashboard_and_changes_nothing(self):
        admin = self.admin()
        self.ask("POST", "/them", admin, {"ten": "Kế toán"})
        with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
            before = f.read()
        cid = json.loads(before)["peers"][0]["id"]
        answer = self.login("xem", "mat-khau-xem")
        self.assertEqual(answer[0], 303)
        xem = self.session(answer)
        # The dashboard offers it nothing that would be refused.
        pages = {"admin": self.ask("GET", "/", admin), "xem": self.ask("GET", "/", xem)}
        for control in ['action="/them"', 'href="/xem?id=', 'href="/taifile?id=', 'action="/tat"',
                        'action="/xoa"', 'action="/apdung"', 'href="/thietlap"']:
            self.assertIn(control, pages["admin"][2].decode(), control)
            self.assertNotIn(control, pages["xem"][2].decode(), control)
        self.assertEqual(pages["xem"][0], 200)
        self.assertIn('href="/lichsu?id=' + cid, pages["xem"][2].decode())
        self.assertEqual(self.ask("GET", "/taikhoan", xem)[0], 200)
        for path in ["/xem?id=" + cid, "/taifile?id=" + cid, "/thietlap", "/bocai/"]:
            st, _, body = self.ask("GET", path, xem)
            self.assertEqual(st, 403, path)
            self.assertIn("Tài khoản chỉ xem không được làm việc này.", body.decode(), path)
            self.assertNotIn("PrivateKey", body.decode(), path)
        for path in ["/them", "/bat", "/tat", "/xoa", "/hethan", "/sua", "/apdung", "/thietlap",
                     "/taikhoan/sua"]:
            st, _, _ = self.ask("POST", path, xem, {"id": cid, "ten": "X", "viec": "them",
                                                   "vai_tro": "quan_tri", "mat_khau": "12345678"})
            self.assertEqual(st, 403, path)
        with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
            self.assertEqual(f.read(), before, "nothing changed")
        self.assertIn("Tu choi tai khoan chi xem: POST /them tai_khoan=xem", self.s.log())

    def test_a_session_ended_from_the_account_page_is_out_at_its_next_request(self):
        mine = self.session(self.login("xem", "mat-khau-xem"))
        other = self.session(self.login("xem", "mat-khau-xem"))
        self.assertEqual(self.ask("GET", "/", other)[0], 200)
        _, _, body = self.ask("GET", "/taikhoan", mine)
        page = body.decode()
        ids = re.findall(r'<tr id="phien-([0-9a-f]{16})">', page)
        self.assertEqual(len(ids), 2, page)
        this = re.search(r'<tr id="phien-([0-9a-f]{16})">(?:(?!</tr>).)*phiên này', page, re.S)
        other_id = [i for i in ids if i != this.group(1)][0]
        st, h, _ = self.ask("POST", "/taikhoan", mine, {"viec": "ket_thuc", "id": other_id})
        self.assertEqual(st, 303)
        st, h, _ = self.ask("GET", "/", other)
        self.assertEqual((st, header(h, "Location")), (303, "/login"))
        self.assertEqual(self.ask("GET", "/", mine)[0], 200)


    def notice(self, answer, cookie):
        """The notice of a redirect back to the account page: "tb: ..." or "loi: ..."."""
        self.assertEqual(answer[0], 303)
        _, _, body = self.ask("GET", header(answer[1], "Location").split("#")[0], cookie)
        m = re.search(r'id="(thong-bao|loi)">([^<]*)<', body.decode())
        return ("loi: " if m.group(1) == "loi" else "tb: ") + html.unescape(m.group(2))

    def test_a_new_account_name_is_kept_as_typed_or_refused(self):
        admin = self.admin()
        cases = [
            # the name as the form sends it, the start of the notice
            (b"bad\xffname", "loi: Tên đăng nhập có byte không phải UTF-8"),
            (b"bad\xfename", "loi: Tên đăng nhập có byte không phải UTF-8"),
            (b"xem ", "loi: Tên đăng nhập không được bắt đầu hay kết thúc bằng khoảng trắng"),
            ("\u200b".encode(), "loi: Tên đăng nhập không được bắt đầu hay kết thúc"),
            ("ad\u202emin".encode(), "loi: Tên đăng nhập phải có 1–64 ký tự"),
            (b"bob tu=8.8.8.8", "tb: Đã thêm tài khoản «bob tu=8.8.8.8»."),
        ]
        for name, notice in cases:
            with self.subTest(name=name):
                answer = self.ask("POST", "/taikhoan/sua", admin, {
                    "viec": "them", "ten": name, "vai_tro": "chi_xem", "mat_khau": "matkhau123"})
                self.assertTrue(self.notice(answer, admin).startswith(notice))
        self.assertIn('Them tai khoan: "bob tu=8.8.8.8" vai_tro=chi_xem tai_khoan=admin '
                      'tu=127.0.0.1', self.s.log())
        # The file holds what memory held: the next start loads it, and the
        # name logs in as typed.
        self.s.stop()
        self.s.start()
        self.assertEqual(self.login("bob tu=8.8.8.8", "matkhau123")[0], 303)
        with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
            names = [tk["ten"] for tk in json.load(f)["tai_khoan"]]
        self.assertEqual(names, ["xem", "bob tu=8.8.8.8"])


if __name__ == "__main__":
    args = sys.argv[1:]
    if args and args[0] == "--wine":
        web_test.WINE = True
        args = args[1:]
    web_test.EXE = os.path.abspath(args[0])
    ok = unittest.main(argv=[sys.argv[0]] + args[1:], verbosity=2, exit=False).result
    sys.exit(0 if ok.wasSuccessful() else 1)
