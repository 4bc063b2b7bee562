// Login page, sessions and logout, as a browser meets them.
'use strict';
const { describe, it, before, beforeEach, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('../lib/ho-tro');

describe('dang nhap va dang xuat', () => {
  let trinhDuyet;
  let page;
  before(async () => {
    trinhDuyet = await h.moTrinhDuyet();
    page = await h.trangMoi(trinhDuyet);
  });
  // Every case starts as a browser that never logged in.
  beforeEach(async () => { await page.context().clearCookies(); });
  after(async () => { await page?.context().close(); });

  it('sends a visitor without a session to the login page, which shows no warning', async () => {
    for (const duongDan of ['/', '/thietlap', '/xem?id=x', '/bocai/', '/khong-co']) {
      await page.goto(h.URL_GOC + duongDan);
      assert.equal(new URL(page.url()).pathname, '/login', duongDan);
    }
    assert.equal(await page.title(), 'ZEK VPN - Dang nhap');
    assert.equal(await page.locator('html').getAttribute('lang'), 'vi');
    await assert.doesNotReject(page.getByRole('heading', { name: '🔒 ZEK VPN' }).waitFor());
    assert.equal(await page.locator('.canhbao').count(), 0);
    assert.equal(await page.locator('.top').count(), 0, 'the login page has no header bar');
    for (const nhan of ['Tài khoản', 'Mật khẩu']) {
      assert.ok(await page.getByText(nhan, { exact: true }).isVisible(), nhan);
    }
    assert.equal(await page.locator('input[name="pass"]').getAttribute('type'), 'password');
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute('name')), 'user',
      'the user field has the focus when the page opens');
    await h.chupAnh(page, 'dang-nhap');
  });

  it('refuses wrong credentials with one message and no session cookie', async () => {
    const dung = h.matKhauBanDau();
    const truongHop = [
      { ten: 'wrong password', user: 'admin', pass: dung + 'x' },
      { ten: 'user name in another case', user: 'Admin', pass: dung },
      { ten: 'user name with a blank', user: 'admin ', pass: dung },
      { ten: 'both empty', user: '', pass: '' },
    ];
    for (const t of truongHop) {
      await h.dienDangNhap(page, t.user, t.pass);
      assert.equal(new URL(page.url()).pathname, '/login', t.ten);
      assert.equal((await page.locator('.canhbao').innerText()).trim(), 'Sai tai khoan hoac mat khau', t.ten);
      const cookies = await page.context().cookies();
      assert.equal(cookies.filter((c) => c.name === 'rededo_sess').length, 0, t.ten);
    }
    await h.chupAnh(page, 'dang-nhap-sai');
  });

  it('logs in to the dashboard with an HttpOnly session cookie, and logout ends the session', async () => {
    await h.dangNhap(page);
    assert.equal(await page.title(), 'ZEK VPN');
    const [c] = (await page.context().cookies()).filter((x) => x.name === 'rededo_sess');
    assert.match(c.value, /^[0-9a-f]{48}$/);
    assert.equal(c.httpOnly, true);
    assert.equal(c.sameSite, 'Lax');
    assert.equal(c.path, '/');
    assert.equal(await page.evaluate(() => document.cookie.includes('rededo_sess')), false,
      'scripts cannot read the session cookie');

    // Logged in, the login page leads back to the dashboard.
    await page.goto(`${h.URL_GOC}/login`);
    assert.equal(page.url(), `${h.URL_GOC}/`);

    await page.getByRole('link', { name: 'Đăng xuất' }).click();
    await page.waitForURL(`${h.URL_GOC}/login`);
    // The browser still holds the cookie, but the server no longer knows it.
    assert.equal((await page.context().cookies()).filter((x) => x.name === 'rededo_sess').length, 1);
    await page.goto(`${h.URL_GOC}/`);
    assert.equal(new URL(page.url()).pathname, '/login');
  });

  it('keeps two logins of the same administrator apart', async () => {
    const a = page;
    const b = await h.trangMoi(trinhDuyet);
    await h.dangNhap(a);
    await h.dangNhap(b);
    await a.getByRole('link', { name: 'Đăng xuất' }).click();
    await a.waitForURL(`${h.URL_GOC}/login`);
    await b.reload();
    assert.equal(b.url(), `${h.URL_GOC}/`, 'logging out one browser leaves the other logged in');
    await b.context().close();
  });
});
