// The settings page: what it shows, saving, and where each setting takes effect.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('../lib/ho-tro');

const o = (page, ten) => page.locator(`form[action="/thietlap"] input[name="${ten}"]`);
// The save's refusals, without the banner that stays until the initial password is changed.
const canhBaoLuu = (page) => page.locator('.canhbao:not(#mat-khau-ban-dau)');

async function moThietLap(page) {
  await h.veBang(page);
  await Promise.all([
    page.waitForURL(`${h.URL_GOC}/thietlap`),
    page.getByRole('link', { name: '⚙️ Thiết lập' }).click(),
  ]);
}

// The page a save goes to: its outcome ("1" and the refused fields sai) in
// one notice signed for the session, and nothing else.
const laTrangDaLuu = (sai) => (u) => u.origin === h.URL_GOC && u.pathname === '/thietlap' &&
  [...u.searchParams.keys()].join(' ') === 'luu ky_luu' &&
  u.searchParams.get('luu') === ['1', ...sai].join(' ') &&
  /^[0-9a-f]{64}$/.test(u.searchParams.get('ky_luu'));

// Fills the given fields, leaves the others as the page shows them, saves;
// sai: the fields the save is expected to refuse. A new password is typed
// twice, as the form asks, unless the second one is given.
async function luu(page, truong, sai = []) {
  if ('mat_khau_moi' in truong && !('mat_khau_nhap_lai' in truong)) {
    truong = { ...truong, mat_khau_nhap_lai: truong.mat_khau_moi };
  }
  for (const [ten, giaTri] of Object.entries(truong)) await o(page, ten).fill(giaTri);
  await Promise.all([
    page.waitForURL(laTrangDaLuu(sai)),
    page.getByRole('button', { name: 'Lưu', exact: true }).click(),
  ]);
}

describe('thiet lap', () => {
  let trinhDuyet;
  let page;
  let diaChiWeb;
  before(async () => {
    ({ trinhDuyet, page } = await h.trangDaDangNhap());
    diaChiWeb = h.docCauHinh().dia_chi_web;
  });
  after(async () => { await page?.context().close(); });

  it('shows the current settings and the server key without a saved notice', async () => {
    await moThietLap(page);
    const cfg = h.docCauHinh();
    assert.equal(await page.title(), 'ZEK VPN - Thiết lập');
    assert.equal(await page.locator('.toast').count(), 0);
    assert.equal(await o(page, 'diem_cuoi').inputValue(), cfg.diem_cuoi);
    assert.equal(await o(page, 'cong_lang').inputValue(), String(cfg.cong_lang));
    assert.equal(await o(page, 'dia_chi_web').inputValue(), diaChiWeb);
    assert.equal(await o(page, 'mat_khau_moi').inputValue(), '');
    assert.equal(await o(page, 'mat_khau_moi').getAttribute('type'), 'password');
    assert.match(await o(page, 'diem_cuoi').getAttribute('placeholder'), /:51820$/);
    assert.equal((await page.locator('.ma').innerText()).trim(), cfg.khoa_cong_mc);
    assert.ok(await page.getByText(
      `Địa chỉ VPN máy chủ: ${cfg.dia_chi_mc}/${cfg.mask_mang} • Cổng ${cfg.cong_lang}/UDP`).isVisible());
    const links = (await page.locator('.top a').allInnerTexts()).map((t) => t.trim());
    assert.deepEqual(links, ['← Về danh sách', '👤 Tài khoản', 'Đăng xuất']);
    // Only a save's own redirect shows its outcome: not a link's.
    for (const luuKhac of ['0', 'true', '1x', '1', '1&sai=mat_khau_hien_tai&sai=diem_cuoi']) {
      await page.goto(`${h.URL_GOC}/thietlap?luu=${luuKhac}`);
      assert.equal(await page.locator('.toast').count(), 0, `luu=${luuKhac}`);
      assert.equal(await canhBaoLuu(page).count(), 0, `luu=${luuKhac}`);
    }
  });

  it('saves an empty endpoint, and the dashboard and client files then point at the placeholder', async () => {
    await luu(page, { diem_cuoi: '' });
    assert.equal(h.docCauHinh().diem_cuoi, '');
    await h.veBang(page);
    assert.ok(await page.locator('.canhbao', { hasText: 'Chưa đặt "Điểm cuối"' }).isVisible());
  });

  it('saves the endpoint trimmed; the notice shows and new client files carry it', async () => {
    await moThietLap(page);
    await luu(page, { diem_cuoi: '  vpn.minhphat.vn:51820  ' });
    assert.equal((await page.locator('.toast').innerText()).trim(), 'Đã lưu thiết lập.');
    assert.equal(await o(page, 'diem_cuoi').inputValue(), 'vpn.minhphat.vn:51820');
    assert.equal(h.docCauHinh().diem_cuoi, 'vpn.minhphat.vn:51820');
    await h.chupAnh(page, 'thiet-lap');
    await h.chupAnhDocs(page, 'thiet-lap');

    await h.veBang(page);
    assert.equal(await page.locator('.canhbao', { hasText: 'Điểm cuối' }).count(), 0,
      'no endpoint warning once it is set');
    await page.locator('form[action="/them"] input[name="ten"]').fill('Kho Bình Dương');
    await Promise.all([
      page.waitForResponse((r) => r.url().endsWith('/them')),
      page.getByRole('button', { name: '+ Thêm' }).click(),
    ]);
    await page.waitForLoadState('load');
    const m = h.mayKhachTheoTen('Kho Bình Dương');
    await page.goto(`${h.URL_GOC}/xem?id=${encodeURIComponent(m.id)}`);
    const text = await page.locator('.ma').innerText();
    assert.ok(text.includes('Endpoint = vpn.minhphat.vn:51820\n'), text);
  });

  it('stores the listen port read from the leading number and applies it, refusing one out of range', async () => {
    const truongHop = [
      { nhap: '51821abc', luu: 51821 },
      { nhap: 'abc', luu: 51821, sai: true },   // no number: refused, unchanged
      { nhap: '', luu: 51821 },                 // empty: unchanged without a word
      { nhap: '0', luu: 51821, sai: true },
      { nhap: '99999999999', luu: 51821, sai: true },
      { nhap: '51820', luu: 51820 },
    ];
    for (const t of truongHop) {
      await moThietLap(page);
      await luu(page, { cong_lang: t.nhap }, t.sai ? ['cong_lang'] : []);
      assert.equal(h.docCauHinh().cong_lang, t.luu, JSON.stringify(t.nhap));
      assert.equal(await o(page, 'cong_lang').inputValue(), String(t.luu));
      assert.equal(await page.locator('.canhbao', { hasText: 'Cổng lắng nghe' }).count(), t.sai ? 1 : 0,
        JSON.stringify(t.nhap));
      assert.ok(h.cauHinhTunnel().includes(`ListenPort = ${t.luu}\n`), 'the new port reached WireGuard');
    }
  });

  it('refuses a web address without a port in range and a short password, saving the rest', async () => {
    const cfg = h.docCauHinh();
    await moThietLap(page);
    await luu(page, { diem_cuoi: 'vpn.sai-cong.vn:51820', dia_chi_web: '127.0.0.1:99999', mat_khau_moi: 'ngắn' },
      ['dia_chi_web', 'mat_khau_moi']);
    const moi = h.docCauHinh();
    assert.equal(moi.diem_cuoi, 'vpn.sai-cong.vn:51820', 'the other fields still save');
    assert.equal(moi.dia_chi_web, diaChiWeb);
    assert.equal(moi.admin_hash, cfg.admin_hash);
    const thongBao = (await canhBaoLuu(page).allInnerTexts()).map((t) => t.trim());
    assert.equal(thongBao.length, 2, JSON.stringify(thongBao));
    assert.match(thongBao[0], /^Địa chỉ web quản trị/);
    assert.match(thongBao[1], /^Mật khẩu mới phải có ít nhất 8 ký tự/);
    await h.chupAnh(page, 'thiet-lap-tu-choi');
    await luu(page, { diem_cuoi: cfg.diem_cuoi });
  });

  it('refuses an endpoint without a port and a web address that is not this machine\'s', async () => {
    const cfg = h.docCauHinh();
    await moThietLap(page);
    await luu(page, { diem_cuoi: 'vpn.congty.vn', dia_chi_web: '192.0.2.1:8777', cong_lang: '51822' },
      ['diem_cuoi', 'dia_chi_web_may']);
    const moi = h.docCauHinh();
    assert.equal(moi.diem_cuoi, cfg.diem_cuoi);
    assert.equal(moi.dia_chi_web, diaChiWeb);
    assert.equal(moi.cong_lang, 51822, 'the other fields still save');
    const thongBao = (await canhBaoLuu(page).allInnerTexts()).map((t) => t.trim());
    assert.equal(thongBao.length, 2, JSON.stringify(thongBao));
    assert.match(thongBao[0], /^Điểm cuối phải có dạng .*vpn\.congty\.vn:51820 .*\[2001:db8::1\]:51820/);
    assert.match(thongBao[1], /^Địa chỉ web quản trị phải là localhost hoặc một địa chỉ IP của chính máy này/);
    await luu(page, { cong_lang: String(cfg.cong_lang), diem_cuoi: '[2001:db8::1]:51820' });
    assert.equal(h.docCauHinh().diem_cuoi, '[2001:db8::1]:51820');
    await luu(page, { diem_cuoi: cfg.diem_cuoi });
  });

  it('changes the password only with the current one, saving the other fields either way', async () => {
    const cfg = h.docCauHinh();
    await moThietLap(page);
    assert.equal(await o(page, 'mat_khau_hien_tai').getAttribute('type'), 'password');
    assert.ok(await page.getByLabel('Mật khẩu hiện tại', { exact: true }).isVisible());
    await luu(page, { diem_cuoi: 'vpn.hien-tai.vn:51820', mat_khau_moi: 'mật khẩu mới 3', mat_khau_hien_tai: 'sai' },
      ['mat_khau_hien_tai']);
    const moi = h.docCauHinh();
    assert.equal(moi.admin_hash, cfg.admin_hash, 'the password did not change');
    assert.equal(moi.diem_cuoi, 'vpn.hien-tai.vn:51820');
    assert.equal((await canhBaoLuu(page).innerText()).trim(),
      'Mật khẩu hiện tại trống hoặc không đúng: mật khẩu chưa đổi.');
    await luu(page, { mat_khau_moi: '         ' }, ['mat_khau_trang']);
    assert.equal(h.docCauHinh().admin_hash, cfg.admin_hash);
    await luu(page, { diem_cuoi: cfg.diem_cuoi });
  });

  it('stores a new web address but keeps serving on the old one until restart', async () => {
    await moThietLap(page);
    await luu(page, { dia_chi_web: ' 127.0.0.1:1 ' });
    assert.equal(h.docCauHinh().dia_chi_web, '127.0.0.1:1');
    await h.veBang(page);
    assert.equal(page.url(), `${h.URL_GOC}/`, 'the running site keeps its address');
    await moThietLap(page);
    await luu(page, { dia_chi_web: diaChiWeb });
    assert.equal(h.docCauHinh().dia_chi_web, diaChiWeb);
  });

  it('changes the administrator password: the old one stops working, only this session stays', async () => {
    const cu = h.matKhauBanDau();
    const moi = 'mật khẩu mới 2';
    const truoc = await h.trangMoi(trinhDuyet);
    await h.dangNhap(truoc);
    await moThietLap(page);
    await luu(page, { mat_khau_moi: moi, mat_khau_hien_tai: cu });
    assert.equal(await o(page, 'mat_khau_moi').inputValue(), '', 'the password is never shown');
    assert.equal(await o(page, 'mat_khau_hien_tai').inputValue(), '');
    await h.veBang(page);
    assert.equal(page.url(), `${h.URL_GOC}/`, 'the session that changed it stays valid');
    await h.veBang(truoc);
    assert.equal(new URL(truoc.url()).pathname, '/login', 'every other session ended');
    await truoc.context().close();

    const khac = await h.trangMoi(trinhDuyet);
    try {
      await h.dienDangNhap(khac, 'admin', cu);
      assert.equal((await khac.locator('.canhbao').innerText()).trim(), 'Sai tai khoan hoac mat khau');
      await h.dangNhap(khac, moi);
    } finally {
      // Puts the note's password back for the other test files.
      await moThietLap(page);
      await luu(page, { mat_khau_moi: cu, mat_khau_hien_tai: moi });
    }
    await khac.context().clearCookies();
    await h.dangNhap(khac, cu);
    await khac.context().close();
    assert.deepEqual(page.raNgoai, [], 'the pages fetch nothing beyond this server');
  });
});
