// The apply button and what the dashboard tells about WireGuard: the notice
// after an apply, the tunnel badge and the warning while WireGuard is missing.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/ho-tro');

const WG_EXE = path.join(h.THU_MUC_WG, 'wg.exe');
const WG_CAT = path.join(h.THU_MUC_WG, 'wg.exe.cat-di');
const LOI_SYNC = path.join(h.THU_MUC_WG, 'syncconf-loi');
const TUNNEL = path.join(h.THU_MUC_WG, 'tunnel-rededo.conf');

async function apDung(page) {
  await Promise.all([
    page.waitForURL((u) => u.pathname === '/' && u.searchParams.has('tb')),
    page.getByRole('button', { name: '↻ Áp dụng vào WireGuard' }).click(),
  ]);
  return (await page.locator('.toast').innerText()).trim();
}

describe('ap dung vao WireGuard', () => {
  let page;
  before(async () => {
    ({ page } = await h.trangDaDangNhap());
  });
  after(async () => {
    if (fs.existsSync(WG_CAT)) fs.renameSync(WG_CAT, WG_EXE);
    fs.rmSync(LOI_SYNC, { force: true });
    await page?.context().close();
  });

  it('synchronises the running tunnel and shows the result as a notice', async () => {
    assert.ok(fs.existsSync(TUNNEL), 'the start of the program installed the tunnel');
    assert.equal(await page.locator('.toast').count(), 0, 'no notice without tb');
    const thongBao = await apDung(page);
    assert.equal(thongBao, 'Da cap nhat cau hinh (khong lam rot may dang ket noi).');
    assert.equal(new URL(page.url()).searchParams.get('tb'),
      'Da cap nhat cau hinh (khong lam rot may dang ket noi).');
    assert.equal(await page.locator('.badge.ok').innerText(), 'VPN đang chạy');
    await h.chupAnh(page, 'ap-dung-dong-bo');
  });

  it('installs the tunnel again when its service is gone', async () => {
    fs.rmSync(TUNNEL);
    await h.veBang(page);
    assert.equal(await page.locator('.top .badge.no').innerText(), 'VPN chưa chạy');
    assert.equal(await apDung(page), "Da cai & bat tunnel 'rededo'.");
    assert.equal(await page.locator('.top .badge.ok').innerText(), 'VPN đang chạy');
    assert.ok(fs.readFileSync(TUNNEL, 'utf8').startsWith('[Interface]\n'), 'installed from the full file');
  });

  it('shows a failed synchronisation as an error notice, its output as text', async () => {
    fs.writeFileSync(LOI_SYNC, '<i>giao dien loi</i>\n');
    try {
      const thongBao = await apDung(page);
      assert.ok(thongBao.startsWith('Loi: syncconf loi: exit status 1 - <i>giao dien loi</i>'), thongBao);
      assert.equal(await page.locator('.toast i').count(), 0, 'the output is not markup');
      await h.chupAnh(page, 'ap-dung-loi');
    } finally {
      fs.rmSync(LOI_SYNC, { force: true });
    }
  });

  it('warns on the dashboard and in the notice while WireGuard is not installed', async () => {
    const canhBao = '⚠️ Chưa thấy WireGuard cài trên máy chủ (C:\\Program Files\\WireGuard). '
      + 'Cài WireGuard rồi bấm "Áp dụng".';
    await h.veBang(page);
    assert.equal(await page.locator('.canhbao', { hasText: 'Chưa thấy WireGuard' }).count(), 0);

    fs.renameSync(WG_EXE, WG_CAT);
    try {
      await h.veBang(page);
      assert.equal(await page.locator('.canhbao', { hasText: 'Chưa thấy WireGuard' }).innerText(), canhBao);
      assert.equal(await page.locator('.top .badge.no').innerText(), 'VPN chưa chạy');
      assert.equal(await apDung(page),
        "Da ghi cau hinh, NHUNG chua thay WireGuard cai tren may (C:\\Program Files\\WireGuard). "
        + "Cai WireGuard roi bam 'Ap dung' lai.");
      await h.chupAnh(page, 'ap-dung-chua-cai-wireguard');
    } finally {
      fs.renameSync(WG_CAT, WG_EXE);
    }
    await h.veBang(page);
    assert.equal(await page.locator('.canhbao', { hasText: 'Chưa thấy WireGuard' }).count(), 0);
  });
});
