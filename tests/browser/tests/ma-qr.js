// The view page's QR code: drawn in the page from our own script, beside the
// configuration text, large enough for a phone, and decoding (with zbarimg,
// a real decoder) to exactly the .conf that the page offers for download.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const h = require('../lib/ho-tro');

async function themMayKhach(page, ten) {
  await page.locator('form[action="/them"] input[name="ten"]').fill(ten);
  await Promise.all([page.waitForURL(`${h.URL_GOC}/`), page.getByRole('button', { name: '+ Thêm' }).click()]);
}

// The text of the QR code in a PNG file, as zbarimg reads it (raw bytes).
function giaiMa(file) {
  const ra = execFileSync('zbarimg', ['--quiet', '--raw', '-Sbinary', file], { timeout: 20000 });
  return ra.toString('utf8');
}

describe('ma QR cua cau hinh', () => {
  let page;
  before(async () => {
    ({ page } = await h.trangDaDangNhap());
  });
  after(async () => {
    await page?.context().close();
  });

  it('draws a scannable QR code of exactly the downloaded .conf beside the text', async () => {
    const ten = 'Nhà thuốc Đức Hạnh – Phú Nhuận';
    await themMayKhach(page, ten);
    const m = h.mayKhachTheoTen(ten);
    await page.goto(`${h.URL_GOC}/xem?id=${encodeURIComponent(m.id)}`);

    const qr = page.locator('#qr svg');
    await qr.waitFor({ state: 'visible' });
    const hop = await qr.boundingBox();
    assert.ok(hop.width >= 250 && hop.height >= 250, `QR code of ${hop.width}x${hop.height} px`);
    const ma = await page.locator('.canh .ma').boundingBox();
    assert.ok(hop.x >= ma.x + ma.width, 'the QR code stands beside the text, on its right');
    assert.ok(await page.getByText('Quét mã QR này bằng ứng dụng WireGuard trên điện thoại').isVisible());

    const anh = path.join(process.env.ZEKVPN_ARTIFACTS, 'ma-qr.png');
    await page.locator('#qr').screenshot({ path: anh });
    const [tai] = await Promise.all([
      page.waitForEvent('download'),
      page.getByRole('link', { name: '⬇ Tải file .conf' }).click(),
    ]);
    // WireGuard for Windows takes the tunnel's name from the file's: plain letters.
    assert.equal(tai.suggestedFilename(), 'Nha-thuoc-Duc-Hanh-Phu-Nhuan.conf');
    const conf = fs.readFileSync(await tai.path(), 'utf8');
    assert.equal(conf, h.cauHinhKhachMongDoi(h.docCauHinh(), m));
    assert.equal(giaiMa(anh), conf);

    assert.deepEqual(page.raNgoai, [], 'no request left the machine');
    assert.deepEqual(page.loiScript, []);
    await h.chupAnh(page, 'xem-ma-qr');
    await h.chupAnhDocs(page, 'xem-cau-hinh');
  });

  it('keeps its scripts behind the login', async () => {
    const khach = await h.trangMoi(await h.moTrinhDuyet());
    try {
      for (const duongDan of ['/js/qrcode.js', '/js/xem-qr.js']) {
        const r = await khach.request.get(`${h.URL_GOC}${duongDan}`, { maxRedirects: 0 });
        assert.notEqual(r.status(), 200, duongDan);
      }
      const r = await page.request.get(`${h.URL_GOC}/js/qrcode.js`);
      assert.equal(r.status(), 200);
      assert.match(r.headers()['content-type'], /^text\/javascript/);
    } finally {
      await khach.context().close();
    }
  });
});
