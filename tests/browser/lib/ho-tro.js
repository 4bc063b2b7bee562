// Shared pieces of the browser tests: the server that run.sh started, a
// Chromium page with bounded timeouts, login, screenshots, and the data folder.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { chromium } = require('playwright-core');

function env(name) {
  const v = process.env[name];
  if (!v) throw new Error(`${name} is not set: start the tests with tests/browser/run.sh`);
  return v;
}

const URL_GOC = env('ZEKVPN_URL');
const THU_MUC_DU_LIEU = env('ZEKVPN_DATA');
const THU_MUC_WG = env('ZEKVPN_WG_STANDIN');
const THU_MUC_ANH = env('ZEKVPN_ARTIFACTS');
const THU_MUC_DOCS = process.env.ZEKVPN_DOCS_DIR || '';
const LAM_MOI_DOCS = process.env.ZEKVPN_DOCS === '1';

const CO_CHROMIUM = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

// One Chromium for the whole run: starting it is the slowest step on a busy
// machine. Each test group takes its own contexts, so no cookie is shared.
let trinhDuyetChung = null;
function moTrinhDuyet() {
  trinhDuyetChung ??= chromium.launch({ executablePath: '/usr/bin/chromium', args: CO_CHROMIUM, timeout: 30000 });
  return trinhDuyetChung;
}

async function dongTrinhDuyet() {
  if (trinhDuyetChung) await (await trinhDuyetChung).close();
  trinhDuyetChung = null;
}

// A fresh context (no cookies) and page. Every dialog is recorded in
// page.hopThoai and answered by page.traLoiHopThoai ('dismiss' unless a test
// says otherwise); requests that would leave loopback are aborted and
// recorded in page.raNgoai. tuyChon adds to or overrides the context's
// options (a viewport, a phone's touch screen).
async function trangMoi(trinhDuyet, tuyChon = {}) {
  const ctx = await trinhDuyet.newContext({
    acceptDownloads: true,
    viewport: { width: 1100, height: 800 },
    locale: 'vi-VN',
    ...tuyChon,
  });
  const page = await ctx.newPage();
  page.setDefaultTimeout(10000);
  page.setDefaultNavigationTimeout(15000);
  page.hopThoai = [];
  page.traLoiHopThoai = 'dismiss';
  page.loiScript = [];
  page.raNgoai = [];
  page.on('dialog', async (d) => {
    page.hopThoai.push({ loai: d.type(), noiDung: d.message() });
    await (page.traLoiHopThoai === 'accept' ? d.accept() : d.dismiss());
  });
  page.on('pageerror', (e) => page.loiScript.push(String(e)));
  await ctx.route('**/*', (route) => {
    const u = new URL(route.request().url());
    if (u.hostname === '127.0.0.1') return route.continue();
    page.raNgoai.push(u.href);
    return route.abort();
  });
  return page;
}

// The initial password from the first-run note ("Mat khau: " line, CRLF).
// The note is deleted once the password is changed: read once and kept.
let matKhauDaDoc;
function matKhauBanDau() {
  if (matKhauDaDoc) return matKhauDaDoc;
  const note = fs.readFileSync(path.join(THU_MUC_DU_LIEU, 'mat-khau-ban-dau.txt'), 'utf8');
  const dong = note.split('\r\n').find((l) => l.startsWith('Mat khau: '));
  if (!dong) throw new Error('the password note has no "Mat khau: " line');
  matKhauDaDoc = dong.slice('Mat khau: '.length);
  return matKhauDaDoc;
}

async function dienDangNhap(page, user, pass) {
  await page.goto(`${URL_GOC}/login`);
  await page.locator('input[name="user"]').fill(user);
  await page.locator('input[name="pass"]').fill(pass);
  await Promise.all([page.waitForLoadState('load'), page.getByRole('button', { name: 'Đăng nhập' }).click()]);
}

// Logs in with the initial password and waits for the dashboard.
async function dangNhap(page, pass = matKhauBanDau()) {
  await dienDangNhap(page, 'admin', pass);
  await page.waitForURL(`${URL_GOC}/`);
}

// The shared browser and a new page of its own, logged in as admin.
async function trangDaDangNhap() {
  const trinhDuyet = await moTrinhDuyet();
  const page = await trangMoi(trinhDuyet);
  await dangNhap(page);
  return { trinhDuyet, page };
}

async function chupAnh(page, ten) {
  await page.screenshot({ path: path.join(THU_MUC_ANH, `${ten}.png`), fullPage: true });
}

// Refreshes a committed screenshot in docs/ when ZEKVPN_DOCS=1: the whole
// page, or only the window when trangDu is false.
async function chupAnhDocs(page, ten, trangDu = true) {
  if (!LAM_MOI_DOCS || !THU_MUC_DOCS) return;
  fs.mkdirSync(THU_MUC_DOCS, { recursive: true });
  await page.screenshot({ path: path.join(THU_MUC_DOCS, `${ten}.png`), fullPage: trangDu });
}

function docCauHinh() {
  return JSON.parse(fs.readFileSync(path.join(THU_MUC_DU_LIEU, 'rededo.json'), 'utf8'));
}

function mayKhachTheoTen(ten) {
  const m = docCauHinh().peers.find((p) => p.ten === ten);
  if (!m) throw new Error(`no client named ${JSON.stringify(ten)} in rededo.json`);
  return m;
}

// The configuration that the stand-in tunnel currently runs ('' when none).
function cauHinhTunnel() {
  const f = path.join(THU_MUC_WG, 'tunnel-rededo.conf');
  return fs.existsSync(f) ? fs.readFileSync(f, 'utf8') : '';
}

// The client text that the view page and the download must carry.
function cauHinhKhachMongDoi(cfg, m) {
  return [
    '[Interface]',
    `PrivateKey = ${m.khoa_rieng}`,
    `Address = ${m.dia_chi_vpn}/32`,
    '',
    '[Peer]',
    `PublicKey = ${cfg.khoa_cong_mc}`,
    `Endpoint = ${cfg.diem_cuoi || 'DAT-DIEM-CUOI-MAY-CHU:51820'}`,
    `AllowedIPs = ${cfg.dia_chi_mc}/32`,
    'PersistentKeepalive = 25',
    '',
  ].join('\n');
}

// The dashboard row of the client with this exact name.
function dongMayKhach(page, ten) {
  return page.locator('tr').filter({
    has: page.locator('b, strong').getByText(ten, { exact: true }),
  });
}

async function veBang(page) {
  await page.goto(`${URL_GOC}/`);
}

// The two screens the pages are made for: a desktop window and a phone.
const MAN_HINH = [
  { ten: '1280x900', tuyChon: { viewport: { width: 1280, height: 900 } } },
  { ten: '390x844', tuyChon: { viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true } },
];

// The notice an action left on the dashboard, by its colour: green (done),
// orange (done, with a warning), red (refused or failed); null when none.
async function thongBaoViec(page) {
  const o = page.locator('.boc > .toast, .boc > .canhbao[role="status"]')
    .filter({ hasNotText: 'Đang nạp cấu hình' });
  const n = await o.count();
  if (n === 0) return null;
  if (n > 1) throw new Error(`${n} notices on one page`);
  return o.evaluate((e) => ({
    chu: e.textContent.trim(),
    mau: e.classList.contains('toast') ? (e.classList.contains('loi') ? 'do' : 'xanh') : 'cam',
    vai: e.getAttribute('role'),
  }));
}

// Runs hanhDong, which starts a navigation of the main frame, and waits for
// the page it lands on.
async function guiVaCho(page, hanhDong) {
  const dieuHuong = page.waitForEvent('framenavigated', { predicate: (f) => f === page.mainFrame() });
  await hanhDong();
  await dieuHuong;
  await page.waitForLoadState('load');
}

module.exports = {
  URL_GOC, THU_MUC_DU_LIEU, THU_MUC_WG,
  moTrinhDuyet, dongTrinhDuyet, trangMoi, matKhauBanDau, dienDangNhap, dangNhap, trangDaDangNhap, chupAnh, chupAnhDocs,
  docCauHinh, mayKhachTheoTen, cauHinhTunnel, cauHinhKhachMongDoi, dongMayKhach, veBang,
  MAN_HINH, thongBaoViec, guiVaCho,
};
