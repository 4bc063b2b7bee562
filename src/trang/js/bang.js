// The dashboard: back at the row an action was about, and the list's live
// cells (online state, last handshake or last seen, traffic and this month's
// total) refreshed every 15 seconds
// from /trangthai.json. Without this script the page works as it is.
(function () {
  'use strict';
  var vuaDoi = document.querySelector('tr.vua-doi');
  if (vuaDoi) {
    vuaDoi.scrollIntoView({ block: 'center' });
    setTimeout(function () { vuaDoi.classList.remove('vua-doi'); }, 4000);
  }

  var CHU_KY_MS = 15000;
  var capNhat = document.getElementById('cap-nhat');

  function hai(n) { return (n < 10 ? '0' : '') + n; }

  function daCapNhat() {
    if (!capNhat) return;
    var t = new Date();
    capNhat.textContent =
        'Cập nhật lúc ' + hai(t.getHours()) + ':' + hai(t.getMinutes()) + ':' + hai(t.getSeconds());
  }

  function datChu(o, chu) {
    if (o && o.textContent !== chu) o.textContent = chu;
  }

  function dong(chu) {
    var d = document.createElement('div');
    d.textContent = chu;
    return d;
  }

  // The cells of a row: name, address, state, last handshake, traffic, actions.
  function veMay(m) {
    var hang = document.getElementById('may-' + m.id);
    if (!hang || hang.cells.length < 5) return;  // added since: the next load shows it
    var trangThai = hang.cells[2];
    var cham = trangThai.querySelector('.cham');
    // Only an enabled client shows its online state; a locked one its lock.
    if (cham && cham.classList.contains('on') !== m.online) {
      var moi = document.createElement('span');
      moi.className = 'cham ' + (m.online ? 'on' : 'off');
      trangThai.replaceChildren(moi, document.createTextNode(m.online ? 'Online' : 'Offline'));
    }
    var batTay = [document.createTextNode(m.bat_tay || (m.lan_cuoi_thay ? '' : '—'))];
    if (m.lan_cuoi_thay) batTay.push(dong('Lần cuối thấy ' + m.lan_cuoi_thay));
    if (m.diem_cuoi) batTay.push(dong('từ ' + m.diem_cuoi));
    thay(hang.cells[3], batTay);
    var luuLuong = m.co_tt ? [dong('Nhận ' + m.nhan), dong('Gửi ' + m.gui)]
                           : [document.createTextNode('—')];
    if (m.thang_nay) luuLuong.push(dong('Tháng này ' + m.thang_nay));
    thay(hang.cells[4], luuLuong);
  }

  // Replaces the cell's content only when its text differs, so a reader's
  // selection or a screen reader's place is not disturbed for nothing.
  function thay(o, con) {
    var chu = con.map(function (c) { return c.textContent; }).join('');
    if (o.textContent !== chu) o.replaceChildren.apply(o, con);
  }

  function ve(tt) {
    datChu(document.getElementById('tong'),
           'Tổng lưu lượng: nhận ' + tt.tong_nhan + ' • gửi ' + tt.tong_gui);
    tt.may.forEach(veMay);
    daCapNhat();
  }

  function lay() {
    fetch('/trangthai.json', { credentials: 'same-origin', cache: 'no-store' })
        .then(function (r) {
          // Logged out meanwhile: the login page, not the list; left as is.
          if (!r.ok || r.redirected) throw new Error('trangthai ' + r.status);
          return r.json();
        })
        .then(ve)
        .catch(function () {});
  }

  daCapNhat();
  setInterval(lay, CHU_KY_MS);
})();
