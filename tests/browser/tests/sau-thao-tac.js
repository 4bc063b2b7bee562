// The word after every client action, on a desktop window and on a phone:
// the dashboard it lands on shows the notice once (green when done, orange
// when done with a warning, red when refused), marks the row acted on and
// scrolls it into view; a reload shows neither again.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('../lib/ho-tro');

const MAU = { xanh: 'rgb(46, 125, 50)', cam: 'rgb(138, 90, 0)', do: 'rgb(192, 57, 43)' };

async function them(page, ten) {
  await page.locator('form[action="/them"] input[name="ten"]').fill(ten);
  await h.guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
}

const nutCuaDong = (page, ten, nut) => h.dongMayKhach(page, ten).getByRole('button', { name: nut, exact: true });

// The name form of a client's view page, reached from its row.
async function sua(page, ten, tenMoi, ghiChu) {
  await h.guiVaCho(page, () => h.dongMayKhach(page, ten).getByRole('link', { name: 'Xem' }).click());
  const form = page.locator('form[action="/sua"]');
  // Set directly, so that a name the browser would not send (blanks) gets through.
  await form.locator('input[name="ten"]').evaluate((e, v) => { e.value = v; }, tenMoi);
  await form.locator('input[name="ghi_chu"]').fill(ghiChu);
  await h.guiVaCho(page, () => form.evaluate((f) => f.submit()));
}

describe('thong bao sau moi thao tac', () => {
  let trinhDuyet;
  const trang = [];
  before(async () => {
    trinhDuyet = await h.moTrinhDuyet();
  });
  after(async () => {
    for (const p of trang) await p.context().close();
  });

  for (const mh of h.MAN_HINH) {
    it(`shows the notice once and brings the row acted on into view (${mh.ten})`, async () => {
      const page = await h.trangMoi(trinhDuyet, mh.tuyChon);
      trang.push(page);
      page.traLoiHopThoai = 'accept';
      await h.dangNhap(page);
      const ten = `Xưởng Thủ Đức ${mh.ten}`;
      const trung = `xuong thu duc ${mh.ten}`;
      const tenMoi = `Xưởng Thủ Đức ca đêm ${mh.ten}`;
      const id = (t) => h.mayKhachTheoTen(t).id;

      // Each step acts on the dashboard (or view page) the previous one left.
      const buoc = [
        { viec: 'add', lam: () => them(page, ten), mau: 'xanh', chu: `Đã thêm «${ten}»`, dong: () => id(ten) },
        {
          viec: 'add under a name already taken (case and marks aside)', lam: () => them(page, trung), mau: 'cam',
          chu: `Đã thêm «${trung}». Lưu ý: tên này trùng với máy khách «${ten}» đã có; nên đặt tên khác để dễ phân biệt`,
          dong: () => id(trung),
        },
        { viec: 'lock', lam: () => h.guiVaCho(page, () => nutCuaDong(page, ten, 'Khóa').click()), mau: 'xanh', chu: `Đã khóa «${ten}»`, dong: () => id(ten) },
        { viec: 'unlock', lam: () => h.guiVaCho(page, () => nutCuaDong(page, ten, 'Mở').click()), mau: 'xanh', chu: `Đã mở khóa «${ten}»`, dong: () => id(ten) },
        {
          viec: 'rename', lam: () => sua(page, trung, tenMoi, 'Máy kho'), mau: 'xanh',
          chu: `Đã lưu tên và ghi chú của «${tenMoi}»`, dong: () => id(tenMoi),
        },
        {
          viec: 'rename to a name already taken', lam: () => sua(page, tenMoi, ten.toUpperCase(), ''), mau: 'cam',
          chu: `Đã lưu tên và ghi chú của «${ten.toUpperCase()}». Lưu ý: tên này trùng với máy khách «${ten}» đã có; nên đặt tên khác để dễ phân biệt`,
          dong: () => id(ten.toUpperCase()),
        },
        {
          viec: 'rename to blanks', lam: () => sua(page, ten.toUpperCase(), '   ', ''), mau: 'do',
          chu: 'Loi: thieu ten', dong: () => id(ten.toUpperCase()),
        },
        {
          viec: 'delete', lam: () => h.guiVaCho(page, () => nutCuaDong(page, ten.toUpperCase(), 'Xóa').click()),
          mau: 'xanh', chu: `Đã xóa «${ten.toUpperCase()}»`, dong: () => null,
        },
      ];
      for (const b of buoc) {
        await h.veBang(page);
        await b.lam();
        assert.equal(page.url(), `${h.URL_GOC}/`, b.viec);
        const tb = await h.thongBaoViec(page);
        assert.deepEqual(tb && { chu: tb.chu, mau: tb.mau, vai: tb.vai },
          { chu: b.chu, mau: b.mau, vai: b.mau === 'do' ? 'alert' : 'status' }, b.viec);
        const mauChu = await page.locator('.boc > .toast, .boc > .canhbao[role="status"]')
          .evaluate((e) => getComputedStyle(e).color);
        assert.equal(mauChu, MAU[b.mau], b.viec);

        const idDong = b.dong();
        const danhDau = await page.locator('tr.vua-doi').evaluateAll((d) => d.map((e) => e.id));
        assert.deepEqual(danhDau, idDong ? [`may-${idDong}`] : [], b.viec);
        if (idDong) {
          const hop = await page.locator(`#may-${idDong}`).boundingBox();
          const cua = page.viewportSize();
          assert.ok(hop.y >= 0 && hop.y + hop.height <= cua.height,
            `${b.viec}: the row at ${hop.y}..${hop.y + hop.height} of a ${cua.height} px window`);
        }

        await page.reload();
        assert.equal(await h.thongBaoViec(page), null, `${b.viec}: shown once`);
        assert.equal(await page.locator('tr.vua-doi').count(), 0, `${b.viec}: marked once`);
      }
      assert.equal(h.docCauHinh().peers.filter((p) => [ten, tenMoi, trung].includes(p.ten)).length, 1);
      assert.deepEqual(page.loiScript, []);
    });
  }
});
