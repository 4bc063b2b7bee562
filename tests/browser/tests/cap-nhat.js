// The dashboard's live cells: its script asks /trangthai.json every 15
// seconds and redraws state, last handshake and traffic in place, with the
// time of the last refresh. The browser's clock is driven by the test, so
// the 15 seconds pass at once; the server and the stand-in wg stay real.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/ho-tro');

const ONLINE = path.join(h.THU_MUC_WG, 'online');
const LUU_LUONG = path.join(h.THU_MUC_WG, 'luu-luong');
const MIB = 1024 * 1024;

async function them(page, ten) {
  await page.locator('form[action="/them"] input[name="ten"]').fill(ten);
  await h.guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
}

// Polls from this side: the page's own timers are the test's to drive.
async function doiDen(dieuKien, moTa) {
  const het = Date.now() + 10000;
  for (;;) {
    if (await dieuKien()) return;
    if (Date.now() > het) throw new Error(`not within 10 s: ${moTa}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

describe('cap nhat truc tiep', () => {
  let trinhDuyet;
  const trang = [];
  before(async () => {
    trinhDuyet = await h.moTrinhDuyet();
  });
  after(async () => {
    fs.rmSync(ONLINE, { force: true });
    fs.rmSync(LUU_LUONG, { force: true });
    for (const p of trang) await p.context().close();
  });

  for (const mh of h.MAN_HINH) {
    it(`redraws the cells that changed and tells when (${mh.ten})`, async () => {
      const page = await h.trangMoi(trinhDuyet, { ...mh.tuyChon, timezoneId: 'Asia/Ho_Chi_Minh' });
      trang.push(page);
      // Stopped at 08:00:00: from here on the page's time moves only when told.
      await page.clock.install({ time: new Date('2026-03-04T07:59:59+07:00') });
      await page.clock.pauseAt(new Date('2026-03-04T08:00:00+07:00'));
      await h.dangNhap(page);
      const a = `Trạm cân A ${mh.ten}`;
      const b = `Trạm cân B ${mh.ten}`;
      await them(page, a);
      await them(page, b);
      const khoa = (t) => h.mayKhachTheoTen(t).khoa_cong;
      fs.writeFileSync(ONLINE, `${khoa(a)}\n`);
      fs.writeFileSync(LUU_LUONG, `${khoa(a)} ${1 * MIB} ${2 * MIB}\n`);
      await h.veBang(page);
      await page.evaluate(() => { window.chuaTaiLai = true; });

      const dong = (t) => h.dongMayKhach(page, t);
      const capNhat = page.locator('#cap-nhat');
      const tong = page.getByText(/^Tổng lưu lượng:/);
      const dem = await page.locator('#dem').innerText();
      assert.equal(await capNhat.innerText(), 'Cập nhật lúc 08:00:00');
      assert.equal(await tong.innerText(), 'Tổng lưu lượng: nhận 1,0 MiB • gửi 2,0 MiB');

      // A moves more data; B comes online (with the stand-in's 1,5 / 3,2 MiB).
      fs.writeFileSync(ONLINE, `${khoa(a)}\n${khoa(b)}\n`);
      fs.writeFileSync(LUU_LUONG, `${khoa(a)} ${5 * MIB} ${10 * MIB}\n`);
      const truoc = { a: await dong(a).innerText(), b: await dong(b).innerText() };
      await page.clock.runFor(14000);
      await new Promise((r) => setTimeout(r, 500));
      assert.equal(await dong(a).innerText(), truoc.a, 'nothing asked before the 15 s');
      await page.clock.runFor(1000);
      await doiDen(async () => (await dong(a).innerText()).includes('Nhận 5,0 MiB'), `${a} redrawn`);

      const truongHop = [
        { ten: a, truoc: ['Online', 'Nhận 1,0 MiB', 'Gửi 2,0 MiB'], sau: ['Online', 'Nhận 5,0 MiB', 'Gửi 10,0 MiB', 'từ 198.51.100.23:51820'], cham: 'on' },
        { ten: b, truoc: ['Offline', 'Nhận 0 B', 'Gửi 0 B'], sau: ['Online', 'Nhận 1,5 MiB', 'Gửi 3,2 MiB', 'từ 198.51.100.23:51820'], cham: 'on' },
      ];
      for (const t of truongHop) {
        const cu = t.ten === a ? truoc.a : truoc.b;
        for (const phan of t.truoc) assert.ok(cu.includes(phan), `${t.ten} before: ${phan} in ${JSON.stringify(cu)}`);
        const moi = await dong(t.ten).innerText();
        for (const phan of t.sau) assert.ok(moi.includes(phan), `${t.ten} after: ${phan} in ${JSON.stringify(moi)}`);
        assert.match(moi, /\b3\d giay truoc\b/, t.ten);
        assert.equal(await dong(t.ten).locator(`.cham.${t.cham}`).count(), 1, `${t.ten}: one ${t.cham} dot`);
      }
      assert.equal(await capNhat.innerText(), 'Cập nhật lúc 08:00:15');
      assert.equal(await tong.innerText(), 'Tổng lưu lượng: nhận 6,5 MiB • gửi 13,2 MiB');
      assert.equal(await page.locator('#dem').innerText(), dem, 'the counts line is left as it was');
      assert.equal(await page.evaluate(() => window.chuaTaiLai), true, 'redrawn in place, not reloaded');
      assert.deepEqual(page.loiScript, []);
    });
  }
});
