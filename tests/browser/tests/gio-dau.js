// The administrator's first hour, on a fresh server of its own: the empty
// list says what to do, the skip link leads the keyboard to the list, the
// view page warns while no endpoint is set, and the orange banner stays
// until the initial password is changed, typed twice.
'use strict';
const { describe, it, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const h = require('../lib/ho-tro');
const { moMayChuRieng } = require('../lib/may-chu-rieng');

const TRONG = 'Chưa có máy khách nào. Nhập tên ở trên rồi bấm + Thêm.';
const BANNER = '#mat-khau-ban-dau';

describe('gio dau tien cua quan tri vien', () => {
  let mc;
  let trinhDuyet;
  const trang = [];
  before(async () => {
    mc = await moMayChuRieng();
    trinhDuyet = await h.moTrinhDuyet();
  });
  after(async () => {
    for (const p of trang) await p.context().close();
    await mc?.dong();
  });

  async function moTrang(tuyChon) {
    const page = await h.trangMoi(trinhDuyet, tuyChon);
    trang.push(page);
    await page.goto(`${mc.url}/login`);
    await page.locator('input[name="user"]').fill('admin');
    await page.locator('input[name="pass"]').fill(mc.matKhau);
    await h.guiVaCho(page, () => page.getByRole('button', { name: 'Đăng nhập' }).click());
    assert.equal(page.url(), `${mc.url}/`);
    return page;
  }

  for (const mh of h.MAN_HINH) {
    it(`shows the empty list's hint and leads the keyboard past the forms to the list (${mh.ten})`, async () => {
      const page = await moTrang(mh.tuyChon);
      assert.equal(await page.getByRole('heading', { name: 'Danh sách máy khách (0)' }).count(), 1);
      const trong = page.locator('#danh-sach td.trong');
      assert.equal((await trong.innerText()).trim(), TRONG);
      assert.ok(await trong.isVisible());
      assert.ok(await page.locator(BANNER).isVisible(), 'the initial-password banner');

      // The skip link is hidden until focused, and is the first tab stop.
      const boQua = page.getByRole('link', { name: 'Bỏ qua tới danh sách' });
      const hopAn = await boQua.boundingBox();
      assert.ok(hopAn.y + hopAn.height <= 0, 'out of sight before the keyboard reaches it');
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.textContent.trim()), 'Bỏ qua tới danh sách');
      const hop = await boQua.boundingBox();
      assert.ok(hop.y >= 0 && hop.height >= 30, `shown once focused: ${JSON.stringify(hop)}`);
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => document.activeElement?.id === 'danh-sach');
      assert.equal(new URL(page.url()).hash, '#danh-sach');
      // The next tab stop is inside the list: its search field.
      await page.keyboard.press('Tab');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'q');
      assert.deepEqual(page.loiScript, []);
    });
  }

  it('warns on the view page, above the QR code, that the file is not usable without an endpoint', async () => {
    const page = await moTrang(h.MAN_HINH[0].tuyChon);
    for (const [ten, ghiChu] of [['Công ty Minh Phát', 'Kế toán'], ['Cửa hàng Hoa Mai', ''], ['Phòng khám Tâm An', 'Quầy lễ tân']]) {
      await page.locator('form[action="/them"] input[name="ten"]').fill(ten);
      await page.locator('form[action="/them"] input[name="ghi_chu"]').fill(ghiChu);
      await h.guiVaCho(page, () => page.getByRole('button', { name: '+ Thêm' }).click());
    }
    await h.chupAnhDocs(page, 'sau-thao-tac');
    await h.guiVaCho(page, () => h.dongMayKhach(page, 'Phòng khám Tâm An').getByRole('link', { name: 'Xem' }).click());
    const canhBao = page.locator('#chua-diem-cuoi');
    assert.match((await canhBao.innerText()).trim(), /^⚠️ Chưa đặt Điểm cuối: cấu hình này chưa dùng được\./);
    assert.equal(await canhBao.getAttribute('role'), 'alert');
    assert.equal(await canhBao.getByRole('link', { name: 'Thiết lập' }).getAttribute('href'), '/thietlap#diem_cuoi');
    const qr = page.locator('#qr svg');
    await qr.waitFor({ state: 'visible' });
    const [hopCanhBao, hopQr] = [await canhBao.boundingBox(), await qr.boundingBox()];
    assert.ok(hopCanhBao.y + hopCanhBao.height <= hopQr.y, 'the warning comes before the QR code');
    assert.ok(await page.locator(BANNER).isVisible(), 'the banner is on every page');
    await h.chupAnh(page, 'xem-chua-diem-cuoi');
    await h.chupAnhDocs(page, 'xem-chua-diem-cuoi');

    // The same list on a phone, one client online, for the guide.
    const khoa = JSON.parse(fs.readFileSync(path.join(mc.duLieu, 'rededo.json'), 'utf8'))
      .peers.find((p) => p.ten === 'Công ty Minh Phát').khoa_cong;
    fs.writeFileSync(path.join(mc.wg, 'online'), `${khoa}\n`);
    const dienThoai = await moTrang(h.MAN_HINH[1].tuyChon);
    await dienThoai.locator('#danh-sach').evaluate((e) => e.scrollIntoView({ block: 'start' }));
    await h.chupAnhDocs(dienThoai, 'dien-thoai', false);
  });

  it('changes the password only when typed twice alike, then drops the banner and the note', async () => {
    const page = await moTrang(h.MAN_HINH[0].tuyChon);
    const cfg = () => JSON.parse(fs.readFileSync(path.join(mc.duLieu, 'rededo.json'), 'utf8'));
    const ghiChu = path.join(mc.duLieu, 'mat-khau-ban-dau.txt');
    const hashCu = cfg().admin_hash;
    const moi = 'mật khẩu mới 2026';
    const truongHop = [
      { nhapLai: '', sai: ['mat_khau_nhap_lai'], doi: false },
      { nhapLai: 'mật khẩu mới 2025', sai: ['mat_khau_nhap_lai'], doi: false },
      { nhapLai: moi, sai: [], doi: true },
    ];
    for (const t of truongHop) {
      await page.goto(`${mc.url}/thietlap`);
      const o = (ten) => page.locator(`form[action="/thietlap"] input[name="${ten}"]`);
      await o('mat_khau_moi').fill(moi);
      await o('mat_khau_nhap_lai').fill(t.nhapLai);
      await o('mat_khau_hien_tai').fill(mc.matKhau);
      await h.guiVaCho(page, () => page.getByRole('button', { name: 'Lưu', exact: true }).click());
      const u = new URL(page.url());
      // The save's outcome: "1" and the refused fields, signed for the session.
      assert.equal(u.searchParams.get('luu'), ['1', ...t.sai].join(' '), JSON.stringify(t.nhapLai));
      assert.match(u.searchParams.get('ky_luu') ?? '', /^[0-9a-f]{64}$/);
      assert.equal(cfg().admin_hash !== hashCu, t.doi, JSON.stringify(t.nhapLai));
      assert.equal(await page.locator('#sai_mat_khau_nhap_lai').count(), t.doi ? 0 : 1);
      if (!t.doi) {
        assert.equal((await page.locator('#sai_mat_khau_nhap_lai').innerText()).trim(),
          'Hai lần nhập mật khẩu mới không khớp nhau: mật khẩu chưa đổi.');
      }
      assert.equal(fs.existsSync(ghiChu), !t.doi, 'the note stays until the change');
      await page.goto(`${mc.url}/`);
      assert.equal(await page.locator(BANNER).count(), t.doi ? 0 : 1, 'the banner stays until the change');
    }
    // The new password is the one that logs in.
    const khac = await h.trangMoi(trinhDuyet);
    trang.push(khac);
    await khac.goto(`${mc.url}/login`);
    await khac.locator('input[name="user"]').fill('admin');
    await khac.locator('input[name="pass"]').fill(moi);
    await h.guiVaCho(khac, () => khac.getByRole('button', { name: 'Đăng nhập' }).click());
    assert.equal(khac.url(), `${mc.url}/`);
  });
});
