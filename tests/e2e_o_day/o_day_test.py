#!/usr/bin/env python3
"""A full data folder in the real executable: an add and a settings save whose
save of rededo.json fails are refused with the reason on the page, the pages
keep showing the record as it was, and after a restart the program shows the
same record: what it held in memory was what the file held.

The data folder is a small tmpfs of its own, filled to the last byte; mounting
it needs root. Without that the test is skipped (exit status 77).

Usage: o_day_test.py PATH/TO/zekvpn
"""
import errno
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e_web"))
import web_test  # noqa: E402  (the server fixture of the web tests)


def mount_tmpfs(path, size):
    """Mounts a tmpfs of size bytes on path; False when not allowed here."""
    if os.geteuid() != 0:
        return False
    r = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%d,mode=0700" % size, "tmpfs", path],
                       capture_output=True, stdin=subprocess.DEVNULL)
    return r.returncode == 0


def fill(folder):
    """Writes a file into folder until the file system has no byte left."""
    with open(os.path.join(folder, "day.bin"), "wb", buffering=0) as f:
        for size in (65536, 4096, 512, 1):
            try:
                while True:
                    f.write(b"\0" * size)
            except OSError as e:
                if e.errno != errno.ENOSPC:
                    raise


class FullFolderTest(unittest.TestCase):
    def setUp(self):
        self.s = web_test.Server()
        self.addCleanup(self.s.cleanup)
        # The data folder made by the first start moves onto its own tmpfs.
        saved = tempfile.mkdtemp(prefix="zekvpn-o-day-")
        self.addCleanup(shutil.rmtree, saved, True)
        for name in os.listdir(self.s.data):
            shutil.move(os.path.join(self.s.data, name), saved)
        if not mount_tmpfs(self.s.data, 256 * 1024):
            self.skipTest("mounting a tmpfs is not allowed here")
        self.addCleanup(subprocess.run, ["umount", "-l", self.s.data], stdin=subprocess.DEVNULL)
        self.addCleanup(self.s.stop)
        for name in os.listdir(saved):
            shutil.copy2(os.path.join(saved, name), self.s.data)

    def record(self):
        with open(os.path.join(self.s.data, "rededo.json"), encoding="utf-8") as f:
            return json.load(f)

    def post(self, cookie, path, fields):
        status, location, _ = self.post_with_notice(cookie, path, fields)
        return status, location

    def post_with_notice(self, cookie, path, fields):
        """Status, Location and the notice cookie (name=value) the answer sets, if any."""
        status, headers, _ = self.s.request(
            "POST", path, {"Cookie": cookie, "Content-Type": "application/x-www-form-urlencoded",
                           "Origin": "http://127.0.0.1:%d" % self.s.port},
            urllib.parse.urlencode(fields))
        notice = [v.split(";")[0] for k, v in headers
                  if k.lower() == "set-cookie" and v.startswith("rededo_tb=")]
        return status, web_test.header(headers, "Location") or "", (notice or [""])[0]

    def page(self, cookie, path):
        status, _, body = self.s.request("GET", path, {"Cookie": cookie})
        self.assertEqual(status, 200, path)
        return body.decode("utf-8")

    def test_refused_changes_when_the_folder_is_full_and_memory_equals_the_file(self):
        s = self.s
        s.start()
        cookie = s.login()
        before = self.record()
        endpoint = before["diem_cuoi"]
        fill(s.data)

        status, location, notice = self.post_with_notice(cookie, "/them", {"ten": "Cong ty day"})
        self.assertEqual((status, location), (303, "/"))
        self.assertTrue(notice, "the refusal's notice cookie")
        dashboard = self.page(cookie + "; " + notice, location)
        m = re.search(r'<div class="toast loi" role="alert">(Loi: [^<]*)</div>', dashboard)
        self.assertIsNotNone(m, dashboard)
        self.assertNotIn("Cong ty day", dashboard.replace(m.group(1), ""))
        self.assertIn("Danh sách máy khách (0)", dashboard)

        status, location = self.post(cookie, "/thietlap", {"diem_cuoi": "vpn.moi.vn:51820",
                                                           "cong_lang": "51821",
                                                           "dia_chi_web": s.address,
                                                           "mat_khau_moi": ""})
        self.assertEqual(status, 303)
        self.assertTrue(location.startswith("/thietlap?tb=Loi"), location)
        settings = self.page(cookie, location)
        self.assertIn('<div class="toast loi" role="alert">Loi: ', settings)
        self.assertNotIn("Đã lưu thiết lập.", settings)
        self.assertIn('value="%s"' % endpoint, settings)
        self.assertIn('value="51820"', settings)
        self.assertEqual(self.record(), before)

        # A restart reads the file: it shows what the program showed before.
        s.stop()
        os.remove(os.path.join(s.data, "day.bin"))
        s.start()
        cookie = s.login()
        self.assertEqual(self.record(), before)
        self.assertIn("Danh sách máy khách (0)", self.page(cookie, "/"))
        settings = self.page(cookie, "/thietlap")
        self.assertIn('value="%s"' % endpoint, settings)
        self.assertIn('value="51820"', settings)

        # With room again the same changes are made.
        self.assertEqual(self.post(cookie, "/them", {"ten": "Cong ty day"}), (303, "/"))
        self.assertEqual([p["ten"] for p in self.record()["peers"]], ["Cong ty day"])


if __name__ == "__main__":
    web_test.EXE = os.path.abspath(sys.argv[1])
    suite = unittest.TestLoader().loadTestsFromTestCase(FullFolderTest)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if result.wasSuccessful() and len(result.skipped) == result.testsRun:
        sys.exit(77)
    sys.exit(0 if result.wasSuccessful() else 1)
