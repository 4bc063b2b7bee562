#!/usr/bin/env python3
"""The history in the real executable: a stand-in wg.exe whose counters grow
makes rows appear in lich_su.db (hours, days, a session with its endpoint,
the client's name, the actions as events); a kill -9 while samples are
written leaves a database that opens and loses nothing a later sample cannot
make up; a garbage lich_su.db at start is moved aside and the program serves.

Usage: lich_su_test.py PATH/TO/zekvpn_gioi_han
zekvpn_gioi_han is the test host: the program's own course, here with the
sampler's period shortened from a minute by "--chu-ky-mau".
"""
import glob
import json
import os
import random
import signal
import sqlite3
import sys
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(os.path.dirname(HERE), "e2e_web"))
import web_test  # noqa: E402  (the server fixture of the web tests)

KEY = "x" * 43 + "="

# The stand-in: every call counts one more, unless "dung" exists beside it,
# and prints the dump template with @N@ replaced by the count.
WG_SCRIPT = """#!/bin/sh
d=$(dirname "$0")
n=$(cat "$d/n" 2>/dev/null || echo 0)
if [ ! -e "$d/dung" ]; then n=$((n + 1)); echo "$n" > "$d/n.tmp"; mv "$d/n.tmp" "$d/n"; fi
sed "s/@N@/$n/g; s/@T@/$(date +%s)/g" "$d/dump.mau"
"""


class Server(web_test.Server):
    def __init__(self, period_ms=200):
        super().__init__()
        self.extra_args = ["--chu-ky-mau", str(period_ms)]

    def config(self):
        with open(os.path.join(self.data, "rededo.json"), encoding="utf-8") as f:
            return json.load(f)

    def write_config(self, cfg):
        with open(os.path.join(self.data, "rededo.json"), "w", encoding="utf-8") as f:
            json.dump(cfg, f, indent=2, ensure_ascii=False)

    def install_wg(self, keys):
        """The stand-in wg.exe printing one peer per key, counters n*1000 and n*10."""
        lines = ["PRIV\tPUB\t51820\toff\n"]
        for k in keys:
            lines.append("%s\t(none)\t198.51.100.7:40000\t10.0.0.2/32\t@T@\t@N@000\t@N@0\toff\n" % k)
        with open(os.path.join(self.wgdir, "dump.mau"), "w") as f:
            f.write("".join(lines))
        path = os.path.join(self.wgdir, "wg.exe")
        with open(path, "w") as f:
            f.write(WG_SCRIPT)
        os.chmod(path, 0o755)

    def freeze(self):
        """The counters stop growing; returns their last count."""
        open(os.path.join(self.wgdir, "dung"), "w").close()
        time.sleep(0.3)  # a call under way ends
        with open(os.path.join(self.wgdir, "n")) as f:
            return int(f.read())

    def db(self):
        return os.path.join(self.data, "lich_su.db")

    def query(self, sql, args=()):
        con = sqlite3.connect("file:%s?mode=ro" % self.db(), uri=True, timeout=10)
        try:
            return con.execute(sql, args).fetchall()
        finally:
            con.close()

    def received(self, cid):
        rows = self.query("SELECT coalesce(sum(gio.nhan), 0) FROM gio JOIN may ON may.so = gio.may "
                          "WHERE may.id = ?", (cid,))
        return rows[0][0]

    def kill9(self):
        os.kill(self.proc.pid, signal.SIGKILL)
        self.proc.wait(timeout=30)


def client(cid, name, address):
    return {"id": cid, "ten": name, "ghi_chu": "", "dia_chi_vpn": address, "khoa_rieng": KEY,
            "khoa_cong": cid * 11 + "=", "bat": True, "tao": "2026-01-01T00:00:00Z"}


def wait_for(check, seconds, what):
    deadline = time.monotonic() + seconds
    while True:
        try:
            if check():
                return
        except sqlite3.OperationalError:
            pass  # no table yet, or the file just being made
        if time.monotonic() > deadline:
            raise AssertionError("timed out: " + what)
        time.sleep(0.1)


class HistoryTest(unittest.TestCase):
    def server(self, **kw):
        s = Server(**kw)
        self.addCleanup(s.cleanup)
        return s

    def test_growing_counters_make_rows_and_the_actions_are_events(self):
        s = self.server()
        s.start()
        cookie = s.login()
        status, _, _ = s.request(
            "POST", "/them", {"Cookie": cookie,
                              "Content-Type": "application/x-www-form-urlencoded",
                              "Origin": "http://127.0.0.1:%d" % s.port},
            urllib.parse.urlencode({"ten": "Kế toán"}))
        self.assertEqual(status, 303)
        peer = s.config()["peers"][0]
        s.install_wg([peer["khoa_cong"]])
        wait_for(lambda: s.received(peer["id"]) >= 3000, 30, "three samples of traffic")
        # A dashboard load reads the dump too and counts as a sample.
        self.assertEqual(s.request("GET", "/", {"Cookie": cookie})[0], 200)
        n = s.freeze()
        wait_for(lambda: s.received(peer["id"]) == n * 1000, 30, "every sample counted once")

        self.assertEqual(s.query("SELECT ten, da_xoa FROM may WHERE id = ?", (peer["id"],)),
                         [("Kế toán", 0)])
        days = s.query("SELECT sum(ngay.nhan), sum(ngay.gui) FROM ngay JOIN may "
                       "ON may.so = ngay.may WHERE may.id = ?", (peer["id"],))
        self.assertEqual(days, [(n * 1000, n * 10)])
        sessions = s.query("SELECT dang_mo, diem_cuoi, nhan FROM phien")
        self.assertEqual(len(sessions), 1)
        self.assertEqual(sessions[0][:2], (1, "198.51.100.7:40000"))
        self.assertGreater(sessions[0][2], 0)
        events = s.query("SELECT tai_khoan, dia_chi, id_may, loi FROM su_kien "
                         "WHERE viec = 'Them may khach'")
        self.assertEqual(events, [("admin", "127.0.0.1", peer["id"], 0)])
        self.assertEqual(s.query("PRAGMA journal_mode"), [("wal",)])

    def test_kill_9_while_sampling_leaves_a_database_that_opens(self):
        s = self.server(period_ms=20)
        cfg = s.config()
        cfg["mask_mang"] = 16
        cfg["peers"] = [client("m%07d" % i, "May %d" % i, "10.0.%d.%d" % (i // 250, i % 250 + 2))
                        for i in range(2000)]
        s.write_config(cfg)
        s.install_wg([p["khoa_cong"] for p in cfg["peers"]])
        rng = random.Random(7)
        for _ in range(3):
            s.start()
            wait_for(lambda: s.received("m0000000") > 0, 60, "samples written")
            time.sleep(rng.uniform(0.0, 0.5))
            s.kill9()
            self.assertEqual(s.query("PRAGMA integrity_check"), [("ok",)])
        # Started again with counters that no longer move: the samples after
        # the kill make up for the one lost, and nothing is counted twice.
        n = s.freeze()
        s.start()
        wait_for(lambda: s.received("m0000000") == n * 1000, 60, "the total caught up")
        self.assertEqual(s.received("m0001999"), n * 1000)
        self.assertEqual(glob.glob(s.db() + ".hong-*"), [])
        self.assertNotIn("Lich su:", s.log())

    def test_a_garbage_file_is_moved_aside_and_the_program_serves(self):
        s = self.server()
        with open(s.db(), "wb") as f:
            f.write(b"this is no database\n" * 300)
        s.start()
        cookie = s.login()
        self.assertEqual(s.request("GET", "/", {"Cookie": cookie})[0], 200)
        moved = glob.glob(s.db() + ".hong-*")
        self.assertEqual(len(moved), 1)
        with open(moved[0], "rb") as f:
            self.assertTrue(f.read().startswith(b"this is no database"))
        self.assertIn("Lich su: da chuyen file hong sang", s.log())
        wait_for(lambda: s.query("PRAGMA user_version") == [(1,)], 10, "a new history")


if __name__ == "__main__":
    web_test.EXE = os.path.abspath(sys.argv[1])
    suite = unittest.TestLoader().loadTestsFromTestCase(HistoryTest)
    ok = unittest.TextTestRunner(verbosity=2).run(suite).wasSuccessful()
    sys.exit(0 if ok else 1)
