#include "trang/phien.h"

#include <chrono>
#include <iterator>

#include "data/cau_hinh.h"
#include "data/mat_ma.h"
#include "may_chu/dia_chi_khach.h"
#include "platform/nhat_ky.h"
#include "trang/gioi_han_dang_nhap.h"
#include "trang/xu_ly.h"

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
  static GioiHanDangNhap gioiHan([] { return dongHoPhien(); });
  return gioiHan;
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
  // The password is hashed whatever the user name, so that the time of the
  // answer does not tell whether the name was right.
  bool dungMatKhau = kiemTraMatKhau(pass, salt, hash);
  return dungMatKhau && user == adminUser;
}

// Whole seconds, rounded up, of a wait in nanoseconds.
int64_t soGiay(int64_t ns) { return (ns + 999999999) / 1000000000; }

void hienTuChoi(TraLoi& w, int64_t giay) {
  DuLieuTrang duLieu;
  duLieu.set("ChoGiay", std::to_string(giay));
  hienTrang(w, "login.html", duLieu);
  w.trangThai = 429;
  w.datTieuDe("Retry-After", std::to_string(giay));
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
  std::string diaChi = chuanHoaDiaChi(r.diaChiKhach);
  std::string khoa = khoaDiaChi(r.diaChiKhach);
  GioiHanDangNhap& gioiHan = gioiHanDangNhap();
  if (int64_t cho = gioiHan.xinThu(khoa)) {
    std::string giay = std::to_string(soGiay(cho));
    platform::ghiNhatKy(
        {"Tu choi dang nhap tu", diaChi + ":", "qua nhieu lan sai, con", giay, "giay"});
    hienTuChoi(w, soGiay(cho));
    return;
  }
  if (dungTaiKhoan(r.giaTriForm("user"), r.giaTriForm("pass"))) {
    gioiHan.thanhCong(khoa);
    platform::ghiNhatKy({"Dang nhap thanh cong tu", diaChi});
    taoPhien(w);
    w.chuyenHuong(303, "/");
    return;
  }
  platform::ghiNhatKy({"Dang nhap sai tu", diaChi + ",", "lan thu",
                       std::to_string(gioiHan.soLanSai(khoa)), "lien tiep"});
  DuLieuTrang duLieu;
  duLieu.set("Loi", std::string("Sai tai khoan hoac mat khau"));
  if (int64_t cho = gioiHan.conCho(khoa)) duLieu.set("ChoGiay", std::to_string(soGiay(cho)));
  hienTrang(w, "login.html", duLieu);
}

void xuLyDangXuat(const YeuCau& r, TraLoi& w) {
  if (xoaPhien(r)) platform::ghiNhatKy({"Dang xuat tu", chuanHoaDiaChi(r.diaChiKhach)});
  w.chuyenHuong(303, "/login");
}

}  // namespace web
