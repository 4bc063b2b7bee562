#!/usr/bin/env python3
"""The real executable's start: first run, malformed file, command words."""
import os
import subprocess
import sys
import tempfile
import unittest

EXE = None


def chay(goc, *tham, wg_dir=None):
    env = dict(os.environ, ProgramData=goc)
    env["ZEKVPN_WIREGUARD_DIR"] = wg_dir or os.path.join(goc, "khong-co-wireguard")
    return subprocess.run([EXE, *tham], env=env, capture_output=True, timeout=60,
                          stdin=subprocess.DEVNULL)


class KhoiDong(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.goc = self._tmp.name
        self.du_lieu = os.path.join(self.goc, "RED-EDO")

    def tearDown(self):
        self._tmp.cleanup()

    def test_first_start_prints_banner_and_creates_exactly_two_files(self):
        kq = chay(self.goc, "--go-tunnel")
        out = kq.stdout.decode()
        vach = "=" * 50
        self.assertTrue(out.startswith(vach + "\n ZEK VPN - KHOI TAO LAN DAU\n"), out)
        mk = out.split("   Mat khau           : ")[1][:10]
        self.assertEqual(sorted(os.listdir(self.du_lieu)),
                         ["mat-khau-ban-dau.txt", "rededo.json"])
        with open(os.path.join(self.du_lieu, "mat-khau-ban-dau.txt"), "rb") as f:
            self.assertIn(("Mat khau: " + mk + "\r\n").encode(), f.read())
        # The command still runs after the set-up.
        self.assertEqual(kq.stderr.decode(), "chua cai WireGuard\n")
        self.assertEqual(kq.returncode, 1)
        # Second start: no banner.
        self.assertNotIn("KHOI TAO", chay(self.goc, "--go-tunnel").stdout.decode())

    def test_malformed_file_stops_every_start_and_is_left_alone(self):
        os.makedirs(self.du_lieu)
        duong_dan = os.path.join(self.du_lieu, "rededo.json")
        for hong in (b'{"mask_mang": "24"}', b"khong phai json"):
            with open(duong_dan, "wb") as f:
                f.write(hong)
            for tham in ((), ("go-bo",), ("cai-dat",), ("--apdung",)):
                kq = chay(self.goc, *tham)
                loi = kq.stderr.decode()
                self.assertTrue(loi.startswith("Loi nap cau hinh: doc cau hinh loi: "), loi)
                self.assertTrue(loi.endswith("\n") and loi.count("\n") == 1, loi)
                self.assertEqual(kq.returncode, 1)
                self.assertEqual(kq.stdout, b"")
            with open(duong_dan, "rb") as f:
                self.assertEqual(f.read(), hong)
        self.assertEqual(os.listdir(self.du_lieu), ["rededo.json"])

    def test_apply_without_wireguard_is_a_warning_not_an_error(self):
        chay(self.goc, "--go-tunnel")
        kq = chay(self.goc, "--apdung")
        self.assertEqual(kq.stdout.decode(),
                         "Da ghi cau hinh, NHUNG chua thay WireGuard cai tren may "
                         "(C:\\Program Files\\WireGuard). Cai WireGuard roi bam 'Ap dung' lai.\n")
        self.assertEqual(kq.returncode, 0)


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
