#!/usr/bin/env python3
"""What an administrator meets first, on the real executable over real HTTP:
the notice after an action (shown once), the name form, the live status, the
password typed twice, the settings' notices and a refused endpoint, and the
console's way back in (dat-lai-mat-khau) while the site runs.

Usage: quan_tri_test.py PATH/TO/zekvpn
"""
import json
import os
import re
import sys
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import web_test  # noqa: E402  (the server fixture)

header = web_test.header
FORM = {"Content-Type": "application/x-www-form-urlencoded"}


def cookie_of(headers, name):
    for k, v in headers:
        if k.lower() == "set-cookie" and v.startswith(name + "="):
            return v
    return None


class QuanTriTest(unittest.TestCase):
    def setUp(self):
        self.s = web_test.Server()
        self.s.start()
        self.sess = self.s.login()
        self.origin = "http://127.0.0.1:%d" % self.s.port

    def tearDown(self):
        self.s.cleanup()

    def ask(self, method, path, cookie, form=None):
        h = {"Cookie": cookie}
        body = None
        if form is not None:
            h.update(FORM)
            h["Origin"] = self.origin
            body = urllib.parse.urlencode(form)
        return self.s.request(method, path, h, body)

    def saved(self, headers):
        """The fields a settings save refused, read from its redirect: one
        outcome, "1" and their names, signed for the session."""
        location = header(headers, "Location")
        self.assertTrue(location.startswith("/thietlap?"), location)
        q = urllib.parse.parse_qs(location.split("?", 1)[1])
        self.assertEqual(sorted(q), ["ky_luu", "luu"], location)
        self.assertRegex(q["ky_luu"][0], r"^[0-9a-f]{64}$")
        outcome = q["luu"][0].split(" ")
        self.assertEqual(outcome[0], "1", location)
        return outcome[1:]

    def clients(self):
        with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
            return json.load(f)["peers"] or []

    def test_a_notice_names_the_client_once_and_the_redirect_stays_bare(self):
        st, h, _ = self.ask("POST", "/them", self.sess, {"ten": "Kế toán"})
        self.assertEqual((st, header(h, "Location")), (303, "/"))
        tb = cookie_of(h, "rededo_tb")
        self.assertIsNotNone(tb)
        self.assertRegex(tb, r"; Path=/; Max-Age=\d+; HttpOnly; SameSite=Strict$")
        value = tb.split(";")[0]

        # The browser brings it to the next page: shown once, then cleared.
        st, h, body = self.ask("GET", "/", self.sess + "; " + value)
        self.assertEqual(st, 200)
        page = body.decode()
        self.assertIn('<div class="toast" role="status">Đã thêm «Kế toán»</div>', page)
        cid = self.clients()[0]["id"]
        self.assertIn('<tr id="may-%s" class="vua-doi">' % cid, page)
        self.assertEqual(cookie_of(h, "rededo_tb"),
                         "rededo_tb=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict")
        st, h, body = self.ask("GET", "/", self.sess)
        self.assertNotIn("Đã thêm", body.decode(), "a reload shows it no more")

        # Another session cannot be shown it, nor a text of a link's choosing.
        other = self.s.login()
        _, _, body = self.ask("GET", "/", other + "; " + value)
        self.assertNotIn("Đã thêm", body.decode())
        _, _, body = self.ask("GET", "/?tb=Gia+mao", self.sess)
        self.assertNotIn("Gia mao", body.decode())

        # Lock, a duplicate name, a refused action.
        _, h, _ = self.ask("POST", "/tat", self.sess, {"id": cid})
        _, _, body = self.ask("GET", "/", self.sess + "; " + cookie_of(h, "rededo_tb").split(";")[0])
        self.assertIn("Đã khóa «Kế toán»", body.decode())
        _, h, _ = self.ask("POST", "/them", self.sess, {"ten": "KE TOAN"})
        _, _, body = self.ask("GET", "/", self.sess + "; " + cookie_of(h, "rededo_tb").split(";")[0])
        self.assertIn('<div class="canhbao" role="status">Đã thêm «KE TOAN». Lưu ý: tên này trùng '
                      'với máy khách «Kế toán» đã có', body.decode())
        _, h, _ = self.ask("POST", "/xoa", self.sess, {"id": "khong-co"})
        _, _, body = self.ask("GET", "/", self.sess + "; " + cookie_of(h, "rededo_tb").split(";")[0])
        self.assertIn('<div class="toast loi" role="alert">Loi: khong thay may khach</div>',
                      body.decode())

    def test_the_name_form_keeps_keys_and_the_file_name_imports(self):
        self.ask("POST", "/them", self.sess, {"ten": "Cũ", "ghi_chu": "a"})
        before = self.clients()[0]
        st, h, _ = self.ask("POST", "/sua", self.sess,
                            {"id": before["id"], "ten": "Kế toán - Nguyễn Thị Ngọc Ánh",
                             "ghi_chu": "tầng 2"})
        self.assertEqual((st, header(h, "Location")), (303, "/"))
        after = self.clients()[0]
        self.assertEqual((after["ten"], after["ghi_chu"]), ("Kế toán - Nguyễn Thị Ngọc Ánh", "tầng 2"))
        for k in ("id", "khoa_rieng", "khoa_cong", "dia_chi_vpn"):
            self.assertEqual(after[k], before[k], k)
        st, h, _ = self.ask("GET", "/taifile?id=" + before["id"], self.sess)
        self.assertEqual(header(h, "Content-Disposition"),
                         'attachment; filename="Ke-toan-Nguyen-Thi-Ngoc-Anh.conf"')
        # Another site's page changes nothing.
        h = {"Cookie": self.sess, "Origin": "http://evil.example"}
        h.update(FORM)
        self.s.request("POST", "/sua", h, urllib.parse.urlencode({"id": before["id"], "ten": "X"}))
        self.assertEqual(self.clients()[0]["ten"], "Kế toán - Nguyễn Thị Ngọc Ánh")

    def test_live_status_is_json_behind_the_login(self):
        self.ask("POST", "/them", self.sess, {"ten": "A"})
        st, h, body = self.ask("GET", "/trangthai.json", self.sess)
        self.assertEqual(st, 200)
        self.assertEqual(header(h, "Content-Type"), "application/json; charset=utf-8")
        data = json.loads(body)
        self.assertEqual(data["tunnel"], False)
        self.assertEqual([m["id"] for m in data["may"]], [self.clients()[0]["id"]])
        self.assertNotIn(self.clients()[0]["khoa_cong"], body.decode())
        st, h, _ = self.s.request("GET", "/trangthai.json")
        self.assertEqual((st, header(h, "Location")), (303, "/login"))

    def test_password_twice_and_the_note_goes_with_the_initial_password(self):
        old = self.s.password()
        note = os.path.join(self.s.data, "mat-khau-ban-dau.txt")
        _, _, body = self.ask("GET", "/", self.sess)
        self.assertIn("Bạn vẫn đang dùng mật khẩu ban đầu", body.decode())
        st, h, _ = self.ask("POST", "/thietlap", self.sess,
                            {"mat_khau_moi": "mat khau moi 1", "mat_khau_nhap_lai": "mat khau moi 2",
                             "mat_khau_hien_tai": old})
        self.assertEqual(self.saved(h), ["mat_khau_nhap_lai"])
        self.assertTrue(os.path.exists(note))
        st, h, _ = self.ask("POST", "/thietlap", self.sess,
                            {"mat_khau_moi": "mat khau moi 1", "mat_khau_nhap_lai": "mat khau moi 1",
                             "mat_khau_hien_tai": old})
        self.assertEqual(self.saved(h), [])
        self.assertFalse(os.path.exists(note))
        _, _, body = self.ask("GET", "/", self.sess)
        self.assertNotIn("Bạn vẫn đang dùng mật khẩu ban đầu", body.decode())

    def test_a_refused_endpoint_is_named_and_never_reaches_a_client_file(self):
        self.ask("POST", "/them", self.sess, {"ten": "A"})
        cid = self.clients()[0]["id"]
        settings = {"cong_lang": "51820", "mask_mang": "24",
                    "dia_chi_web": "127.0.0.1:%d" % self.s.port}
        _, h, _ = self.ask("POST", "/thietlap", self.sess,
                           dict(settings, diem_cuoi="vpn.congty.vn:51820"))
        self.assertEqual(self.saved(h), [])
        for bad in ["bad\x01host:51820", "x\u2028y:1", "x#y:51820", "x=y:51820",
                    "công-ty.vn:51820"]:
            st, h, _ = self.ask("POST", "/thietlap", self.sess,
                                dict(settings, diem_cuoi=bad, cong_lang="51821"))
            self.assertEqual(st, 303, repr(bad))
            self.assertEqual(self.saved(h), ["diem_cuoi"], repr(bad))
            _, _, body = self.ask("GET", header(h, "Location"), self.sess)
            page = body.decode()
            self.assertIn('<div class="toast">Đã lưu thiết lập.</div>', page, repr(bad))
            self.assertIn('<div class="canhbao" id="sai_diem_cuoi">Điểm cuối phải có dạng', page)
            with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
                cfg = json.load(f)
            self.assertEqual(cfg["diem_cuoi"], "vpn.congty.vn:51820", repr(bad))
            self.assertEqual(cfg["cong_lang"], 51821, "the other fields still save")
            _, _, conf = self.ask("GET", "/taifile?id=" + cid, self.sess)
            self.assertIn(b"\nEndpoint = vpn.congty.vn:51820\n", conf, repr(bad))
        for good in ["[2001:db8::1]:51820", "203.0.113.5:51820", "xn--cngty-2sa.vn:51820",
                     "vpn.congty.vn:51820"]:
            _, h, _ = self.ask("POST", "/thietlap", self.sess, dict(settings, diem_cuoi=good))
            self.assertEqual(self.saved(h), [], good)
            _, _, conf = self.ask("GET", "/taifile?id=" + cid, self.sess)
            self.assertIn(("\nEndpoint = %s\n" % good).encode(), conf)

    def test_settings_notices_show_only_after_the_programs_own_save(self):
        _, h, _ = self.ask("POST", "/thietlap", self.sess, {"cong_lang": "0"})
        self.assertEqual(self.saved(h), ["cong_lang"])
        own = header(h, "Location")
        _, _, body = self.ask("GET", own, self.sess)
        self.assertIn("Đã lưu thiết lập.", body.decode())
        self.assertIn('id="sai_cong_lang"', body.decode())
        signature = own.rsplit("=", 1)[1]
        other = self.s.login()
        for path, cookie in [("/thietlap?luu=1&sai=mat_khau_hien_tai&sai=diem_cuoi", self.sess),
                             ("/thietlap?luu=1", self.sess),
                             (own, other),
                             ("/thietlap?luu=1+mat_khau_hien_tai&ky_luu=" + signature, self.sess),
                             ("/thietlap?luu=1&ky_luu=" + "0" * 64, self.sess)]:
            st, _, body = self.ask("GET", path, cookie)
            self.assertEqual(st, 200, path)
            self.assertNotIn("Đã lưu thiết lập.", body.decode(), path)
            self.assertNotIn('class="canhbao" id="sai_', body.decode(), path)

    def test_reset_from_the_console_while_the_site_runs(self):
        old = self.s.password()
        # Wrong logins until the account must wait.
        for _ in range(6):
            st, _, _ = self.s.request("POST", "/login", FORM, "user=admin&pass=sai")
        self.assertEqual(st, 429)

        r = self.s.run_once(["dat-lai-mat-khau"])
        self.assertEqual(r.returncode, 0, r.stderr)
        lines = r.stdout.splitlines()
        self.assertEqual(lines[0], "=" * 50)
        self.assertEqual(lines[1], " ZEK VPN - DAT LAI MAT KHAU")
        self.assertEqual(lines[2], "   Tai khoan quan tri : admin")
        m = re.fullmatch(r"   Mat khau           : ([A-HJ-NP-Za-km-z2-9]{10})", lines[3])
        self.assertIsNotNone(m, lines[3])
        new = m.group(1)
        self.assertFalse(os.path.exists(os.path.join(self.s.data, "mat-khau-ban-dau.txt")))

        time.sleep(1.2)  # the site looks at the file at most once a second
        st, h, _ = self.ask("GET", "/", self.sess)
        self.assertEqual((st, header(h, "Location")), (303, "/login"), "the session ended")
        st, _, body = self.s.request("POST", "/login", FORM, "user=admin&pass=" + old)
        self.assertIn("Sai tai khoan hoac mat khau", body.decode())
        st, h, _ = self.s.request("POST", "/login", FORM, "user=admin&pass=" + new)
        self.assertEqual((st, header(h, "Location")), (303, "/"), "the login limit was cleared")
        sess = "rededo_sess=" + web_test.COOKIE_RE.match(cookie_of(h, "rededo_sess")).group(1)

        # A change the site saves afterwards keeps the new password.
        self.ask("POST", "/them", sess, {"ten": "Sau"})
        self.s.stop()
        self.s.start()
        st, h, _ = self.s.request("POST", "/login", FORM, "user=admin&pass=" + new)
        self.assertEqual(st, 303)

    def test_an_oversized_id_or_tool_output_gets_a_short_answer_and_the_site_lives(self):
        # An id no client has, as long as a form may carry: refused with a
        # notice, the answer's headers stay small.
        st, h, _ = self.ask("POST", "/tat", self.sess, {"id": "A" * 70000})
        self.assertEqual(st, 303)
        self.assertLess(sum(len(k) + len(v) for k, v in h), 4096)
        self.assertEqual(self.ask("GET", "/", self.sess)[0], 200)

        # WireGuard's tools and the service manager flood their output and
        # fail: the apply's notice carries the start of it, cut, with its size.
        tools = os.path.join(self.s.logdir, "tools")
        os.makedirs(tools)
        for path in [os.path.join(tools, "sc"), os.path.join(self.s.wgdir, "wg.exe"),
                     os.path.join(self.s.wgdir, "wireguard.exe")]:
            with open(path, "w") as f:
                f.write("#!/bin/sh\nhead -c 70000 /dev/zero | tr '\\0' e\nexit 1\n")
            os.chmod(path, 0o755)
        self.s.stop()
        self.s.extra_env["PATH"] = tools + ":" + os.environ["PATH"]
        self.s.start()
        sess = self.s.login()
        st, h, _ = self.ask("POST", "/apdung", sess, {})
        self.assertEqual(st, 303)
        where = header(h, "Location")
        self.assertLess(len(where), 8192)
        st, _, body = self.ask("GET", where, sess)
        self.assertEqual(st, 200)
        self.assertIn("... (70000 byte)", body.decode())
        self.assertLess(len(self.s.log()), 16384, "the log holds no flood either")


if __name__ == "__main__":
    web_test.EXE = os.path.abspath(sys.argv[1])
    ok = unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2, exit=False).result
    sys.exit(0 if ok.wasSuccessful() else 1)
