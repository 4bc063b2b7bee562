// A fresh server of a test group's own: its own data folder (first run done,
// nothing else), stand-in WireGuard tools and a free loopback port, so that a
// group can meet the program as an administrator does in the first hour.
'use strict';
const { spawn, spawnSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const STAND_INS = path.join(__dirname, '..', 'stand-ins');

// Resolves to { url, duLieu, wg, matKhau, dong() }; dong() stops the server
// and removes the folder.
async function moMayChuRieng() {
  const exe = process.env.ZEKVPN_EXE;
  if (!exe) throw new Error('ZEKVPN_EXE is not set: start the tests with tests/browser/run.sh');
  const thuMuc = fs.mkdtempSync(path.join(os.tmpdir(), 'zekvpn-rieng-'));
  const wg = path.join(thuMuc, 'wireguard');
  fs.mkdirSync(wg);
  for (const f of fs.readdirSync(STAND_INS)) {
    fs.copyFileSync(path.join(STAND_INS, f), path.join(wg, f));
    fs.chmodSync(path.join(wg, f), 0o755);
  }
  const env = { ...process.env, ProgramData: path.join(thuMuc, 'pd'), ZEKVPN_WIREGUARD_DIR: wg,
    PATH: `${wg}:${process.env.PATH}` };
  fs.mkdirSync(env.ProgramData);
  const duLieu = path.join(env.ProgramData, 'RED-EDO');
  // The first run with WireGuard "missing" writes the data folder only.
  const lanDau = spawnSync(exe, ['--apdung'],
    { env: { ...env, ZEKVPN_WIREGUARD_DIR: path.join(thuMuc, 'khong-co') }, encoding: 'utf8', timeout: 60000 });
  if (lanDau.status !== 0) throw new Error(`first run failed: ${lanDau.stderr}`);
  const cong = spawnSync(process.execPath, [path.join(__dirname, 'cong-trong.js'), path.join(duLieu, 'rededo.json')],
    { encoding: 'utf8' }).stdout.trim();
  const url = `http://127.0.0.1:${cong}`;
  const server = spawn(exe, [], { env, stdio: 'ignore' });
  for (let i = 0; ; i++) {
    if (server.exitCode !== null) throw new Error('the server ended at its start');
    try { await fetch(`${url}/login`); break; } catch (e) {
      if (i > 150) { server.kill(); throw e; }
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  const note = fs.readFileSync(path.join(duLieu, 'mat-khau-ban-dau.txt'), 'utf8');
  const matKhau = note.split('\r\n').find((l) => l.startsWith('Mat khau: ')).slice('Mat khau: '.length);
  async function dong() {
    if (server.exitCode === null) {
      const het = new Promise((r) => server.once('exit', r));
      server.kill();
      await het;
    }
    fs.rmSync(thuMuc, { recursive: true, force: true });
  }
  return { url, duLieu, wg, matKhau, dong };
}

module.exports = { moMayChuRieng };
