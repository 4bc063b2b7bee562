#!/usr/bin/env python3
"""The real executable's start: first run, malformed file, command words."""
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

EXE = None
GHI_LENH = None  # the recording stand-in for system tools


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

    def test_first_start_prints_banner_and_creates_exactly_its_files(self):
        kq = chay(self.goc, "--apdung")
        out = kq.stdout.decode()
        vach = "=" * 50
        self.assertTrue(out.startswith(vach + "\n ZEK VPN - KHOI TAO LAN DAU\n"), out)
        mk = out.split("   Mat khau           : ")[1][:10]
        # The record, the note and the empty file whose lock every save holds;
        # then the apply's server files and lock.
        self.assertEqual(sorted(os.listdir(self.du_lieu)),
                         ["ap-dung.chot", "mat-khau-ban-dau.txt", "rededo.chot", "rededo.conf",
                          "rededo.json", "rededo.sync.conf"])
        with open(os.path.join(self.du_lieu, "mat-khau-ban-dau.txt"), "rb") as f:
            self.assertIn(("Mat khau: " + mk + "\r\n").encode(), f.read())
        # The command still runs after the set-up.
        self.assertTrue(out.endswith("\nDa ghi cau hinh, NHUNG chua thay WireGuard cai tren may "
                                     "(C:\\Program Files\\WireGuard). Cai WireGuard roi bam "
                                     "'Ap dung' lai.\n"), out)
        self.assertEqual(kq.returncode, 0)
        # Second start: no banner.
        self.assertNotIn("KHOI TAO", chay(self.goc, "--go-tunnel").stdout.decode())

    def test_first_starts_at_once_make_one_record_and_show_only_its_password(self):
        import concurrent.futures
        import hashlib
        for vong in range(3):
            shutil.rmtree(self.du_lieu, ignore_errors=True)
            os.makedirs(self.du_lieu)
            with concurrent.futures.ThreadPoolExecutor(4) as ex:
                kqs = list(ex.map(lambda _: chay(self.goc, "--apdung"), range(4)))
            banners = [k.stdout.decode() for k in kqs if b"KHOI TAO LAN DAU" in k.stdout]
            self.assertEqual(len(banners), 1, "round %d: %d banners" % (vong, len(banners)))
            mk = banners[0].split("   Mat khau           : ")[1][:10]
            with open(os.path.join(self.du_lieu, "rededo.json"), encoding="utf-8") as f:
                cfg = json.load(f)
            with open(os.path.join(self.du_lieu, "mat-khau-ban-dau.txt"), encoding="utf-8") as f:
                self.assertIn("Mat khau: " + mk, f.read())
            # The password shown is the record's: a login with it would work.
            h = hashlib.sha256((cfg["admin_salt"] + ":" + mk).encode()).digest()
            for _ in range(50000):
                h = hashlib.sha256(h).digest()
            self.assertEqual(h.hex(), cfg["admin_hash"], "round %d" % vong)
            # The server's file holds the record's key: one key pair.
            with open(os.path.join(self.du_lieu, "rededo.conf"), encoding="utf-8") as f:
                self.assertIn("PrivateKey = " + cfg["khoa_rieng_mc"] + "\n", f.read())

    def test_malformed_file_stops_every_start_and_is_left_alone(self):
        os.makedirs(self.du_lieu)
        duong_dan = os.path.join(self.du_lieu, "rededo.json")
        for hong in (b'{"mask_mang": "24"}', b"khong phai json"):
            with open(duong_dan, "wb") as f:
                f.write(hong)
            for tham in ((), ("cai-dat",), ("--apdung",)):
                kq = chay(self.goc, *tham)
                loi = kq.stderr.decode()
                self.assertTrue(loi.startswith("Loi nap cau hinh: doc cau hinh loi: "), loi)
                self.assertTrue(loi.endswith("\n") and loi.count("\n") == 1, loi)
                self.assertEqual(kq.returncode, 1)
                self.assertEqual(kq.stdout, b"")
            with open(duong_dan, "rb") as f:
                self.assertEqual(f.read(), hong)
        self.assertEqual(os.listdir(self.du_lieu), ["rededo.json"])

    def test_first_start_that_cannot_write_the_password_note_keeps_nothing(self):
        # A folder in the note's place makes its write fail.
        os.makedirs(os.path.join(self.du_lieu, "mat-khau-ban-dau.txt"))
        kq = chay(self.goc, "--apdung")
        loi = kq.stderr.decode()
        self.assertTrue(loi.startswith("Loi nap cau hinh: ghi file mat khau loi: "), loi)
        self.assertEqual(kq.returncode, 1)
        self.assertEqual(kq.stdout, b"")  # no password shown that nobody could use
        # No record: only the empty file of the save lock, taken for the try.
        self.assertEqual(sorted(os.listdir(self.du_lieu)), ["mat-khau-ban-dau.txt", "rededo.chot"])

    def test_apply_without_wireguard_is_a_warning_not_an_error(self):
        chay(self.goc, "--apdung")
        kq = chay(self.goc, "--apdung")
        self.assertEqual(kq.stdout.decode(),
                         "Da ghi cau hinh, NHUNG chua thay WireGuard cai tren may "
                         "(C:\\Program Files\\WireGuard). Cai WireGuard roi bam 'Ap dung' lai.\n")
        self.assertEqual(kq.returncode, 0)


class GoBoFileHong(unittest.TestCase):
    """go-bo and --go-tunnel with a rededo.json that does not load: the
    service (on the stand-in manager), the tunnel and the firewall rule are
    removed all the same, with the tunnel name from the file when it can be
    read and the first run's name otherwise."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.goc = os.path.join(self._tmp.name, "pd")
        self.du_lieu = os.path.join(self.goc, "RED-EDO")
        self.cong_cu = os.path.join(self._tmp.name, "cong-cu")  # tools and WireGuard
        self.scm = os.path.join(self._tmp.name, "scm")
        for d in (self.goc, self.cong_cu, self.scm):
            os.makedirs(d)
        for ten in ("netsh", "schtasks", "wireguard.exe"):
            shutil.copy(GHI_LENH, os.path.join(self.cong_cu, ten))
        open(os.path.join(self.cong_cu, "wg.exe"), "w").close()
        self.env = dict(os.environ, ProgramData=self.goc, ProgramFiles=self._tmp.name,
                        ZEKVPN_SCM_DIR=self.scm, ZEKVPN_WIREGUARD_DIR=self.cong_cu,
                        PATH=self.cong_cu + os.pathsep + os.environ.get("PATH", ""))

    def tearDown(self):
        self.chay("go-bo")
        self._tmp.cleanup()

    def chay(self, *tham):
        return subprocess.run([EXE, *tham], env=self.env, capture_output=True, timeout=120,
                              stdin=subprocess.DEVNULL)

    def lenh(self):
        """The tool calls recorded since the last call."""
        p = os.path.join(self.cong_cu, "lenh.txt")
        try:
            with open(p) as f:
                ra = f.read().splitlines()
        except FileNotFoundError:
            return []
        os.remove(p)
        return ra

    def test_removal_without_a_file_removes_the_default_tunnel_and_sets_up_nothing(self):
        for lenh, dong, goi in (
                ("go-bo", "Da go bo ZEK VPN.\n",
                 ["schtasks [/end] [/tn] [ZEK VPN]", "schtasks [/delete] [/tn] [ZEK VPN] [/f]",
                  "wireguard [/uninstalltunnelservice] [rededo]",
                  "netsh [advfirewall] [firewall] [delete] [rule] "
                  "[name=ZEK VPN (WireGuard UDP 51820)]"]),
                ("--go-tunnel", "Da go tunnel.\n", ["wireguard [/uninstalltunnelservice] [rededo]"])):
            with self.subTest(lenh):
                kq = self.chay(lenh)
                loi = kq.stderr.decode()
                self.assertEqual((kq.returncode, kq.stdout.decode()), (0, dong), loi)
                self.assertTrue(loi.startswith("Canh bao: khong doc duoc rededo.json (")
                                and "rededo.json: " in loi
                                and loi.endswith("), dung ten tunnel rededo mac dinh\n")
                                and loi.count("\n") == 1, loi)
                self.assertEqual(self.lenh(), goi)
                self.assertEqual(os.listdir(self.du_lieu), [])

    def test_removal_works_with_a_file_that_does_not_load(self):
        self.assertEqual(self.chay("--apdung").returncode, 0)  # the first run
        self.lenh()  # its apply's call: the service's own is waited for below
        cau_hinh = os.path.join(self.du_lieu, "rededo.json")
        with open(cau_hinh, "rb") as f:
            goc = f.read()
        cfg = json.loads(goc)
        with socket.socket() as s:  # the service's web page goes where nothing else is
            s.bind(("127.0.0.1", 0))
            cfg["dia_chi_web"] = "127.0.0.1:%d" % s.getsockname()[1]
        cfg["ten_tunnel"] = "vpn-cu"
        tot = json.dumps(cfg, indent=2).encode()
        bang = [
            # (what, file bytes, tunnel name used, from the file)
            ("wrong type elsewhere", sua(tot, mask_mang="24"), "vpn-cu", True),
            ("empty hash", sua(tot, admin_hash=""), "vpn-cu", True),
            ("cut after the name", tot[:tot.index(b'"vpn-cu"') + 9], "vpn-cu", True),
            ("not JSON", b"khong phai json", "rededo", False),
            ("harmful name", sua(tot, ten_tunnel="../../evil"), "rededo", False),
            ("name of the wrong type", sua(tot, ten_tunnel=5), "rededo", False),
        ]
        for i, (mo_ta, noi_dung, ten, tu_file) in enumerate(bang):
            with self.subTest(mo_ta):
                if i == 0:  # one run with the service installed and running
                    with open(cau_hinh, "wb") as f:
                        f.write(tot)
                    kq = self.chay("cai-dat")
                    self.assertEqual(kq.stdout.decode().splitlines()[-1:],
                                     ["Da cai dat ZEK VPN."], kq.stderr)
                    self.assertTrue(os.path.exists(os.path.join(self.scm, "REDEDO.dich-vu")))
                    # The service applies once at its start: let that call land first.
                    han = time.monotonic() + 30
                    while not any("/installtunnelservice" in l for l in self.lenh()):
                        self.assertLess(time.monotonic(), han, "the service never applied")
                        time.sleep(0.2)
                self.lenh()
                with open(cau_hinh, "wb") as f:
                    f.write(noi_dung)
                canh_bao = ("Canh bao: khong doc duoc rededo.json (doc cau hinh loi: ",
                            "), dung ten tunnel %s %s\n"
                            % (ten, "ghi trong file" if tu_file else "mac dinh"))
                for lenh, dong in (("go-bo", "Da go bo ZEK VPN.\n"),
                                   ("--go-tunnel", "Da go tunnel.\n")):
                    kq = self.chay(lenh)
                    loi = kq.stderr.decode()
                    self.assertEqual((kq.returncode, kq.stdout.decode()), (0, dong), loi)
                    self.assertTrue(loi.startswith(canh_bao[0]) and loi.endswith(canh_bao[1])
                                    and loi.count("\n") == 1, loi)
                    go_tunnel = "wireguard [/uninstalltunnelservice] [%s]" % ten
                    if lenh == "go-bo":
                        self.assertEqual(self.lenh(), [
                            "schtasks [/end] [/tn] [ZEK VPN]",
                            "schtasks [/delete] [/tn] [ZEK VPN] [/f]", go_tunnel,
                            "netsh [advfirewall] [firewall] [delete] [rule] "
                            "[name=ZEK VPN (WireGuard UDP 51820)]"])
                        self.assertFalse(os.path.exists(os.path.join(self.scm, "REDEDO.dich-vu")))
                    else:
                        self.assertEqual(self.lenh(), [go_tunnel])
                with open(cau_hinh, "rb") as f:
                    self.assertEqual(f.read(), noi_dung)


# Outcomes of a damaged file: refused at load, or a normal start.
LOI, CHAY = "loi", "chay"
MUOI_MB = 10 * 1024 * 1024


def sua(goc, **thay):
    """The file goc (bytes) with some members replaced, as the file writes them."""
    cfg = json.loads(goc)
    for khoa, gia_tri in thay.items():
        if khoa.startswith("peer_"):
            cfg["peers"][0][khoa[5:]] = gia_tri
        else:
            cfg[khoa] = gia_tri
    return json.dumps(cfg, ensure_ascii=False, indent=2).encode()


def thay_chuoi(goc, tu, thanh):
    assert tu in goc, tu
    return goc.replace(tu, thanh, 1)


def them_cuoi(goc, *thanh_vien):
    """goc with members added after its last one."""
    return goc.rstrip()[:-1] + b"".join(b", " + t for t in thanh_vien) + b"}"


def bang_file_hong(goc):
    """(description, bytes, expected outcome) for a table of damaged files, made
    from a sound file goc that holds one client."""
    bang = []
    # Numbers that do not fit, or do harm, in their field.
    for khoa in ("mask_mang", "cong_lang"):
        for so in (b"1e400", b"-1e400", b"9223372036854775808", b"-9223372036854775809",
                   b"1e300", b"24.5"):
            bang.append(("%s %s" % (khoa, so.decode()),
                         thay_chuoi(goc, b'"%s": ' % khoa.encode(),
                                    b'"%s": %s, "x": ' % (khoa.encode(), so)), LOI))
    for mask, ket_qua in ((0, LOI), (7, LOI), (31, LOI), (-24, LOI), (8, CHAY), (30, CHAY)):
        bang.append(("mask_mang %d" % mask, sua(goc, mask_mang=mask), ket_qua))
    bang.append(("bat 1e400", thay_chuoi(goc, b'"bat": ', b'"bat": 1e400, "x": '), LOI))
    bang.append(("unknown member -1e400", thay_chuoi(goc, b"{", b'{"thua": -1e400,'), LOI))
    # Deep nesting, at the top, in an unknown member and in the client list.
    sau = 100000
    bang.append(("nested arrays", b"[" * sau + b"]" * sau, LOI))
    bang.append(("nested objects", b'{"a":' * sau + b"1" + b"}" * sau, LOI))
    bang.append(("nested member", thay_chuoi(goc, b"{", b'{"thua": ' + b"[" * sau + b"]" * sau + b","),
                 LOI))
    bang.append(("nested clients", thay_chuoi(goc, b'"peers": [', b'"peers": [' + b"[" * sau + b"]" * sau + b","),
                 LOI))
    bang.append(("unclosed nesting", b'{"peers": ' + b"[" * sau, LOI))
    # A wrong type in every field.
    cfg = json.loads(goc)
    sai = {str: [5, True, [], {}], int: ["24", True, [], {}, 2.5], bool: ["true", 1, []]}
    for khoa, gia_tri in cfg.items():
        if khoa == "peers":
            continue
        for x in sai[type(gia_tri)]:
            bang.append(("%s=%r" % (khoa, x), sua(goc, **{khoa: x}), LOI))
    for khoa, gia_tri in cfg["peers"][0].items():
        for x in sai[type(gia_tri)]:
            bang.append(("peer %s=%r" % (khoa, x), sua(goc, **{"peer_" + khoa: x}), LOI))
    for x in ({}, "x", 5, True, [5], [[]], ["x"]):
        bang.append(("peers=%r" % (x,), sua(goc, peers=x), LOI))
    # Ten megabytes in one string.
    lon = "x" * MUOI_MB
    bang.append(("10 MB tunnel name", sua(goc, ten_tunnel=lon), LOI))
    bang.append(("10 MB client name", sua(goc, peer_ten=lon), CHAY))
    bang.append(("10 MB unknown member", sua(goc, thua=lon), CHAY))
    bang.append(("10 MB unclosed string", b'{"ten": "' + lon.encode(), LOI))
    # Bytes that are not UTF-8, inside and outside strings.
    for ten, byte in (("lone byte", b"\xff"), ("cut sequence", b"\xe1\xbb"),
                      ("overlong", b"\xc0\xaf"), ("surrogate", b"\xed\xa0\x80")):
        bang.append(("%s in a value" % ten, thay_chuoi(goc, b'"admin_user": "', b'"admin_user": "' + byte), LOI))
        bang.append(("%s in a key" % ten, thay_chuoi(goc, b"{", b'{"' + byte + b'": 1,'), LOI))
        bang.append(("%s outside strings" % ten, thay_chuoi(goc, b"{", b"{" + byte), LOI))
    bang.append(("byte order mark", b"\xef\xbb\xbf" + goc, None))
    # Duplicate keys: the later member counts, whatever its letter case.
    bang.append(("mask twice, harmful last", them_cuoi(goc, b'"mask_mang": 40'), LOI))
    bang.append(("mask twice, harmful first", them_cuoi(goc, b'"MASK_MANG": 24', b'"mask_mang": 40'),
                 CHAY))
    bang.append(("tunnel twice, harmful last", them_cuoi(goc, b'"Ten_Tunnel": "../../evil"'), LOI))
    bang.append(("peers twice", thay_chuoi(goc, b"{", b'{"peers": 5, '), CHAY))
    # Values that would do harm.
    for ten in ("../../evil", "..\\..\\evil", "CON", "nul", "con.x", "",
                "a" * 33, "ten tunnel", "tên", "a/b"):
        bang.append(("tunnel %r" % ten[:40], sua(goc, ten_tunnel=ten), LOI))
    for ten in ("z", "A-z_0.9+=", "a" * 32):
        bang.append(("tunnel %r" % ten, sua(goc, ten_tunnel=ten), CHAY))
    # A listen port WireGuard cannot use, and a server VPN address that is not
    # IPv4 (every client address derives from it).
    for cong, ket_qua in ((0, LOI), (-1, LOI), (65536, LOI), (70000, LOI), (1, CHAY),
                          (65535, CHAY)):
        bang.append(("cong_lang %d" % cong, sua(goc, cong_lang=cong), ket_qua))
    for dia_chi, ket_qua in (("", LOI), ("10.0.0", LOI), ("10.0.0.256", LOI), ("fd00::1", LOI),
                             ("khong phai dia chi", LOI), ("10.0.0.1\nPostUp = x", LOI),
                             (" 10.0.0.1", LOI), ("192.168.50.1", CHAY)):
        bang.append(("dia_chi_mc %r" % dia_chi, sua(goc, dia_chi_mc=dia_chi), ket_qua))
    cfg = json.loads(goc)
    del cfg["cong_lang"]
    bang.append(("missing cong_lang", json.dumps(cfg, indent=2).encode(), LOI))
    for khoa in ("admin_hash", "admin_salt"):
        bang.append(("empty " + khoa, sua(goc, **{khoa: ""}), LOI))
        cfg = json.loads(goc)
        del cfg[khoa]
        bang.append(("missing " + khoa, json.dumps(cfg, indent=2).encode(), LOI))
    # Truncations, and nothing at all.
    for n in (0, 1, 2, len(goc) // 3, len(goc) // 2, len(goc) - 2, len(goc) - 1):
        bang.append(("first %d bytes" % n, goc[:n], LOI))
    bang.append(("blanks only", b" \r\n\t", LOI))
    return bang


class FileHong(unittest.TestCase):
    """Damaged configuration files against the real executable: never a
    crash, never a change to the file, never a file outside the data folder."""

    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        # Two levels below the scratch folder, so "../../x" from the data
        # folder still lands inside it, where the test can see it.
        self.goc = os.path.join(self._tmp.name, "a", "b")
        self.du_lieu = os.path.join(self.goc, "RED-EDO")
        os.makedirs(self.goc)

    def tearDown(self):
        self._tmp.cleanup()

    def tat_ca_file(self):
        ra = set()
        for thu_muc, _, ten in os.walk(self._tmp.name):
            ra.update(os.path.join(thu_muc, t) for t in ten)
        return ra

    def test_damaged_files_give_a_load_error_or_a_normal_start(self):
        chay(self.goc, "--apdung")
        duong_dan = os.path.join(self.du_lieu, "rededo.json")
        with open(duong_dan, "rb") as f:
            cfg = json.loads(f.read())
        cfg["peers"] = [{"id": "AbCd2345", "ten": "Công ty", "ghi_chu": "", "dia_chi_vpn": "10.0.0.2",
                         "khoa_rieng": "kr", "khoa_cong": "kc", "bat": True,
                         "tao": "2026-12-15T21:04:05+07:00"}]
        goc = json.dumps(cfg, ensure_ascii=False, indent=2).encode()
        for mo_ta, noi_dung, mong_doi in bang_file_hong(goc):
            with self.subTest(mo_ta):
                with open(duong_dan, "wb") as f:
                    f.write(noi_dung)
                kq = chay(self.goc, "--apdung")
                ngoai = [f for f in self.tat_ca_file() if os.path.dirname(f) != self.du_lieu]
                for f in ngoai:
                    os.remove(f)  # so that the next case starts clean
                with open(duong_dan, "rb") as f:
                    self.assertTrue(f.read() == noi_dung, "the file was changed")
                self.assertEqual(ngoai, [])
                loi = kq.stderr.decode(errors="replace")
                self.assertIn(kq.returncode, (0, 1), loi[-500:])  # negative: a signal
                da_nap = not loi.startswith("Loi nap cau hinh: doc cau hinh loi: ")
                if da_nap:
                    self.assertEqual((kq.returncode, loi), (0, ""))
                    self.assertIn(b"Da ghi cau hinh", kq.stdout)
                else:
                    self.assertEqual(loi.count("\n"), 1, loi[-500:])
                    self.assertEqual(kq.stdout, b"")
                if mong_doi is not None:
                    self.assertEqual(CHAY if da_nap else LOI, mong_doi, loi[-500:])


if __name__ == "__main__":
    EXE = os.path.abspath(sys.argv.pop(1))
    GHI_LENH = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
