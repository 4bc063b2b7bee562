// A thousand clients in the browser: the search box, the filter and sort
// choices and the page links, on a server of its own (so the other groups'
// dashboards stay small); an action taken from a searched, sorted page comes
// back to that very page.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const { spawn, spawnSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const h = require('../lib/ho-tro');

const SO_MAY = 1000;

function congTrong() {
  return new Promise((ok) => {
    const srv = net.createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => ok(port));
    });
  });
}

// The i-th address handed out in 10.0.0.1/16.
function diaChi(i) {
  if (i < 253) return `10.0.0.${i + 2}`;
  const k = i - 253;
  return `10.0.${1 + Math.floor(k / 254)}.${1 + (k % 254)}`;
}

const ten = (i) => `Công ty ${String(i).padStart(4, '0')}`;

async function choCong(port, server) {
  for (let i = 0; i < 300; i++) {
    if (server.exitCode !== null) throw new Error('the server ended at its start');
    const mo = await new Promise((ok) => {
      const s = net.connect(port, '127.0.0.1', () => { s.destroy(); ok(true); });
      s.on('error', () => ok(false));
    });
    if (mo) return;
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error(`nothing listens on ${port}`);
}

async function guiVaCho(page, hanhDong) {
  const dieuHuong = page.waitForEvent('framenavigated', { predicate: (f) => f === page.mainFrame() });
  await hanhDong();
  await dieuHuong;
  await page.waitForLoadState('load');
}

const cacTen = (page) => page.locator('table tr td:first-child b').allInnerTexts();
const hienThi = (page) => page.locator('#hien_thi').innerText();

describe('nghin may khach', () => {
  let thuMuc, server, url, page, duLieu;
  before(async () => {
    thuMuc = fs.mkdtempSync(path.join(os.tmpdir(), 'zekvpn-nhieu-'));
    const wg = path.join(thuMuc, 'wireguard');
    fs.mkdirSync(wg);
    for (const f of fs.readdirSync(path.join(__dirname, '..', 'stand-ins'))) {
      fs.copyFileSync(path.join(__dirname, '..', 'stand-ins', f), path.join(wg, f));
      fs.chmodSync(path.join(wg, f), 0o755);
    }
    const env = { ...process.env, ProgramData: path.join(thuMuc, 'pd'), ZEKVPN_WIREGUARD_DIR: wg,
      PATH: `${wg}:${process.env.PATH}` };
    fs.mkdirSync(env.ProgramData);
    spawnSync(process.env.ZEKVPN_EXE, ['--apdung'], { env: { ...env, ZEKVPN_WIREGUARD_DIR: path.join(thuMuc, 'khong-co') } });
    duLieu = path.join(env.ProgramData, 'RED-EDO');
    const cfg = JSON.parse(fs.readFileSync(path.join(duLieu, 'rededo.json'), 'utf8'));
    const khoa = () => crypto.randomBytes(32).toString('base64');
    cfg.mask_mang = 16;
    cfg.peers = Array.from({ length: SO_MAY }, (_, i) => ({
      id: `id${i}`, ten: ten(i), ghi_chu: i % 100 === 7 ? 'Chi nhánh Đà Nẵng' : '',
      dia_chi_vpn: diaChi(i), khoa_rieng: khoa(), khoa_cong: khoa(), bat: i % 5 !== 0,
      tao: '2024-01-01T00:00:00Z',
    }));
    const port = await congTrong();
    cfg.dia_chi_web = `127.0.0.1:${port}`;
    fs.writeFileSync(path.join(duLieu, 'rededo.json'), JSON.stringify(cfg));
    server = spawn(process.env.ZEKVPN_EXE, [], { env, stdio: 'ignore' });
    await choCong(port, server);
    url = `http://127.0.0.1:${port}`;
    const note = fs.readFileSync(path.join(duLieu, 'mat-khau-ban-dau.txt'), 'utf8');
    const matKhau = note.split('\r\n').find((l) => l.startsWith('Mat khau: ')).slice('Mat khau: '.length);
    page = await h.trangMoi(await h.moTrinhDuyet());
    await page.goto(`${url}/login`);
    await page.locator('input[name="user"]').fill('admin');
    await page.locator('input[name="pass"]').fill(matKhau);
    await guiVaCho(page, () => page.getByRole('button', { name: 'Đăng nhập' }).click());
    assert.equal(page.url(), `${url}/`);
  });
  after(async () => {
    await page?.context().close();
    if (server && server.exitCode === null) {
      server.kill();
      await new Promise((ok) => server.once('exit', ok));
    }
    fs.rmSync(thuMuc, { recursive: true, force: true });
  });

  it('pages through a thousand clients, the links keeping the view', async () => {
    await page.goto(`${url}/`);
    assert.equal(await hienThi(page), 'Hiển thị 1–253 / 1.000 máy khách');
    assert.equal((await cacTen(page)).length, 253);
    await guiVaCho(page, () => page.locator('nav.trang').getByRole('link', { name: '2', exact: true }).click());
    assert.equal(page.url(), `${url}/?trang=2`);
    assert.equal(await hienThi(page), 'Hiển thị 254–506 / 1.000 máy khách');
    assert.equal((await cacTen(page))[0], ten(253));
    await guiVaCho(page, () => page.getByRole('link', { name: 'Sau ›' }).click());
    await guiVaCho(page, () => page.getByRole('link', { name: 'Sau ›' }).click());
    assert.equal(await hienThi(page), 'Hiển thị 760–1.000 / 1.000 máy khách');
    assert.equal(await page.getByRole('link', { name: 'Sau ›' }).count(), 0);
    await h.chupAnh(page, 'nhieu-may-trang-4');
  });

  it('searches without diacritics, filters, sorts, and pages the selection', async () => {
    await page.goto(`${url}/?trang=3`);
    await page.locator('#q').fill('cong ty 01');
    await page.locator('#loc').selectOption('da_khoa');
    await page.locator('#sap').selectOption('dia_chi');
    await guiVaCho(page, () => page.getByRole('button', { name: 'Tìm' }).click());
    const u = new URL(page.url());
    assert.equal(u.searchParams.get('q'), 'cong ty 01');
    assert.equal(u.searchParams.get('loc'), 'da_khoa');
    assert.equal(u.searchParams.get('sap'), 'dia_chi');
    assert.equal(u.searchParams.get('trang'), null, 'a new search starts at its first page');
    // Every word in the name, note or address; the locked ones (every
    // fifth) in address order, which is the order they were handed out.
    const mong = [];
    for (let i = 0; i < SO_MAY; i += 5) {
      const chu = `cong ty ${String(i).padStart(4, '0')}\n${i % 100 === 7 ? 'chi nhanh da nang' : ''}\n${diaChi(i)}`;
      if (['cong', 'ty', '01'].every((t) => chu.includes(t))) mong.push(ten(i));
    }
    assert.ok(mong.length > 20 && mong.length < 253, `${mong.length}`);
    assert.deepEqual(await cacTen(page), mong);
    assert.equal(await hienThi(page), `Hiển thị 1–${mong.length} / ${mong.length} máy khách`);
    assert.match(await page.locator('#dem').innerText(), new RegExp(`Online 0 • Đã khóa ${mong.length}`));
    assert.equal(await page.locator('#q').inputValue(), 'cong ty 01');
    assert.equal(await page.locator('#loc').inputValue(), 'da_khoa');

    // The note too, with đ typed as d.
    await page.locator('#q').fill('chi nhanh da nang');
    await page.locator('#loc').selectOption('tat_ca');
    await guiVaCho(page, () => page.getByRole('button', { name: 'Tìm' }).click());
    assert.equal((await cacTen(page)).length, 10);
    await guiVaCho(page, () => page.getByRole('link', { name: 'Bỏ lọc' }).click());
    assert.equal(page.url(), `${url}/`);
  });

  it('locks a client from a searched, sorted second page and comes back to it', async () => {
    await page.goto(`${url}/?q=cong+ty&sap=dia_chi&trang=2`);
    const dau = (await cacTen(page))[0];
    assert.equal(dau, ten(253));
    const dong = page.locator('tr').filter({ has: page.locator('b').getByText(ten(254), { exact: true }) });
    await guiVaCho(page, () => dong.getByRole('button', { name: 'Khóa' }).click());
    const u = new URL(page.url());
    assert.equal(u.pathname + u.search, '/?q=cong+ty&sap=dia_chi&trang=2');
    assert.equal((await cacTen(page))[0], ten(253));
    assert.match(await dong.innerText(), /Đã khóa/);
    const cfg = JSON.parse(fs.readFileSync(path.join(duLieu, 'rededo.json'), 'utf8'));
    assert.equal(cfg.peers.find((p) => p.ten === ten(254)).bat, false);
  });
});
