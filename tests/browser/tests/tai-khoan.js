// Administrator accounts in the browser: an administrator adds a view-only
// account; that account turns its second factor on from the secret and QR
// code of its page (the code computed here), logs in with a code, sees a
// list without the controls it may not use, meets the 403 page, and the
// administrator ends its session from the account list.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const crypto = require('node:crypto');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('../lib/ho-tro');

const TEN = 'kiem-toan';
const MAT_KHAU = 'Kiem-toan-2026';

function giaiBase32(s) {
  const bang = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ234567';
  let bit = 0;
  let v = 0;
  const ra = [];
  for (const c of s.replace(/=+$/, '')) {
    v = (v << 5) | bang.indexOf(c);
    bit += 5;
    if (bit >= 8) {
      bit -= 8;
      ra.push((v >> bit) & 0xff);
    }
  }
  return Buffer.from(ra);
}

// The code of an authenticator app (RFC 6238, SHA-1, 6 digits) for a step.
function maTotp(khoa, buoc) {
  const dem = Buffer.alloc(8);
  dem.writeBigUInt64BE(BigInt(buoc));
  const mac = crypto.createHmac('sha1', giaiBase32(khoa)).update(dem).digest();
  const lech = mac[19] & 0x0f;
  return String((mac.readUInt32BE(lech) & 0x7fffffff) % 1000000).padStart(6, '0');
}
const buocBayGio = () => Math.floor(Date.now() / 30000);

describe('tai khoan', () => {
  let trinhDuyet;
  let admin;
  let kt;
  before(async () => {
    ({ trinhDuyet, page: admin } = await h.trangDaDangNhap());
    kt = await h.trangMoi(trinhDuyet);
  });
  after(async () => {
    await kt?.context().close();
    await admin?.context().close();
  });

  it('lets an administrator add a view-only account to the list', async () => {
    await admin.getByRole('link', { name: '👤 Tài khoản' }).click();
    await admin.waitForURL(`${h.URL_GOC}/taikhoan`);
    await admin.locator('#ten_moi').fill(TEN);
    await admin.locator('#vai_tro_moi').selectOption('chi_xem');
    await admin.locator('#mat_khau_dau').fill(MAT_KHAU);
    await Promise.all([admin.waitForLoadState('load'), admin.getByRole('button', { name: 'Thêm', exact: true }).click()]);
    assert.equal((await admin.locator('#thong-bao').innerText()).trim(), `Đã thêm tài khoản «${TEN}».`);
    const dong = admin.locator('#ds-tai-khoan tr', { hasText: TEN });
    assert.equal(await dong.locator('select[name="vai_tro"]').inputValue(), 'chi_xem');
    const tk = h.docCauHinh().tai_khoan.find((t) => t.ten === TEN);
    assert.equal(tk.vai_tro, 'chi_xem');
    assert.ok(!JSON.stringify(tk).includes(MAT_KHAU), 'the password is stored hashed');
  });

  it('turns TOTP on from the secret and QR code of the page, and shows the recovery codes once', async () => {
    await h.dienDangNhap(kt, TEN, MAT_KHAU);
    await kt.waitForURL(`${h.URL_GOC}/`);
    await kt.goto(`${h.URL_GOC}/taikhoan`);
    const khoa = (await kt.locator('#khoa-totp').innerText()).trim();
    assert.match(khoa, /^[A-Z2-7]{32}$/);
    const qr = kt.locator('#qr svg');
    await qr.waitFor({ state: 'visible' });
    const anh = path.join(process.env.ZEKVPN_ARTIFACTS, 'totp-qr.png');
    await qr.screenshot({ path: anh });
    const url = execFileSync('zbarimg', ['--quiet', '--raw', anh], { timeout: 20000 }).toString().trim();
    assert.equal(url, `otpauth://totp/ZEK%20VPN:${TEN}?secret=${khoa}&issuer=ZEK%20VPN`);
    await h.chupAnhDocs(kt, 'tai-khoan-bat-totp');

    await kt.locator('#ma_bat').fill(maTotp(khoa, buocBayGio()));
    await Promise.all([kt.waitForLoadState('load'), kt.getByRole('button', { name: 'Bật xác thực hai bước' }).click()]);
    const ma = (await kt.locator('#ma-du-phong .ma').innerText()).trim().split(/\s+/);
    assert.equal(ma.length, 8);
    for (const m of ma) assert.match(m, /^[A-Za-z2-9]{5}-[A-Za-z2-9]{5}$/);
    assert.equal(h.docCauHinh().tai_khoan.find((t) => t.ten === TEN).totp, khoa);
    await kt.reload();
    assert.equal(await kt.locator('#ma-du-phong').count(), 0, 'the codes are shown once');
    assert.ok(await kt.getByText('đang bật').isVisible());

    // A login now needs a code: the next step's, as the one just used is spent.
    await kt.getByRole('link', { name: 'Đăng xuất' }).click();
    await kt.waitForURL(`${h.URL_GOC}/login`);
    await h.dienDangNhap(kt, TEN, MAT_KHAU);
    assert.equal((await kt.locator('.canhbao').first().innerText()).trim(), 'Sai tai khoan hoac mat khau');
    await kt.locator('input[name="user"]').fill(TEN);
    await kt.locator('input[name="pass"]').fill(MAT_KHAU);
    await kt.getByLabel('Mã xác thực (nếu đã bật)').fill(maTotp(khoa, buocBayGio() + 1));
    await Promise.all([kt.waitForURL(`${h.URL_GOC}/`), kt.getByRole('button', { name: 'Đăng nhập' }).click()]);
  });

  it('shows a view-only account no control that would only be refused, also after a refresh', async () => {
    const MAY = 'Phòng kiểm toán';
    await h.veBang(admin);
    await admin.locator('form[action="/them"] input[name="ten"]').fill(MAY);
    await h.guiVaCho(admin, () => admin.getByRole('button', { name: '+ Thêm' }).click());
    // The page's timers are the test's to drive from here.
    await kt.clock.install();
    await h.veBang(kt);
    const dieuKhien = [
      { ten: 'Thiết lập', tim: (p) => p.getByRole('link', { name: '⚙️ Thiết lập' }) },
      { ten: 'installers', tim: (p) => p.getByRole('heading', { name: '📦 Bộ cài cho khách' }) },
      { ten: 'add form', tim: (p) => p.getByRole('button', { name: '+ Thêm' }) },
      { ten: 'apply', tim: (p) => p.getByRole('button', { name: '↻ Áp dụng vào WireGuard' }) },
      { ten: 'Xem', tim: (p) => h.dongMayKhach(p, MAY).getByRole('link', { name: 'Xem', exact: true }) },
      { ten: 'Tải .conf', tim: (p) => h.dongMayKhach(p, MAY).getByRole('link', { name: 'Tải .conf' }) },
      { ten: 'Khóa', tim: (p) => h.dongMayKhach(p, MAY).getByRole('button', { name: 'Khóa' }) },
      { ten: 'Xóa', tim: (p) => h.dongMayKhach(p, MAY).getByRole('button', { name: 'Xóa' }) },
    ];
    const khongCo = async (lan) => {
      for (const d of dieuKhien) assert.equal(await d.tim(kt).count(), 0, `${d.ten} ${lan}`);
      assert.ok(await h.dongMayKhach(kt, MAY).getByRole('link', { name: 'Lịch sử' }).isVisible(), lan);
    };
    for (const d of dieuKhien) assert.ok(await d.tim(admin).count() > 0, `${d.ten} for the administrator`);
    await khongCo('on the page');

    const capNhat = kt.locator('#cap-nhat');
    const truoc = await capNhat.innerText();
    await kt.clock.runFor(15000);
    const het = Date.now() + 10000;
    while ((await capNhat.innerText()) === truoc) {
      assert.ok(Date.now() < het, 'the list refreshed within 10 s');
      await new Promise((r) => setTimeout(r, 100));
    }
    await khongCo('after the refresh');

    await h.dongMayKhach(kt, MAY).getByRole('link', { name: 'Lịch sử' }).click();
    await kt.waitForURL(/\/lichsu\?id=/);
    assert.equal(await kt.getByRole('link', { name: 'Xem cấu hình' }).count(), 0);
  });

  it('shows a view-only account the 403 page where it may not go', async () => {
    for (const duongDan of ['/thietlap', '/bocai/']) {
      const tl = await kt.goto(`${h.URL_GOC}${duongDan}`);
      assert.equal(tl.status(), 403, duongDan);
      assert.ok(await kt.getByText('Tài khoản chỉ xem không được làm việc này.').isVisible(), duongDan);
    }
    await h.chupAnhDocs(kt, 'cam-chi-xem', false);
  });

  it('lets the administrator see and end another account\'s session', async () => {
    await admin.goto(`${h.URL_GOC}/taikhoan`);
    const dong = admin.locator('#phien tr', { hasText: TEN });
    assert.equal(await dong.count(), 1);
    assert.ok(await admin.locator('#phien tr', { hasText: 'phiên này' }).isVisible());
    await h.chupAnhDocs(admin, 'tai-khoan-danh-sach');
    await Promise.all([admin.waitForLoadState('load'), dong.getByRole('button', { name: 'Kết thúc' }).click()]);
    assert.match(await admin.locator('#thong-bao').innerText(), /Đã kết thúc một phiên của «kiem-toan»/);
    assert.equal(await admin.locator('#phien tr', { hasText: TEN }).count(), 0);
    await kt.goto(`${h.URL_GOC}/`);
    assert.equal(new URL(kt.url()).pathname, '/login', 'out at its next request');
  });
});
