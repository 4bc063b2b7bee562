// Refused and failed actions tell why: the dashboard shows "Loi: " and the
// reason in the error style (red), successes stay in the green box.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn, spawnSync } = require('node:child_process');
const h = require('../lib/ho-tro');

const LOI_SYNC = path.join(h.THU_MUC_WG, 'syncconf-loi');
const DO = 'rgb(192, 57, 43)';  // #c0392b
const XANH = 'rgb(46, 125, 50)';  // #2e7d32

async function guiVaCho(page, hanhDong) {
  const dieuHuong = page.waitForEvent('framenavigated', { predicate: (f) => f === page.mainFrame() });
  await hanhDong();
  await dieuHuong;
  await page.waitForLoadState('load');
}

// Fills the add form (the name set directly, so that characters a user
// cannot type get through) and sends it.
async function them(page, ten, hetHan = '') {
  await page.locator('form[action="/them"] input[name="ten"]').evaluate((e, v) => { e.value = v; }, ten);
  await page.locator('form[action="/them"] input[name="het_han"]').fill(hetHan);
  await guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
}

// The notice box: its text and whether it is drawn as an error.
async function thongBao(page) {
  const o = page.locator('.toast');
  assert.equal(await o.count(), 1, 'one notice');
  return {
    chu: (await o.innerText()).trim(),
    loi: await o.evaluate((e) => e.classList.contains('loi')),
    mau: await o.evaluate((e) => getComputedStyle(e).color),
  };
}

describe('thong bao khi hanh dong that bai', () => {
  let page;
  before(async () => {
    ({ page } = await h.trangDaDangNhap());
  });
  after(async () => {
    fs.rmSync(LOI_SYNC, { force: true });
    await page?.context().close();
  });

  it('tells why an add is refused, in red, and adds nothing', async () => {
    const truoc = h.docCauHinh().peers.length;
    const ngayQua = '2001-02-03T04:05';
    const cases = [
      { ten: '   ', loi: 'Loi: thieu ten' },
      { ten: 'A\u0001B', loi: 'Loi: ten co ky tu dieu khien' },
      { ten: 'Đ'.repeat(201), loi: 'Loi: ten qua dai (toi da 200 ky tu)' },
      { ten: 'Qua han', hetHan: ngayQua, loi: 'Loi: ngay het han da qua' },
    ];
    for (const c of cases) {
      await h.veBang(page);
      await them(page, c.ten, c.hetHan);
      // The notice comes in a cookie: the address stays the plain dashboard.
      assert.equal(page.url(), `${h.URL_GOC}/`, c.loi);
      assert.deepEqual(await thongBao(page), { chu: c.loi, loi: true, mau: DO }, c.loi);
    }
    assert.equal(h.docCauHinh().peers.length, truoc);
    await h.chupAnh(page, 'thong-bao-loi-them');
  });

  it('shows a failed apply in red and a successful one in green', async () => {
    await h.veBang(page);
    fs.writeFileSync(LOI_SYNC, 'giao dien hong\n');
    try {
      await guiVaCho(page, () => page.getByRole('button', { name: '↻ Áp dụng vào WireGuard' }).click());
      const tb = await thongBao(page);
      assert.ok(tb.chu.startsWith('Loi: syncconf loi: exit status 1 - giao dien hong'), tb.chu);
      assert.deepEqual([tb.loi, tb.mau], [true, DO]);
      const nen = await page.locator('.toast').evaluate((e) => getComputedStyle(e).backgroundColor);
      assert.equal(nen, 'rgb(253, 236, 234)');  // #fdecea

      // A change whose apply fails keeps the change and tells the failure.
      await them(page, 'Them khi WireGuard hong');
      const sau = await thongBao(page);
      assert.ok(sau.chu.startsWith('Đã thêm «Them khi WireGuard hong» (thay đổi đã được lưu), ' +
        'nhưng nạp vào WireGuard lỗi: syncconf loi: '), sau.chu);
      assert.ok(sau.chu.endsWith('Bấm "Áp dụng" để nạp lại.'), sau.chu);
      assert.equal(sau.loi, true);
      assert.equal(h.mayKhachTheoTen('Them khi WireGuard hong').bat, true);
    } finally {
      fs.rmSync(LOI_SYNC, { force: true });
    }
    await guiVaCho(page, () => page.getByRole('button', { name: '↻ Áp dụng vào WireGuard' }).click());
    assert.deepEqual(await thongBao(page),
      { chu: 'Da cap nhat cau hinh (khong lam rot may dang ket noi).', loi: false, mau: XANH });

    // A successful action says what it did, in green, once.
    const m = h.mayKhachTheoTen('Them khi WireGuard hong');
    await guiVaCho(page, () => h.dongMayKhach(page, m.ten).getByRole('button', { name: 'Xóa', exact: true })
      .evaluate((b) => b.form.submit()));
    assert.equal(page.url(), `${h.URL_GOC}/`);
    assert.deepEqual(await thongBao(page), { chu: 'Đã xóa «Them khi WireGuard hong»', loi: false, mau: XANH });
    await page.reload();
    assert.equal(await page.locator('.toast').count(), 0);
  });

  it('tells that a client was already deleted in another window', async () => {
    await them(page, 'Xoa hai lan');
    const m = h.mayKhachTheoTen('Xoa hai lan');
    const khac = await page.context().newPage();
    await khac.goto(`${h.URL_GOC}/`);
    const nut = (p) => h.dongMayKhach(p, m.ten).getByRole('button', { name: 'Xóa', exact: true });
    await guiVaCho(page, () => nut(page).evaluate((b) => b.form.submit()));
    await guiVaCho(khac, () => nut(khac).evaluate((b) => b.form.submit()));
    assert.deepEqual(await thongBao(khac), { chu: 'Loi: khong thay may khach', loi: true, mau: DO });
    await khac.close();
  });
});

// A server of its own whose address range is full: 253 clients.
describe('thong bao khi het dia chi', () => {
  const exe = process.env.ZEKVPN_EXE;
  let thuMuc;
  let mayChu;
  let url;
  let trang;

  before(async () => {
    assert.ok(exe, 'ZEKVPN_EXE is set by run.sh');
    thuMuc = fs.mkdtempSync(path.join(os.tmpdir(), 'zek-day-'));
    const env = { ...process.env, ProgramData: thuMuc, ZEKVPN_WIREGUARD_DIR: path.join(thuMuc, 'khong-co') };
    const lanDau = spawnSync(exe, ['--apdung'], { env, encoding: 'utf8', timeout: 60000 });
    assert.equal(lanDau.status, 0, lanDau.stderr);
    const fileCfg = path.join(thuMuc, 'RED-EDO', 'rededo.json');
    const cong = spawnSync(process.execPath, [path.join(__dirname, '..', 'lib', 'cong-trong.js'), fileCfg],
      { encoding: 'utf8' }).stdout.trim();
    const cfg = JSON.parse(fs.readFileSync(fileCfg, 'utf8'));
    cfg.peers = [];
    for (let i = 2; i <= 254; i++) {
      cfg.peers.push({ id: `m${i}`, ten: `May ${i}`, ghi_chu: '', dia_chi_vpn: `10.0.0.${i}`,
        khoa_rieng: '', khoa_cong: '', bat: false, tao: '2026-01-01T00:00:00Z' });
    }
    fs.writeFileSync(fileCfg, JSON.stringify(cfg, null, 2));
    mayChu = spawn(exe, [], { env, stdio: 'ignore' });
    url = `http://127.0.0.1:${cong}`;
    for (let i = 0; ; i++) {
      try { await fetch(`${url}/login`); break; } catch (e) {
        if (i > 150) throw e;
        await new Promise((r) => setTimeout(r, 100));
      }
    }
    const note = fs.readFileSync(path.join(thuMuc, 'RED-EDO', 'mat-khau-ban-dau.txt'), 'utf8');
    const matKhau = note.split('\r\n').find((l) => l.startsWith('Mat khau: ')).slice('Mat khau: '.length);
    trang = await h.trangMoi(await h.moTrinhDuyet());
    await trang.goto(`${url}/login`);
    await trang.locator('input[name="user"]').fill('admin');
    await trang.locator('input[name="pass"]').fill(matKhau);
    await Promise.all([trang.waitForURL(`${url}/`), trang.getByRole('button', { name: 'Đăng nhập' }).click()]);
  });
  after(async () => {
    await trang?.context().close();
    mayChu?.kill();
    if (thuMuc) fs.rmSync(thuMuc, { recursive: true, force: true });
  });

  it('says that no VPN address is left', async () => {
    await them(trang, 'May thu 254');
    assert.equal(trang.url(), `${url}/`);
    assert.deepEqual(await thongBao(trang), { chu: 'Loi: het dia chi VPN trong dai', loi: true, mau: DO });
    assert.equal(await trang.getByRole('heading', { name: 'Danh sách máy khách (253)' }).count(), 1);
  });
});
