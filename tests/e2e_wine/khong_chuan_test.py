#!/usr/bin/env python3
"""The program started with no standard input, output or error at all, as a
service starts: the first start still makes its configuration (and nothing
of the console's text lands in it), and a malformed configuration still
ends it with status 1, the file untouched. With --wine the Windows build runs
under Wine, started by a helper that gives it no handles and no console.

Usage: khong_chuan_test.py [--wine] ZEKVPN CHAY_KHONG_CHUAN
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

WINE = "--wine" in sys.argv
EXE, HELPER = [a for a in sys.argv[1:] if a != "--wine"]
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def fail(msg):
    print("FAIL:", msg)
    sys.exit(1)


def main():
    if WINE:
        prefix = os.environ.get("WINEPREFIX", os.path.join(ROOT, "build", "windows", "wineprefix"))
        pd = tempfile.mkdtemp(prefix="zek-khong-chuan-", dir=os.path.join(prefix, "drive_c"))
        pd_arg = "C:\\" + os.path.basename(pd)
        exe = subprocess.run([os.path.join(ROOT, "scripts", "wine-run.sh"), "winepath", "-w", EXE],
                             capture_output=True, text=True, stdin=subprocess.DEVNULL,
                             timeout=120).stdout.strip()
        start = [os.path.join(ROOT, "scripts", "wine-run.sh"), HELPER]
        env = dict(os.environ, WINEPREFIX=prefix)
    else:
        pd = tempfile.mkdtemp(prefix="zek-khong-chuan-")
        pd_arg, exe, start = pd, EXE, [HELPER]
        env = dict(os.environ, ZEKVPN_WIREGUARD_DIR=pd)  # no WireGuard tools in it
    data = os.path.join(pd, "RED-EDO")
    json_path = os.path.join(data, "rededo.json")

    def run():
        r = subprocess.run(start + ["ProgramData=" + pd_arg, exe, "--apdung"], env=env,
                           capture_output=True, text=True, stdin=subprocess.DEVNULL, timeout=120)
        line = r.stdout.replace("\r", "").strip().splitlines()[-1:]
        if r.returncode != 0 or not line or not line[0].startswith("ma_thoat="):
            fail("helper: rc=%d out=%r err=%r" % (r.returncode, r.stdout, r.stderr))
        return int(line[0].split("=", 1)[1])

    try:
        # First start: "--apdung" writes the server files and ends whatever
        # WireGuard is there; its own outcome is not what this test is about.
        code = run()
        if code not in (0, 1):
            fail("first start ended with %#x" % code)
        with open(json_path, "rb") as f:
            raw = f.read()
        try:
            cfg = json.loads(raw)
        except ValueError:
            fail("rededo.json is no JSON: %r" % raw[:200])
        if cfg.get("admin_user") != "admin":
            fail("rededo.json: %r" % raw[:200])
        if not os.path.exists(os.path.join(data, "mat-khau-ban-dau.txt")):
            fail("no password note")

        # Malformed: the error goes nowhere, the status stays 1.
        bad = b'{"khoa_rieng_mc": '
        with open(json_path, "wb") as f:
            f.write(bad)
        code = run()
        if code != 1:
            fail("malformed configuration ended with %#x" % code)
        with open(json_path, "rb") as f:
            if f.read() != bad:
                fail("rededo.json was changed")
    finally:
        shutil.rmtree(pd, ignore_errors=True)
    print("ok")


if __name__ == "__main__":
    main()
