// Expiry dates in the browser: set on the add form, shown on the dashboard,
// changed and cleared on the view page; a client whose date passes is locked
// by the running program, marked "Hết hạn", and cannot be unlocked by hand
// until its date moves.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('../lib/ho-tro');

async function guiVaCho(page, hanhDong) {
  const dieuHuong = page.waitForEvent('framenavigated', { predicate: (f) => f === page.mainFrame() });
  await hanhDong();
  await dieuHuong;
  await page.waitForLoadState('load');
}

const hai = (n) => String(n).padStart(2, '0');
// Local wall time as a datetime-local input writes it, with seconds when asked.
function ngayDiaPhuong(d, giay = false) {
  const s = `${d.getFullYear()}-${hai(d.getMonth() + 1)}-${hai(d.getDate())}T${hai(d.getHours())}:${hai(d.getMinutes())}`;
  return giay ? `${s}:${hai(d.getSeconds())}` : s;
}

describe('ngay het han', () => {
  let page;
  before(async () => {
    ({ page } = await h.trangDaDangNhap());
  });
  // Leaves no client of its own behind for the other groups' layouts.
  after(async () => {
    for (const ten of ['Công ty Hạn Dùng', 'Sắp hết hạn']) {
      const m = h.docCauHinh().peers.find((p) => p.ten === ten);
      if (m) await page.request.post(`${h.URL_GOC}/xoa`, { form: { id: m.id }, headers: { Origin: h.URL_GOC } });
    }
    await page?.context().close();
  });

  it('adds a client with a date that the dashboard and the view page show', async () => {
    await h.veBang(page);
    await page.locator('form[action="/them"] input[name="ten"]').fill('Công ty Hạn Dùng');
    await page.locator('form[action="/them"] input[name="het_han"]').fill('2099-12-31T23:59');
    await guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
    assert.equal(page.url(), `${h.URL_GOC}/`);
    const m = h.mayKhachTheoTen('Công ty Hạn Dùng');
    assert.match(m.het_han, /^2099-12-31T23:59:00(Z|[+-]\d\d:\d\d)$/);
    const dong = h.dongMayKhach(page, m.ten);
    assert.ok((await dong.innerText()).includes('Hạn dùng đến 31/12/2099 23:59'));

    await guiVaCho(page, () => dong.getByRole('link', { name: 'Xem' }).click());
    const o = page.locator('form[action="/hethan"] input[name="het_han"]');
    assert.equal(await o.inputValue(), '2099-12-31T23:59');
    await o.fill('2098-01-02T03:04');
    await guiVaCho(page, () => page.getByRole('button', { name: 'Lưu hạn' }).click());
    assert.equal(page.url(), `${h.URL_GOC}/`);
    assert.ok(h.mayKhachTheoTen(m.ten).het_han.startsWith('2098-01-02T03:04:00'));
    assert.ok((await h.dongMayKhach(page, m.ten).innerText()).includes('Hạn dùng đến 02/01/2098 03:04'));

    await h.veBang(page);
    await guiVaCho(page, () => h.dongMayKhach(page, m.ten).getByRole('link', { name: 'Xem' }).click());
    await guiVaCho(page, () => page.getByRole('button', { name: 'Bỏ hạn' }).click());
    assert.equal(h.mayKhachTheoTen(m.ten).het_han, undefined, 'the member is gone from the file');
    assert.ok(!(await h.dongMayKhach(page, m.ten).innerText()).includes('Hạn dùng'));
  });

  it('locks a client once its date passes and refuses to unlock it until the date moves', async () => {
    await h.veBang(page);
    await page.locator('form[action="/them"] input[name="ten"]').fill('Sắp hết hạn');
    await guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
    const m = h.mayKhachTheoTen('Sắp hết hạn');
    assert.ok(h.cauHinhTunnel().includes(`PublicKey = ${m.khoa_cong}`));

    // A few seconds ahead, with seconds, as a form would send it.
    const han = new Date(Date.now() + 3000);
    const tl = await page.request.post(`${h.URL_GOC}/hethan`, {
      form: { id: m.id, het_han: ngayDiaPhuong(han, true) },
      headers: { Origin: h.URL_GOC },
      maxRedirects: 0,
    });
    assert.equal(tl.status(), 303);
    assert.equal(tl.headers().location, '/');
    assert.equal(h.mayKhachTheoTen(m.ten).bat, true, 'not locked before its time');

    // The sweep runs every 10 seconds: allow three rounds on a busy machine.
    // The apply follows the save: wait for both.
    const denHan = Date.now() + 35000;
    while (h.mayKhachTheoTen(m.ten).bat || h.cauHinhTunnel().includes(m.khoa_cong)) {
      assert.ok(Date.now() < denHan, 'locked and applied within the sweep period');
      await new Promise((r) => setTimeout(r, 250));
    }
    assert.ok(Date.now() >= han.getTime() - 1000, 'not locked early');

    await h.veBang(page);
    let dong = h.dongMayKhach(page, m.ten);
    const badge = dong.locator('.badge.hethan');
    assert.equal(await badge.innerText(), 'Hết hạn');
    assert.equal(await dong.getByText('Đã khóa').count(), 0);
    await h.chupAnh(page, 'het-han-da-khoa');

    // Instead of "Mở" the row offers "Gia hạn": the view page's expiry form.
    assert.equal(await dong.getByRole('button', { name: 'Mở', exact: true }).count(), 0);
    assert.equal(await dong.getByRole('link', { name: 'Gia hạn' }).getAttribute('href'),
      `/xem?id=${encodeURIComponent(m.id)}#han-dung`);
    // An unlock sent anyway (a page left open from before) is refused.
    const moKhoa = await page.request.post(`${h.URL_GOC}/bat`, {
      form: { id: m.id }, headers: { Origin: h.URL_GOC }, maxRedirects: 0,
    });
    assert.equal(moKhoa.status(), 303);
    await h.veBang(page);
    assert.equal(await page.locator('.toast.loi').innerText(),
      'Loi: may khach da het han, hay doi ngay het han truoc khi mo khoa');
    assert.equal(h.mayKhachTheoTen(m.ten).bat, false);

    // Moving the date lets it be unlocked.
    dong = h.dongMayKhach(page, m.ten);
    await guiVaCho(page, () => dong.getByRole('link', { name: 'Gia hạn' }).click());
    assert.equal(new URL(page.url()).hash, '#han-dung');
    await page.locator('form[action="/hethan"] input[name="het_han"]').fill('2099-06-07T08:09');
    // The stored date has seconds; a whole minute typed over it is still a valid entry.
    assert.equal(await page.locator('form[action="/hethan"] input[name="het_han"]')
      .evaluate((e) => e.validationMessage), '');
    await guiVaCho(page, () => page.getByRole('button', { name: 'Lưu hạn' }).click());
    dong = h.dongMayKhach(page, m.ten);
    assert.equal(await dong.locator('.badge.hethan').count(), 0);
    assert.equal(await dong.getByText('Đã khóa').count(), 1, 'still locked: unlocking is by hand');
    await guiVaCho(page, () => dong.getByRole('button', { name: 'Mở', exact: true }).click());
    assert.equal(page.url(), `${h.URL_GOC}/`);
    assert.equal(h.mayKhachTheoTen(m.ten).bat, true);
    assert.ok(h.cauHinhTunnel().includes(`PublicKey = ${m.khoa_cong}`));
  });
});
