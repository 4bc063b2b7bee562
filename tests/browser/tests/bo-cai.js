// Installer files dropped into RED-EDO/bo-cai: the dashboard's list and the
// download links.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/ho-tro');

const BO_CAI = path.join(h.THU_MUC_DU_LIEU, 'bo-cai');

function lamRongBoCai() {
  fs.rmSync(BO_CAI, { recursive: true, force: true });
  fs.mkdirSync(BO_CAI, { recursive: true });
}

const theBoCai = (page) => page.locator('.the', { has: page.getByRole('heading', { name: '📦 Bộ cài cho khách' }) });

describe('bo cai cho khach', () => {
  let trinhDuyet;
  let page;
  before(async () => {
    lamRongBoCai();
    ({ trinhDuyet, page } = await h.trangDaDangNhap());
  });
  after(async () => {
    lamRongBoCai();
    await page?.context().close();
  });

  it('names the folder to drop files into while it is empty', async () => {
    const the = theBoCai(page);
    assert.ok(await the.getByText('Khách: cài WireGuard → bấm Import tunnel → chọn file .conf của công ty mình.').isVisible());
    const goiY = the.getByText('💡 Đặt file cài (WireGuard, gói máy khách…) vào thư mục');
    assert.ok(await goiY.isVisible());
    assert.equal((await goiY.locator('b, strong').innerText()).trim(), 'C:\\ProgramData\\RED-EDO\\bo-cai');
    assert.ok((await goiY.innerText()).includes('→ sẽ hiện link tải tại đây.'));
    assert.equal(await the.locator('table').count(), 0);

    const trangChu = the.getByRole('link', { name: '⬇ Tải WireGuard (trang chủ)' });
    assert.equal(await trangChu.getAttribute('target'), '_blank');
    assert.match(await trangChu.getAttribute('rel'), /\bnoopener\b/);
    assert.match(await trangChu.getAttribute('href'), /^https:\/\//);
  });

  it('lists dropped files by name with sizes and downloads them through "⬇ Tải"', async () => {
    const files = [
      { ten: 'b.exe', noiDung: Buffer.alloc(1, 7), kb: 1 },
      { ten: 'A.msi', noiDung: Buffer.alloc(1024, 1), kb: 1 },
      { ten: 'Gói khách hàng.zip', noiDung: Buffer.alloc(1025, 2), kb: 2 },
      { ten: 'rong.txt', noiDung: Buffer.alloc(0), kb: 0 },
    ];
    for (const f of files) fs.writeFileSync(path.join(BO_CAI, f.ten), f.noiDung);
    fs.mkdirSync(path.join(BO_CAI, 'thu-muc-con'));
    fs.writeFileSync(path.join(BO_CAI, 'thu-muc-con', 'trong.txt'), 'x');

    await h.veBang(page);
    const the = theBoCai(page);
    assert.equal(await the.getByText('💡 Đặt file cài').count(), 0);
    assert.ok(await the.locator('th').getByText('File cài sẵn trên máy chủ', { exact: false }).isVisible());
    const dong = the.locator('tr:has(td)');
    const chu = (await dong.allInnerTexts()).map((t) => t.replace(/\s+/g, ' ').trim());
    // Byte order: upper case before lower case, subfolders left out.
    const thuTu = ['A.msi', 'Gói khách hàng.zip', 'b.exe', 'rong.txt'];
    assert.equal(chu.length, thuTu.length, JSON.stringify(chu));
    thuTu.forEach((ten, i) => {
      const f = files.find((x) => x.ten === ten);
      assert.ok(chu[i].startsWith(`${ten} (${f.kb} KB)`), `${JSON.stringify(chu[i])} for ${ten}`);
      assert.ok(chu[i].endsWith('⬇ Tải'), chu[i]);
    });
    await h.chupAnh(page, 'bo-cai');

    const link = dong.filter({ hasText: 'Gói khách hàng.zip' }).getByRole('link', { name: '⬇ Tải' });
    assert.equal(await link.getAttribute('href'), '/bocai/G%C3%B3i%20kh%C3%A1ch%20h%C3%A0ng.zip');
    const [tai] = await Promise.all([page.waitForEvent('download'), link.click()]);
    assert.equal(tai.suggestedFilename(), 'Gói khách hàng.zip');
    assert.deepEqual(fs.readFileSync(await tai.path()), files[2].noiDung);
  });

  it('serves the folder only to a logged-in administrator', async () => {
    fs.writeFileSync(path.join(BO_CAI, 'A.msi'), 'msi');
    const la = await h.trangMoi(trinhDuyet);
    await la.goto(`${h.URL_GOC}/bocai/A.msi`);
    assert.equal(new URL(la.url()).pathname, '/login');
    await la.context().close();

    const res = await page.goto(`${h.URL_GOC}/bocai/khong-co.exe`);
    assert.equal(res.status(), 404);
    assert.equal((await page.locator('body').innerText()).trim(), '404 page not found');
  });
});
