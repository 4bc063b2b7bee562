#include "web/phien.h"

#include <chrono>

#include "data/cau_hinh.h"
#include "data/mat_ma.h"
#include "web/xu_ly.h"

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
  if (it != phien.end() && bayGio <= it->second) return true;
  if (it != phien.end()) phien.erase(it);
  return false;
}

void xoaPhien(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return;
  std::lock_guard<std::mutex> khoa(phienMu);
  phien.erase(*token);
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

namespace {

bool dungTaiKhoan(const std::string& user, const std::string& pass) {
  std::string adminUser, salt, hash;
  {
    std::lock_guard<std::mutex> khoa(cfg.mu);
    adminUser = cfg.AdminUser;
    salt = cfg.AdminSalt;
    hash = cfg.AdminHash;
  }
  // The password is hashed only for the right user name.
  return user == adminUser && kiemTraMatKhau(pass, salt, hash);
}

}  // namespace

void xuLyLogin(const YeuCau& r, TraLoi& w) {
  if (r.phuongThuc != "POST") {
    if (daDangNhap(r)) {
      w.chuyenHuong(303, "/");
    } else {
      hienTrang(w, "login.html", DuLieuTrang());
    }
    return;
  }
  if (dungTaiKhoan(r.giaTriForm("user"), r.giaTriForm("pass"))) {
    taoPhien(w);
    w.chuyenHuong(303, "/");
    return;
  }
  DuLieuTrang duLieu;
  duLieu.set("Loi", std::string("Sai tai khoan hoac mat khau"));
  hienTrang(w, "login.html", duLieu);
}

void xuLyDangXuat(const YeuCau& r, TraLoi& w) {
  xoaPhien(r);
  w.chuyenHuong(303, "/login");
}

}  // namespace web
