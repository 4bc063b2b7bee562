// The pages on a phone (390 x 844, touch): the list is one card per client,
// every action of every card is on screen and a finger high, and no page
// scrolls sideways.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const h = require('../lib/ho-tro');

const DIEN_THOAI = h.MAN_HINH.find((m) => m.ten === '390x844').tuyChon;
const CAO_TOI_THIEU = 40;

// Of the elements sel finds (buttons, links drawn as buttons, fields): those
// that are too low, outside the window's width, or covered where a finger
// would touch them.
function nutKhongBamDuoc(page, sel, caoToiThieu) {
  return page.locator(sel).evaluateAll((ds, cao) => ds.map((e) => {
    e.scrollIntoView({ block: 'center' });
    const r = e.getBoundingClientRect();
    const ten = `${e.name || e.textContent.trim()} (${Math.round(r.width)}x${Math.round(r.height)} at ${Math.round(r.x)})`;
    if (r.height < cao) return `${ten}: too low`;
    if (r.left < 0 || r.right > document.documentElement.clientWidth) return `${ten}: outside the window`;
    const tren = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (!tren || !(e === tren || e.contains(tren))) return `${ten}: covered`;
    return null;
  }).filter(Boolean), caoToiThieu);
}

const cuonNgang = (page) => page.evaluate(() =>
  document.documentElement.scrollWidth - document.documentElement.clientWidth);

describe('tren dien thoai', () => {
  let page;
  before(async () => {
    page = await h.trangMoi(await h.moTrinhDuyet(), DIEN_THOAI);
    await h.dangNhap(page);
    // At least one client in each state, whatever the groups before left.
    for (const ten of ['Tiệm vàng Kim Long', 'Nhà sách Phương Nam']) {
      await page.locator('form[action="/them"] input[name="ten"]').fill(ten);
      await h.guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
    }
    await h.guiVaCho(page, () => h.dongMayKhach(page, 'Nhà sách Phương Nam')
      .getByRole('button', { name: 'Khóa', exact: true }).click());
    await h.veBang(page);
  });
  after(async () => { await page?.context().close(); });

  it('draws one card per client with every action a finger high and on screen', async () => {
    const the = page.locator('table.ds tr[id]');
    const n = await the.count();
    assert.ok(n >= 2, `${n} cards`);
    assert.equal(await page.locator('table.ds th').first().isVisible(), false, 'no column header row');
    const hinh = await the.evaluateAll((ds) => ds.map((e) => ({ hien: getComputedStyle(e).display, rong: e.getBoundingClientRect().width })));
    for (const x of hinh) {
      assert.equal(x.hien, 'block');
      assert.ok(x.rong <= 390, `a card ${x.rong} px wide`);
    }
    // The cells carry the labels that the hidden header row gave them.
    const nhan = await h.dongMayKhach(page, 'Tiệm vàng Kim Long').locator('td')
      .evaluateAll((ds) => ds.map((td) => getComputedStyle(td, '::before').content));
    assert.deepEqual([nhan[1], nhan[3], nhan[4]], ['"Địa chỉ VPN: "', '"Kết nối cuối: "', '"Lưu lượng: "']);
    for (const [ten, nut] of [['Tiệm vàng Kim Long', 'Khóa'], ['Nhà sách Phương Nam', 'Mở']]) {
      const dong = h.dongMayKhach(page, ten);
      for (const l of ['Xem', 'Tải .conf']) assert.ok(await dong.getByRole('link', { name: l }).isVisible(), `${ten}: ${l}`);
      for (const b of [nut, 'Xóa']) assert.ok(await dong.getByRole('button', { name: b, exact: true }).isVisible(), `${ten}: ${b}`);
    }
    assert.deepEqual(await nutKhongBamDuoc(page, '.nut, .top .phai a', CAO_TOI_THIEU), []);
    // The fields too, the search and its choices among them.
    assert.deepEqual(await nutKhongBamDuoc(page, '.boc input:not([type=hidden]), .boc select', CAO_TOI_THIEU), []);
    assert.equal(await cuonNgang(page), 0, 'the dashboard does not scroll sideways');
    await page.evaluate(() => window.scrollTo(0, 0));
    await h.chupAnh(page, 'dien-thoai-danh-sach');
  });

  it('keeps the view page and the settings page within the phone\'s width', async () => {
    const trang = [
      { ten: 'view page', mo: () => h.guiVaCho(page, () => h.dongMayKhach(page, 'Tiệm vàng Kim Long').getByRole('link', { name: 'Xem' }).click()) },
      { ten: 'settings page', mo: () => h.guiVaCho(page, () => page.getByRole('link', { name: '⚙️ Thiết lập' }).click()) },
    ];
    for (const t of trang) {
      await h.veBang(page);
      await t.mo();
      assert.equal(await cuonNgang(page), 0, `the ${t.ten} does not scroll sideways`);
      assert.deepEqual(await nutKhongBamDuoc(page, '.nut, .top .phai a', CAO_TOI_THIEU), [], t.ten);
    }
  });

  it('acts from a card: locks and unlocks with a tap', async () => {
    const ten = 'Tiệm vàng Kim Long';
    await h.veBang(page);
    for (const [nut, bat] of [['Khóa', false], ['Mở', true]]) {
      await h.guiVaCho(page, () => h.dongMayKhach(page, ten).getByRole('button', { name: nut, exact: true }).tap());
      assert.equal(h.mayKhachTheoTen(ten).bat, bat, nut);
      assert.equal((await h.thongBaoViec(page)).mau, 'xanh', nut);
    }
  });
});
