// The look of the dashboard with a few ordinary clients: the order of its
// parts, its links and the palette of the style block.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/ho-tro');

const BO_CAI = path.join(h.THU_MUC_DU_LIEU, 'bo-cai');
const CAI_DAT = 'wireguard-amd64-0.5.3.msi';

async function them(page, ten, ghiChu) {
  await page.locator('form[action="/them"] input[name="ten"]').fill(ten);
  await page.locator('form[action="/them"] input[name="ghi_chu"]').fill(ghiChu);
  await Promise.all([
    page.waitForResponse((r) => r.url().endsWith('/them')),
    page.getByRole('button', { name: '+ Thêm' }).click(),
  ]);
  await page.waitForLoadState('load');
}

describe('giao dien bang dieu khien', () => {
  let page;
  before(async () => {
    ({ page } = await h.trangDaDangNhap());
    // An ordinary office: one client online, one locked, one never connected.
    await them(page, 'Công ty Minh Phát', 'Kế toán');
    await them(page, 'Cửa hàng Hoa Mai', '');
    await them(page, 'Văn phòng Hà Nội', 'Máy giám đốc');
    fs.writeFileSync(path.join(h.THU_MUC_WG, 'online'), `${h.mayKhachTheoTen('Công ty Minh Phát').khoa_cong}\n`);
    await Promise.all([
      page.waitForResponse((r) => r.url().endsWith('/tat')),
      h.dongMayKhach(page, 'Cửa hàng Hoa Mai').getByRole('button', { name: 'Khóa', exact: true }).click(),
    ]);
    fs.mkdirSync(BO_CAI, { recursive: true });
    fs.writeFileSync(path.join(BO_CAI, CAI_DAT), Buffer.alloc(3 * 1024 * 1024 + 5));
    await page.getByRole('button', { name: '↻ Áp dụng vào WireGuard' }).click();
    await page.waitForURL((u) => u.searchParams.has('tb'));
  });
  after(async () => {
    fs.rmSync(path.join(h.THU_MUC_WG, 'online'), { force: true });
    fs.rmSync(path.join(BO_CAI, CAI_DAT), { force: true });
    await page?.context().close();
  });

  it('shows its parts in order under the header bar', async () => {
    assert.equal(await page.title(), 'ZEK VPN');
    assert.ok(await page.locator('.top').getByText('🛡️ ZEK VPN').isVisible());
    const links = (await page.locator('.top .phai a').allInnerTexts()).map((t) => t.trim());
    assert.deepEqual(links, ['📋 Nhật ký', '⚙️ Thiết lập', '👤 Tài khoản', 'Đăng xuất']);
    assert.equal(await page.locator('.top .phai a', { hasText: 'Nhật ký' }).getAttribute('href'), '/nhatky');
    assert.equal(await page.locator('.top .phai a', { hasText: 'Thiết lập' }).getAttribute('href'), '/thietlap');

    const thuTu = await page.locator('.boc').evaluate((boc) =>
      [...boc.querySelectorAll('.toast, .canhbao, .the h2, form[action="/apdung"]')]
        .map((e) => (e.matches('form') ? 'apdung' : e.matches('h2') ? e.textContent.trim() : e.className)));
    const chuoi = thuTu.map((x) => x.replace(/\(\d+\)$/, '(N)'));
    const mongDoi = ['toast', '📦 Bộ cài cho khách', 'Thêm máy khách (công ty)', 'Danh sách máy khách (N)', 'apdung'];
    assert.deepEqual(chuoi.filter((x) => x !== 'canhbao'), mongDoi);
    assert.ok(await page.getByText('Ghi cấu hình và nạp vào VPN (không làm rớt máy đang kết nối).').isVisible());
  });

  it('draws the rows of an online, a locked and an idle client', async () => {
    const truongHop = [
      { ten: 'Công ty Minh Phát', co: ['Kế toán', 'Online', 'Nhận 1,5 MiB', 'Gửi 3,2 MiB', 'từ 198.51.100.23:51820'], nut: 'Khóa' },
      { ten: 'Cửa hàng Hoa Mai', co: ['Đã khóa', '—'], nut: 'Mở' },
      { ten: 'Văn phòng Hà Nội', co: ['Máy giám đốc', 'Offline', '—', 'Nhận 0 B', 'Gửi 0 B'], nut: 'Khóa' },
    ];
    for (const t of truongHop) {
      const dong = h.dongMayKhach(page, t.ten);
      const chu = await dong.innerText();
      for (const phan of t.co) assert.ok(chu.includes(phan), `${t.ten}: ${phan} in ${JSON.stringify(chu)}`);
      for (const ten of ['Xem', 'Tải .conf']) assert.ok(await dong.getByRole('link', { name: ten }).isVisible());
      for (const ten of [t.nut, 'Xóa']) {
        assert.ok(await dong.getByRole('button', { name: ten, exact: true }).isVisible(), `${t.ten}: ${ten}`);
      }
      // The actions stay on one line (the cell itself is as high as the row).
      const dinh = await dong.locator('td').last().locator('.nut')
        .evaluateAll((nut) => nut.map((n) => Math.round(n.getBoundingClientRect().top)));
      assert.equal(new Set(dinh).size, 1, `${t.ten}: actions at the heights ${dinh}`);
    }
    // The list header sums the rows: only the online client moved data.
    const tong = await page.getByText(/^Tổng lưu lượng:/).innerText();
    assert.equal(tong, 'Tổng lưu lượng: nhận 1,5 MiB • gửi 3,2 MiB');
    const cot = (await page.locator('.the table').last().locator('th').allInnerTexts()).map((t) => t.trim().toLowerCase());
    assert.deepEqual(cot.slice(3, 5), ['kết nối cuối', 'lưu lượng']);
    const ten = await h.dongMayKhach(page, 'Công ty Minh Phát').locator('b, strong').first()
      .evaluate((e) => getComputedStyle(e).fontWeight);
    assert.ok(Number(ten) >= 600, 'names are bold');
  });

  it('uses the palette and shapes of the style block', async () => {
    const kiemTra = [
      { chon: 'body', thuoc: { backgroundColor: 'rgb(255, 247, 242)', color: 'rgb(58, 42, 34)', fontSize: '14px', marginTop: '0px' } },
      { chon: '.top', thuoc: { color: 'rgb(255, 255, 255)', backgroundImage: /linear-gradient\((to right|90deg), rgb\(211, 47, 47\).*rgb\(245, 124, 0\)/ } },
      { chon: '.boc', thuoc: { maxWidth: '1000px' } },
      { chon: '.the', thuoc: { backgroundColor: 'rgb(255, 255, 255)', borderTopColor: 'rgb(240, 217, 204)', borderTopLeftRadius: '10px' } },
      { chon: '.the h2', thuoc: { color: 'rgb(211, 47, 47)', fontSize: '15px' } },
      { chon: 'th', thuoc: { color: 'rgb(138, 122, 114)', textTransform: 'uppercase', fontSize: '12px' } },
      { chon: '.top .badge.ok', thuoc: { color: 'rgb(46, 125, 50)', backgroundColor: 'rgb(230, 245, 233)' } },
      { chon: '.toast', thuoc: { color: 'rgb(46, 125, 50)', backgroundColor: 'rgb(232, 245, 233)', borderTopColor: 'rgb(165, 214, 167)' } },
      { chon: '.cham.on', thuoc: { backgroundColor: 'rgb(46, 158, 68)', width: '9px' } },
      { chon: '.cham.off', thuoc: { backgroundColor: 'rgb(192, 57, 43)', width: '9px' } },
      { chon: 'form[action="/apdung"] button', thuoc: { backgroundColor: 'rgb(211, 47, 47)', color: 'rgb(255, 255, 255)' } },
      { chon: 'a.nut.cam', thuoc: { backgroundColor: 'rgb(245, 124, 0)' } },
      { chon: 'form[action="/them"] input[name="ten"]', thuoc: { borderTopColor: 'rgb(240, 217, 204)', borderTopLeftRadius: '7px' } },
    ];
    for (const k of kiemTra) {
      const kieu = await page.locator(k.chon).first().evaluate((e, ten) => {
        const s = getComputedStyle(e);
        return Object.fromEntries(ten.map((t) => [t, s[t]]));
      }, Object.keys(k.thuoc));
      for (const [ten, mong] of Object.entries(k.thuoc)) {
        if (mong instanceof RegExp) assert.match(kieu[ten], mong, `${k.chon} ${ten}`);
        else assert.equal(kieu[ten], mong, `${k.chon} ${ten}`);
      }
    }
    await h.chupAnh(page, 'bang-dieu-khien-day-du');
    await h.chupAnhDocs(page, 'bang-dieu-khien');
  });
});
