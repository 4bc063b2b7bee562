/*
 * Keeps logins in memory as a map from random token to expiry time, guarded by phienMu, so a
 * restart ends every session. taoPhien adds an entry and sends its token as a cookie; later
 * requests bring it back, and canDangNhap runs the wrapped handler only if daDangNhap finds it
 * unexpired. Session expiry and the login limiter read one clock, dongHoPhien.
 */
#include "web/phien.h"

#include <chrono>
#include <iterator>

#include "data/mat_ma.h"
#include "platform/nhat_ky.h"
#include "web/gioi_han_dang_nhap.h"
#include "web/nguon_yeu_cau.h"

namespace web {

std::map<std::string, int64_t> phien;
std::mutex phienMu;

int64_t dongHoDonDieu() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
DongHoPhien dongHoPhien = dongHoDonDieu;

void taoPhien(TraLoi& w) {
  unsigned char bytes[24];
  byteNgauNhien(bytes, sizeof bytes);
  std::string token = maHex(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  int64_t hetHan = dongHoPhien() + kThoiHanPhienNs;
  {
    std::lock_guard<std::mutex> khoa(phienMu);
    phien[token] = hetHan;
  }
  // Appended, not replaced: a handler may already have set other cookies.
  w.tieuDe.emplace_back("Set-Cookie", std::string(kTenCookiePhien) + "=" + token +
                                          "; Path=/; HttpOnly; SameSite=Lax");
}

bool daDangNhap(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return false;
  int64_t bayGio = dongHoPhien();
  std::lock_guard<std::mutex> khoa(phienMu);
  auto it = phien.find(*token);
  // The expiry instant itself still counts as valid, and use does not extend it; an expired entry
  // is dropped when its token next comes in.
  if (it != phien.end() && bayGio <= it->second) return true;
  if (it != phien.end()) phien.erase(it);
  return false;
}

bool xoaPhien(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return false;
  std::lock_guard<std::mutex> khoa(phienMu);
  return phien.erase(*token) != 0;
}

void xoaPhienKhac(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  std::lock_guard<std::mutex> khoa(phienMu);
  for (auto it = phien.begin(); it != phien.end();) {
    // Without a cookie nothing matches, so every session goes.
    it = (token && it->first == *token) ? std::next(it) : phien.erase(it);
  }
}

XuLy canDangNhap(XuLy h) {
  return [h = std::move(h)](const YeuCau& r, TraLoi& w) {
    if (daDangNhap(r)) {
      h(r, w);
    } else {
      w.chuyenHuong(303, "/login");
    }
  };
}

GioiHanDangNhap& gioiHanDangNhap() {
  // The lambda reads dongHoPhien at each call, so replacing that clock later reaches the limiter
  // too.
  static GioiHanDangNhap gioiHan([] { return dongHoPhien(); });
  return gioiHan;
}

void xuLyDangXuat(const YeuCau& r, TraLoi& w) {
  if (!tuTrangNayChac(r)) {
    w.trangThai = 403;
    w.datTieuDe("Content-Type", "text/plain; charset=utf-8");
    w.than = "403 Forbidden\n";
    return;
  }
  // Logged only when a session was really removed; a repeated logout just redirects.
  if (xoaPhien(r)) platform::ghiNhatKy({"Dang xuat tu", chuanHoaDiaChi(r.diaChiKhach)});
  w.chuyenHuong(303, "/login");
}

}  // namespace web
