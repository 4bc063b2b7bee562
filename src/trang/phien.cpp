#include "trang/phien.h"

#include <chrono>
#include <iterator>

#include "data/mat_ma.h"
#include "data/so_dang_ky.h"
#include "may_chu/dia_chi_khach.h"
#include "platform/nhat_ky.h"
#include "trang/gioi_han_dang_nhap.h"
#include "trang/ung_dung_web.h"

namespace web {

XuLy canDangNhap(BoPhien& phien, XuLy h) {
  return [&phien, h = std::move(h)](const YeuCau& r, TraLoi& w) {
    if (phien.daDangNhap(r)) {
      h(r, w);
    } else {
      w.chuyenHuong(303, "/login");
    }
  };
}

int64_t dongHoDonDieu() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void BoPhien::taoPhien(TraLoi& w) {
  unsigned char bytes[24];
  byteNgauNhien(bytes, sizeof bytes);
  std::string token = maHex(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
  int64_t hetHan = dongHo_() + kThoiHanPhienNs;
  {
    std::lock_guard<std::mutex> khoa(mu_);
    phien_[token] = hetHan;
  }
  // Appended, not replaced: a handler may already have set other cookies.
  w.tieuDe.emplace_back("Set-Cookie", std::string(kTenCookiePhien) + "=" + token +
                                          "; Path=/; HttpOnly; SameSite=Lax");
}

bool BoPhien::daDangNhap(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return false;
  int64_t bayGio = dongHo_();
  std::lock_guard<std::mutex> khoa(mu_);
  auto it = phien_.find(*token);
  if (it != phien_.end() && bayGio <= it->second) return true;
  if (it != phien_.end()) phien_.erase(it);
  return false;
}

bool BoPhien::xoaPhien(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  if (!token) return false;
  std::lock_guard<std::mutex> khoa(mu_);
  return phien_.erase(*token) != 0;
}

void BoPhien::xoaPhienKhac(const YeuCau& r) {
  std::optional<std::string> token = r.cookie(kTenCookiePhien);
  std::lock_guard<std::mutex> khoa(mu_);
  for (auto it = phien_.begin(); it != phien_.end();) {
    it = (token && it->first == *token) ? std::next(it) : phien_.erase(it);
  }
}

size_t BoPhien::soPhien() {
  std::lock_guard<std::mutex> khoa(mu_);
  return phien_.size();
}

namespace {

bool dungTaiKhoan(const SoDangKy& so, const std::string& user, const std::string& pass) {
  std::string adminUser, salt, hash;
  so.doc([&](const CauHinh& cfg) {
    adminUser = cfg.AdminUser;
    salt = cfg.AdminSalt;
    hash = cfg.AdminHash;
  });
  // The password is hashed whatever the user name, so that the time of the
  // answer does not tell whether the name was right.
  bool dungMatKhau = kiemTraMatKhau(pass, salt, hash);
  return dungMatKhau && user == adminUser;
}

// Whole seconds, rounded up, of a wait in nanoseconds.
int64_t soGiay(int64_t ns) { return (ns + 999999999) / 1000000000; }

void hienTuChoi(const UngDungWeb& ud, TraLoi& w, int64_t giay) {
  DuLieuTrang duLieu;
  duLieu.set("ChoGiay", std::to_string(giay));
  ud.hienTrang(w, "login.html", duLieu);
  w.trangThai = 429;
  w.datTieuDe("Retry-After", std::to_string(giay));
}

}  // namespace

void xuLyLogin(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (r.phuongThuc != "POST") {
    if (ud.phien().daDangNhap(r)) {
      w.chuyenHuong(303, "/");
    } else {
      ud.hienTrang(w, "login.html", DuLieuTrang());
    }
    return;
  }
  std::string diaChi = chuanHoaDiaChi(r.diaChiKhach);
  std::string khoa = khoaDiaChi(r.diaChiKhach);
  GioiHanDangNhap& gioiHan = ud.gioiHan();
  if (int64_t cho = gioiHan.xinThu(khoa)) {
    std::string giay = std::to_string(soGiay(cho));
    platform::ghiNhatKy(
        {"Tu choi dang nhap tu", diaChi + ":", "qua nhieu lan sai, con", giay, "giay"});
    hienTuChoi(ud, w, soGiay(cho));
    return;
  }
  if (dungTaiKhoan(ud.so(), r.giaTriForm("user"), r.giaTriForm("pass"))) {
    gioiHan.thanhCong(khoa);
    platform::ghiNhatKy({"Dang nhap thanh cong tu", diaChi});
    ud.phien().taoPhien(w);
    w.chuyenHuong(303, "/");
    return;
  }
  platform::ghiNhatKy({"Dang nhap sai tu", diaChi + ",", "lan thu",
                       std::to_string(gioiHan.soLanSai(khoa)), "lien tiep"});
  DuLieuTrang duLieu;
  duLieu.set("Loi", std::string("Sai tai khoan hoac mat khau"));
  if (int64_t cho = gioiHan.conCho(khoa)) duLieu.set("ChoGiay", std::to_string(soGiay(cho)));
  ud.hienTrang(w, "login.html", duLieu);
}

void xuLyDangXuat(UngDungWeb& ud, const YeuCau& r, TraLoi& w) {
  if (ud.phien().xoaPhien(r)) platform::ghiNhatKy({"Dang xuat tu", chuanHoaDiaChi(r.diaChiKhach)});
  w.chuyenHuong(303, "/login");
}

}  // namespace web
