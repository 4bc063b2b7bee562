// The settings page "/thietlap": shows the settings, and saves them on POST.
#include <limits>
#include <mutex>

#include "data/mat_ma.h"
#include "data/van_ban.h"
#include "web/du_lieu_trang.h"
#include "web/nguon_yeu_cau.h"
#include "web/xu_ly.h"
#include "wg/ap_dung.h"

namespace web {
namespace {

// A leading decimal integer: spaces and tabs skipped, one optional sign, then
// digits up to the first other character. False without a digit or when the
// number does not fit 64 bits.
bool quetSoNguyen(const std::string& s, int64_t& ra) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool am = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) am = s[i++] == '-';
  // Accumulated on the negative side, which also holds the smallest value.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t so = 0;
  size_t dau = i;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    int chuSo = s[i] - '0';
    if (so < (kMin + chuSo) / 10) return false;
    so = so * 10 - chuSo;
  }
  if (i == dau) return false;
  if (!am) {
    if (so == kMin) return false;
    so = -so;
  }
  ra = so;
  return true;
}

// A text field as stored: trimmed; false when what is left holds a control
// character, which could break a line of a client's WireGuard text.
bool truongVanBan(const YeuCau& r, const char* ten, std::string& ra) {
  std::string v = catKhoangTrang(r.giaTriForm(ten));
  if (coKyTuDieuKhien(v)) return false;
  ra = std::move(v);
  return true;
}

void luuThietLap(const YeuCau& r) {
  // The password is hashed before the lock is taken: the hash is slow on
  // purpose, and nothing else needs to wait for it.
  std::string matKhau = r.giaTriForm("mat_khau_moi");
  std::string salt, hash;
  if (!matKhau.empty()) {
    salt = chuoiNgauNhien(16);
    hash = bamMatKhau(matKhau, salt);
  }
  std::string congLang = r.giaTriForm("cong_lang");

  std::lock_guard<std::mutex> khoa(cfg.mu);
  (void)truongVanBan(r, "diem_cuoi", cfg.DiemCuoi);
  int64_t cong = 0;
  if (!congLang.empty() && quetSoNguyen(congLang, cong)) cfg.CongLang = cong;
  (void)truongVanBan(r, "dia_chi_web", cfg.DiaChiWeb);
  if (!matKhau.empty()) {
    cfg.AdminSalt = salt;
    cfg.AdminHash = hash;
  }
  (void)luuCauHinhKhongKhoa();
}

}  // namespace

void xuLyThietLap(const YeuCau& r, TraLoi& w) {
  if (r.phuongThuc != "POST") {
    DuLieuTrang d;
    d.set("Cfg", duLieuCfg());
    d.set("Luu", r.giaTriQuery("luu") == "1");
    hienTrang(w, "thietlap.html", d);
    return;
  }
  if (!tuTrangNay(r)) {
    w.chuyenHuong(303, "/");
    return;
  }
  luuThietLap(r);
  (void)apDung();
  w.chuyenHuong(303, "/thietlap?luu=1");
}

}  // namespace web
