// What other sites and installer files cannot do with the administrator's
// logged-in browser, and that the pages still work under their own policy.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');
const h = require('../lib/ho-tro');

const BO_CAI = path.join(h.THU_MUC_DU_LIEU, 'bo-cai');
const TEN_CHEN = 'chen-tu-bo-cai';

describe('bao ve', () => {
  let page;
  let mayKhac;
  let gocKhac;
  const viPham = [];
  before(async () => {
    ({ page } = await h.trangDaDangNhap());
    page.on('console', (m) => {
      if (/Content Security Policy/i.test(m.text())) viPham.push(m.text());
    });
    // Another origin on another port of this machine: the same site for
    // cookies, so a frame of it would carry the administrator's session.
    mayKhac = http.createServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><title>khac</title>' +
        `<iframe src="${h.URL_GOC}/" width="800" height="600" onload="document.title='da tai'"></iframe>`);
    });
    await new Promise((xong) => mayKhac.listen(0, '127.0.0.1', xong));
    gocKhac = `http://127.0.0.1:${mayKhac.address().port}`;
  });
  after(async () => {
    fs.rmSync(path.join(BO_CAI, 'index.html'), { force: true });
    fs.rmSync(path.join(BO_CAI, 'tai-thu.bin'), { force: true });
    mayKhac?.close();
    await page?.context().close();
  });

  it('a page of another origin that frames the dashboard shows nothing of it', async () => {
    await page.goto(`${gocKhac}/`);
    await page.waitForFunction(() => document.title === 'da tai');
    const khung = page.frames().find((f) => f !== page.mainFrame());
    assert.ok(khung, 'the frame exists');
    assert.notEqual(khung.url(), `${h.URL_GOC}/`, 'the dashboard was not loaded into the frame');
    let chu = '';
    try {
      chu = await khung.evaluate(() => document.body ? document.body.innerText : '');
    } catch {
      chu = '';  // an error page that cannot be read shows nothing of ours either
    }
    assert.ok(!chu.includes('ZEK VPN'), chu);
    await h.chupAnh(page, 'khung-trang-khac');
  });

  it('an installer page whose script posts "/them" adds nothing', async () => {
    fs.mkdirSync(BO_CAI, { recursive: true });
    fs.writeFileSync(path.join(BO_CAI, 'index.html'),
      '<!DOCTYPE html><title>bo cai</title><script>' +
      "fetch('/them', { method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' }," +
      ` body: 'ten=${TEN_CHEN}' }).then(() => { document.title = 'da gui'; });` +
      '</script><p>trang cai</p>');
    const res = await page.goto(`${h.URL_GOC}/bocai/`);
    assert.equal(res.status(), 200);
    assert.equal((await page.locator('p').innerText()).trim(), 'trang cai', 'the file itself is served');
    await page.waitForTimeout(1000);
    assert.notEqual(await page.title(), 'da gui', 'the script did not run');
    assert.equal(h.docCauHinh().peers.filter((p) => p.ten === TEN_CHEN).length, 0);
    fs.rmSync(path.join(BO_CAI, 'index.html'));
  });

  it('a file is still downloaded from the sandboxed folder listing', async () => {
    fs.mkdirSync(BO_CAI, { recursive: true });
    fs.writeFileSync(path.join(BO_CAI, 'tai-thu.bin'), Buffer.from([1, 2, 3]));
    await page.goto(`${h.URL_GOC}/bocai/`);
    const [tai] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('link', { name: 'tai-thu.bin' }).click(),
    ]);
    assert.deepEqual([...fs.readFileSync(await tai.path())], [1, 2, 3]);
  });

  it('after five wrong logins the login page asks to wait, the right password included', async () => {
    const la = await h.trangMoi(await h.moTrinhDuyet());
    // Quick failures straight over HTTP, so that no wait runs out while a
    // busy machine renders pages; the browser shows the fifth.
    const thu = (pass) => la.request.post(`${h.URL_GOC}/login`, { form: { user: 'admin', pass }, maxRedirects: 0 });
    const thongBao = (giay) => `Đăng nhập sai quá nhiều lần. Vui lòng thử lại sau ${giay} giây.`;
    try {
      await la.goto(`${h.URL_GOC}/login`);
      for (let i = 1; i <= 4; i++) assert.equal((await thu(`sai-${i}`)).status(), 200);
      await la.locator('input[name="user"]').fill('admin');
      await la.locator('input[name="pass"]').fill('sai-5');
      await Promise.all([la.waitForLoadState('load'), la.getByRole('button', { name: 'Đăng nhập' }).click()]);
      assert.ok(await la.getByText(thongBao(1)).isVisible(), 'the fifth failure tells the wait');
      await h.chupAnh(la, 'dang-nhap-cho');

      await la.waitForTimeout(1200);
      assert.equal((await thu('sai-6')).status(), 200);
      const tuChoi = await thu(h.matKhauBanDau());
      assert.equal(tuChoi.status(), 429, 'the right password is refused while waiting');
      assert.equal(tuChoi.headers()['retry-after'], '2', 'the sixth failure doubled the wait');
      assert.ok((await tuChoi.text()).includes(thongBao(2)));

      await la.waitForTimeout(2200);
      await h.dangNhap(la);
    } finally {
      await la.context().close();
    }
  });

  it('every page of the site works under its policy without a violation', async () => {
    viPham.length = 0;
    await h.veBang(page);
    await page.locator('form[action="/them"] input[name="ten"]').fill('Kiểm tra chính sách');
    await Promise.all([page.waitForURL(`${h.URL_GOC}/`), page.getByRole('button', { name: '+ Thêm' }).click()]);
    const m = h.mayKhachTheoTen('Kiểm tra chính sách');
    page.hopThoai = [];
    await h.dongMayKhach(page, 'Kiểm tra chính sách').getByRole('button', { name: 'Xóa', exact: true }).click();
    assert.deepEqual(page.hopThoai, [{ loai: 'confirm', noiDung: 'Xóa máy khách này?' }],
      'the inline confirmation still runs');
    for (const duongDan of ['/', `/xem?id=${encodeURIComponent(m.id)}`, '/thietlap', '/bocai/', '/login']) {
      const res = await page.goto(`${h.URL_GOC}${duongDan}`);
      assert.ok(res.ok(), duongDan);
      const kieu = await page.evaluate(() => getComputedStyle(document.body).fontFamily);
      assert.ok(kieu.length > 0, duongDan);
    }
    assert.deepEqual(viPham, []);
    assert.deepEqual(page.loiScript, []);
  });
});
