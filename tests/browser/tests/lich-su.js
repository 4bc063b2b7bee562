// The history in the browser (needs the program's real history): a client
// with traffic shows this month's total on the dashboard, its history page
// draws both charts as inline SVG with a title per bar and lists its
// session, the activity page lists the actions newest first with a filter,
// the CSV downloads start with the byte order mark, and a quota reached
// locks the client with the red badge "Hết dung lượng".
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/ho-tro');

const ONLINE = path.join(h.THU_MUC_WG, 'online');
const LUU_LUONG = path.join(h.THU_MUC_WG, 'luu-luong');
const TEN = 'Công ty Lịch Sử';

describe('lich su', () => {
  let page;
  let m;
  before(async () => {
    ({ page } = await h.trangDaDangNhap());
    await h.veBang(page);
    await page.locator('form[action="/them"] input[name="ten"]').fill(TEN);
    await h.guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
    m = h.mayKhachTheoTen(TEN);
    fs.writeFileSync(ONLINE, `${m.khoa_cong}\n`);
    // Counters that grow between two dashboard loads: each load is a sample.
    fs.writeFileSync(LUU_LUONG, `${m.khoa_cong} 1048576 2097152\n`);
    await h.veBang(page);
    fs.writeFileSync(LUU_LUONG, `${m.khoa_cong} 3145728 4194304\n`);
    await h.veBang(page);
  });
  after(async () => {
    fs.rmSync(ONLINE, { force: true });
    fs.rmSync(LUU_LUONG, { force: true });
    const may = h.docCauHinh().peers.find((p) => p.ten === TEN);
    if (may) await page.request.post(`${h.URL_GOC}/xoa`, { form: { id: may.id }, headers: { Origin: h.URL_GOC } });
    await page?.context().close();
  });

  it('shows this month on the dashboard and links the history and the activity page', async () => {
    const dong = h.dongMayKhach(page, TEN);
    assert.match(await dong.innerText(), /Tháng này \d/);
    assert.equal(await page.locator('.top a[href="/nhatky"]').count(), 1);
    await h.guiVaCho(page, () => dong.getByRole('link', { name: 'Lịch sử' }).click());
    assert.equal(page.url(), `${h.URL_GOC}/lichsu?id=${m.id}`);
  });

  it('draws the charts, the totals and the session', async () => {
    await page.goto(`${h.URL_GOC}/lichsu?id=${m.id}`);
    for (const id of ['bieu-do-gio', 'bieu-do-ngay']) {
      const svg = page.locator(`#${id} svg[role="img"]`);
      assert.equal(await svg.count(), 1, id);
      const cot = svg.locator('rect');
      assert.ok((await cot.count()) >= 24, id);
      // Every bar says its figure to a screen reader; one is not empty.
      const tieuDe = await svg.locator('rect > title').allTextContents();
      assert.ok(tieuDe.every((t) => /\d/.test(t)), id);
      const cao = await cot.evaluateAll((rs) => rs.map((r) => Number(r.getAttribute('height'))));
      assert.ok(Math.max(...cao) > 0, id);
      // Every label lies inside the picture: the last one is not cut off.
      const ngoai = await svg.evaluate((s) => {
        const rong = s.viewBox.baseVal.width;
        return [...s.querySelectorAll('text')].map((t) => t.getBBox())
          .filter((b) => b.x < 0 || b.x + b.width > rong).length;
      });
      assert.equal(ngoai, 0, id);
    }
    assert.match(await page.locator('#thang-nay').innerText(), /MiB/);
    const phien = page.locator('#phien tr[data-phien]');
    assert.ok((await phien.count()) >= 1);
    assert.match(await phien.first().innerText(), /Đang kết nối/);
    assert.match(await phien.first().innerText(), /198\.51\.100\.23:51820/);
    // Nothing came from elsewhere: no script, no font.
    assert.equal(await page.locator('script[src], link[rel="stylesheet"]').count(), 0);
    await h.chupAnh(page, 'lich-su');
    await h.chupAnhDocs(page, 'lich-su');
  });

  it('downloads both CSV files with the byte order mark', async () => {
    for (const url of [`/lichsu.csv?id=${m.id}`, '/nhatky.csv']) {
      const tl = await page.request.get(`${h.URL_GOC}${url}`);
      assert.equal(tl.status(), 200, url);
      assert.match(tl.headers()['content-disposition'], /^attachment; filename="[A-Za-z0-9_=+.-]+\.csv"$/);
      const than = await tl.body();
      assert.deepEqual([...than.subarray(0, 3)], [0xef, 0xbb, 0xbf], url);
    }
  });

  it('lists the actions newest first and filters them', async () => {
    await page.goto(`${h.URL_GOC}/nhatky`);
    const dau = page.locator('#su-kien tr[data-su-kien]').first();
    assert.match(await dau.innerText(), /Them may khach/);
    await page.locator('#q').fill('lich su');
    await h.guiVaCho(page, () => page.getByRole('button', { name: 'Lọc' }).click());
    assert.match(page.url(), /\/nhatky\?q=lich/);
    await h.chupAnhDocs(page, 'nhat-ky');
  });

  it('locks the client at its quota with the red badge and refuses to unlock it', async () => {
    const tl = await page.request.post(`${h.URL_GOC}/hanmuc`, {
      form: { id: m.id, han_muc_gb: '0,001' },
      headers: { Origin: h.URL_GOC },
      maxRedirects: 0,
    });
    assert.equal(tl.status(), 303);
    // The sweep runs every 10 seconds.
    let khoa = false;
    for (let i = 0; i < 30 && !khoa; i++) {
      await new Promise((r) => setTimeout(r, 1000));
      khoa = h.mayKhachTheoTen(TEN).bat === false;
    }
    assert.ok(khoa, 'locked by its quota');
    await h.veBang(page);
    const dong = h.dongMayKhach(page, TEN);
    assert.equal(await dong.locator('.badge.het-dl').innerText(), 'Hết dung lượng');
    await h.guiVaCho(page, () => dong.getByRole('button', { name: 'Mở' }).click());
    const tb = await h.thongBaoViec(page);
    assert.equal(tb.mau, 'do');
    assert.match(tb.chu, /da dung het han muc thang nay/);
    assert.equal(h.mayKhachTheoTen(TEN).bat, false);
  });
});
