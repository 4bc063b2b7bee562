// Clients on the dashboard: add, online state, lock and unlock, view and
// download the configuration, delete through the confirmation, markup in names.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/ho-tro');

// Runs an action that submits a form or follows a link, and waits until the
// page it leads to has loaded.
async function guiVaCho(page, hanhDong) {
  const dieuHuong = page.waitForEvent('framenavigated', { predicate: (f) => f === page.mainFrame() });
  await hanhDong();
  await dieuHuong;
  await page.waitForLoadState('load');
}

async function themMayKhach(page, ten, ghiChu = '') {
  await page.locator('form[action="/them"] input[name="ten"]').fill(ten);
  await page.locator('form[action="/them"] input[name="ghi_chu"]').fill(ghiChu);
  await guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
}

async function taiXuong(page, link) {
  const [tai] = await Promise.all([page.waitForEvent('download'), link.click()]);
  return { ten: tai.suggestedFilename(), noiDung: fs.readFileSync(await tai.path(), 'utf8') };
}

const tieuDeDanhSach = (page) => page.getByRole('heading', { name: /^Danh sách máy khách \(\d+\)$/ });

describe('may khach tren bang dieu khien', () => {
  let page;
  before(async () => {
    ({ page } = await h.trangDaDangNhap());
  });
  after(async () => {
    // Leaves nothing online for the other files.
    fs.rmSync(path.join(h.THU_MUC_WG, 'online'), { force: true });
    await page?.context().close();
  });

  it('counts every stored client in the list heading and has the table head', async () => {
    const soMay = h.docCauHinh().peers.length;
    assert.equal(await tieuDeDanhSach(page).innerText(), `Danh sách máy khách (${soMay})`);
    const dau = (await page.locator('th').allInnerTexts()).map((t) => t.trim().toLowerCase());
    // The stylesheet writes head cells in upper case; compare without case.
    for (const cot of ['tên', 'địa chỉ vpn', 'trạng thái', 'kết nối cuối']) {
      assert.ok(dau.includes(cot), `head cell ${cot} in ${JSON.stringify(dau)}`);
    }
    assert.equal(await page.locator('input[name="ten"]').getAttribute('required') !== null, true,
      'the browser requires a name');
  });

  it('adds a client that shows bold with its note, address and offline state, and reaches the tunnel', async () => {
    const truoc = h.docCauHinh().peers.length;
    await themMayKhach(page, '  Công ty Ánh Dương  ', 'Kế toán tầng 2');
    assert.equal(page.url(), `${h.URL_GOC}/`);

    const m = h.mayKhachTheoTen('Công ty Ánh Dương');
    assert.equal(m.ghi_chu, 'Kế toán tầng 2');
    assert.equal(m.bat, true);
    assert.equal(h.docCauHinh().peers.length, truoc + 1);
    assert.equal(await tieuDeDanhSach(page).innerText(), `Danh sách máy khách (${truoc + 1})`);

    const dong = h.dongMayKhach(page, 'Công ty Ánh Dương');
    await dong.waitFor();
    const chu = await dong.innerText();
    for (const phan of ['Kế toán tầng 2', m.dia_chi_vpn, 'Offline', '—']) {
      assert.ok(chu.includes(phan), `row shows ${phan}: ${JSON.stringify(chu)}`);
    }
    assert.equal(await dong.locator('.cham.off').count(), 1, 'red dot before Offline');
    assert.ok(h.cauHinhTunnel().includes(`PublicKey = ${m.khoa_cong}`), 'the add was applied to WireGuard');
    await h.chupAnh(page, 'bang-sau-khi-them');
  });

  it('does not add a client whose name is only blanks, and says why', async () => {
    const truoc = h.docCauHinh().peers.length;
    await themMayKhach(page, '   ', 'khong ten');
    assert.equal(page.url(), `${h.URL_GOC}/`, 'the notice comes in a cookie, not in the address');
    assert.equal(h.docCauHinh().peers.length, truoc);
    assert.equal(await page.locator('.toast.loi').innerText(), 'Loi: thieu ten');
  });

  it('shows a client online with the time of its last handshake', async () => {
    const m = h.mayKhachTheoTen('Công ty Ánh Dương');
    fs.writeFileSync(path.join(h.THU_MUC_WG, 'online'), `${m.khoa_cong}\n`);
    await h.veBang(page);
    const dong = h.dongMayKhach(page, 'Công ty Ánh Dương');
    const chu = await dong.innerText();
    assert.ok(chu.includes('Online'), chu);
    assert.match(chu, /\b3\d giay truoc\b/, 'handshake about 30 s ago');
    assert.equal(await dong.locator('.cham.on').count(), 1, 'green dot before Online');
    assert.equal(await page.locator('.badge.ok').innerText(), 'VPN đang chạy');
  });

  it('locks and unlocks a client: badge, buttons, stored flag and tunnel follow', async () => {
    const ten = 'Công ty Ánh Dương';
    const { khoa_cong: khoa } = h.mayKhachTheoTen(ten);
    let dong = h.dongMayKhach(page, ten);

    await guiVaCho(page, () => dong.getByRole('button', { name: 'Khóa', exact: true }).click());
    dong = h.dongMayKhach(page, ten);
    const badge = dong.getByText('Đã khóa', { exact: true });
    assert.ok(await badge.isVisible());
    const mau = await badge.evaluate((e) => [getComputedStyle(e).backgroundColor, getComputedStyle(e).color]);
    assert.deepEqual(mau, ['rgb(238, 238, 238)', 'rgb(119, 119, 119)'], 'grey badge');
    assert.equal(await dong.getByText('Online').count(), 0, 'a locked client shows no online state');
    const mo = dong.getByRole('button', { name: 'Mở', exact: true });
    assert.equal(await mo.evaluate((e) => e.form.getAttribute('action')), '/bat');
    assert.equal(await dong.getByRole('button', { name: 'Khóa', exact: true }).count(), 0);
    assert.equal(h.mayKhachTheoTen(ten).bat, false);
    assert.ok(!h.cauHinhTunnel().includes(khoa), 'a locked client is dropped from the tunnel');
    await h.chupAnh(page, 'bang-may-bi-khoa');

    await guiVaCho(page, () => mo.click());
    dong = h.dongMayKhach(page, ten);
    assert.equal(await dong.getByText('Đã khóa').count(), 0);
    const khoaNut = dong.getByRole('button', { name: 'Khóa', exact: true });
    assert.equal(await khoaNut.evaluate((e) => e.form.getAttribute('action')), '/tat');
    assert.equal(h.mayKhachTheoTen(ten).bat, true);
    assert.ok(h.cauHinhTunnel().includes(`PublicKey = ${khoa}`), 'an unlocked client is back in the tunnel');
  });

  it('views the client configuration and downloads the same text as a .conf file', async () => {
    const ten = 'Công ty Ánh Dương';
    const m = h.mayKhachTheoTen(ten);
    const mongDoi = h.cauHinhKhachMongDoi(h.docCauHinh(), m);

    await guiVaCho(page, () => h.dongMayKhach(page, ten).getByRole('link', { name: 'Xem' }).click());
    assert.equal(page.url(), `${h.URL_GOC}/xem?id=${encodeURIComponent(m.id)}`);
    assert.equal(await page.title(), `Cấu hình ${ten}`);
    assert.ok(await page.getByRole('heading', { name: `Cấu hình VPN cho: ${ten}` }).isVisible());
    assert.ok(await page.getByText(`Địa chỉ VPN: ${m.dia_chi_vpn} • Gửi file này cho khách`).isVisible());
    // innerText keeps the line breaks only when the code box preserves them.
    assert.equal((await page.locator('.ma').innerText()).replace(/\n?$/, '\n'), mongDoi);
    const links = (await page.locator('.top a').allInnerTexts()).map((t) => t.trim());
    assert.deepEqual(links, ['← Về danh sách'], 'only the way back, no logout on this page');
    await h.chupAnh(page, 'xem-cau-hinh');

    const tai = await taiXuong(page, page.getByRole('link', { name: '⬇ Tải file .conf' }));
    assert.equal(tai.ten, 'Cong-ty-Anh-Duong.conf');
    assert.equal(tai.noiDung, mongDoi);

    await guiVaCho(page, () => page.getByRole('link', { name: '← Về danh sách' }).click());
    assert.equal(page.url(), `${h.URL_GOC}/`);
  });

  it('downloads from the dashboard under a name WireGuard for Windows imports', async () => {
    const truongHop = [
      { ten: 'Chi nhánh Đà Nẵng', file: 'Chi-nhanh-Da-Nang.conf' },
      { ten: 'A/B: "C"', file: 'A-B-C.conf' },
    ];
    for (const t of truongHop) {
      await themMayKhach(page, t.ten);
      const m = h.mayKhachTheoTen(t.ten);
      const tai = await taiXuong(page, h.dongMayKhach(page, t.ten).getByRole('link', { name: 'Tải .conf' }));
      assert.equal(tai.ten, t.file, t.ten);
      assert.equal(tai.noiDung, h.cauHinhKhachMongDoi(h.docCauHinh(), m), t.ten);
    }
  });

  it('shows a name holding markup as text everywhere and runs no script', async () => {
    const ten = '<img src=x onerror=alert(1)>';
    await themMayKhach(page, ten, '<b>ghi chu</b> & "trich"');
    const m = h.mayKhachTheoTen(ten);

    const dong = h.dongMayKhach(page, ten);
    assert.ok(await dong.getByText(ten, { exact: true }).isVisible(), 'the name shows literally');
    assert.ok(await dong.getByText('<b>ghi chu</b> & "trich"', { exact: true }).isVisible());
    assert.equal(await page.locator('img').count(), 0, 'no element was made from the name');

    await guiVaCho(page, () => dong.getByRole('link', { name: 'Xem' }).click());
    assert.equal(await page.title(), `Cấu hình ${ten}`);
    assert.ok(await page.getByRole('heading', { name: `Cấu hình VPN cho: ${ten}` }).isVisible());
    assert.ok((await page.locator('.ma').innerText()).includes(`PrivateKey = ${m.khoa_rieng}`));
    assert.equal(await page.locator('img').count(), 0);
    await h.chupAnh(page, 'xem-ten-co-the-html');

    const tai = await taiXuong(page, page.getByRole('link', { name: '⬇ Tải file .conf' }));
    assert.equal(tai.ten, 'img-src=x-onerror=alert-1.conf');
    await h.veBang(page);
    await page.waitForTimeout(300); // a broken image would fire onerror by now
    assert.deepEqual(page.hopThoai, [], 'no dialog was opened by the page');
    assert.deepEqual(page.loiScript, []);
  });

  it('deletes a client only after the confirmation "Xóa máy khách này?" is accepted', async () => {
    const ten = 'Chi nhánh Đà Nẵng';
    const m = h.mayKhachTheoTen(ten);
    const truoc = h.docCauHinh().peers.length;
    page.hopThoai = [];

    page.traLoiHopThoai = 'dismiss';
    await h.dongMayKhach(page, ten).getByRole('button', { name: 'Xóa', exact: true }).click();
    assert.deepEqual(page.hopThoai, [{ loai: 'confirm', noiDung: 'Xóa máy khách này?' }]);
    await page.waitForTimeout(300); // a form sent despite the answer would have navigated by now
    await h.veBang(page);
    assert.equal(await h.dongMayKhach(page, ten).count(), 1, 'declining keeps the client');
    assert.equal(h.docCauHinh().peers.length, truoc);

    page.traLoiHopThoai = 'accept';
    try {
      await guiVaCho(page, () => h.dongMayKhach(page, ten).getByRole('button', { name: 'Xóa', exact: true }).click());
    } finally {
      page.traLoiHopThoai = 'dismiss';
    }
    assert.equal(page.hopThoai.length, 2);
    assert.equal(await h.dongMayKhach(page, ten).count(), 0, 'accepting removes the client');
    assert.equal(h.docCauHinh().peers.some((p) => p.id === m.id), false);
    assert.equal(await tieuDeDanhSach(page).innerText(), `Danh sách máy khách (${truoc - 1})`);
    assert.ok(!h.cauHinhTunnel().includes(m.khoa_cong), 'the deleted client left the tunnel');
    await h.chupAnh(page, 'bang-dieu-khien');
    assert.deepEqual(page.raNgoai, [], 'the pages fetch nothing beyond this server');
  });
});
