// Runs the groups in one process with one Chromium, in an order that leaves
// the richest dashboard for its screenshot. ZEKVPN_NHOM="may-khach thiet-lap"
// runs only the named groups.
'use strict';
const { describe, after } = require('node:test');
const h = require('../lib/ho-tro');

const NHOM = ['dang-nhap', 'gio-dau', 'bo-cai', 'ap-dung', 'thong-bao', 'het-han', 'lich-su', 'giao-dien', 'may-khach', 'ma-qr',
  'tai-khoan', 'thiet-lap', 'bao-ve', 'sau-thao-tac', 'cap-nhat', 'dien-thoai', 'nhieu-may'];
const chon = (process.env.ZEKVPN_NHOM || '').split(/\s+/).filter(Boolean);
for (const ten of chon) {
  if (!NHOM.includes(ten)) {
    throw new Error(`unknown group ${ten}; groups: ${NHOM.join(' ')}`);
  }
}

describe('web quan tri', () => {
  for (const ten of NHOM) if (chon.length === 0 || chon.includes(ten)) require(`./${ten}`);
  after(() => h.dongTrinhDuyet());
});
